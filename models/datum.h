// One datum of a sample as a model: its prediction along a path, read from
// the tables the sample's data share, and its log-likelihood when it has an
// observation. Every kind of datum (He grain, fission-track age and lengths,
// ...) is one such model.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "models/lengths.h"
#include "models/sample.h"
#include "models/tables.h"

namespace models {

struct Prediction {
    double age_Ma = 0;       // He: raw age; fission track: pooled age
    double ft = 0;           // He: production-weighted ejection factor
    double mtl_um = 0;       // fission track: mean and SD of the predicted lengths
    double mtl_sd_um = 0;
    double ro_pct = 0;       // vitrinite reflectance
    bool has_loglik = false; // the datum has an observation
    double loglik = 0;
};

// A grain's own parameter that may be uncertain: its radius, one factor on
// its U, Th and Sm (eU), or its fission-track kinetic parameter.
enum class ParameterKind { Radius, EUFactor, Dpar, Rmr0 };
const char *parameter_name(ParameterKind kind);   // "radius_um", "eU_factor", "dpar_um", "rmr0"

// A grain parameter of a sample, with what is known of it: a Gaussian about
// the measured value, truncated to (lo, hi).
struct GrainParameter {
    std::size_t datum = 0;   // in the sample's order
    ParameterKind kind = ParameterKind::Radius;
    double mean = 0, sd = 0, lo = 0, hi = 0;
};

class DatumModel {
public:
    virtual ~DatumModel() = default;
    virtual std::unique_ptr<DatumModel> clone() const = 0;
    // The tables the datum reads.
    virtual TableNeeds needs() const = 0;
    // The datum along the path the tables were built for.
    virtual void predict(const PathTables &tables, Prediction *out) = 0;
    // Sets one of the datum's parameters (see GrainParameter).
    virtual void set_parameter(ParameterKind, double) {}

    // Fission-track data: the predicted length distribution of the last
    // prediction, the observed lengths as they are compared with it, and
    // whether those are c-axis projected.
    virtual const LengthDistribution *lengths() const { return nullptr; }
    virtual const std::vector<double> *observed_lengths() const { return nullptr; }
    virtual bool projected() const { return false; }
};

// Settings that every datum model of a sample shares.
struct DatumSettings {
    // Divide fission-track ages by kStandardDensity (zeta-calibrated data).
    bool normalise_aft = true;
    // Model uncertainty of every age, a fraction of the observed age.
    double model_error = 0;
};

// The density reduction of the age standard (Durango spontaneous against
// induced track length, 14.47/16.21): zeta-calibrated fission-track ages
// carry it.
inline constexpr double kStandardDensity = 0.893;

}  // namespace models
