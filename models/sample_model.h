// The forward model of a whole sample: every datum's prediction along a
// path, and its log-likelihood when the datum has an observation.
//
// A path is resampled into steps once; the damage of each mineral and the
// tracks of each annealing law are annealed once along those steps and
// shared by the grains and the fission-track data that need them; then
// each He grain is solved and each fission-track datum summed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "models/alpha.h"
#include "models/damage.h"
#include "models/diffusivity.h"
#include "models/he.h"
#include "models/lengths.h"
#include "models/path.h"
#include "models/sample.h"

namespace models {

// Numerical resolution: the steps of the path, and the cells of each grain.
struct Resolution {
    StepRule steps;
    int cells = 64;
    // Cells shrink towards the surface (see HeSolver): with 2.5 the last
    // cell is 1/25 of the first.
    double stretch = 2.5;
    // The same, finer by factor in space and time.
    Resolution refined(int factor) const
    {
        Resolution r = *this;
        r.steps.max_dT_C /= factor;
        r.steps.max_fraction /= factor;
        r.cells *= factor;
        return r;
    }
};

// The density reduction of the age standard (Durango spontaneous against
// induced track length, 14.47/16.21): zeta-calibrated fission-track ages
// carry it.
inline constexpr double kStandardDensity = 0.893;

// Above these temperatures (degrees C) the systems of a sample retain
// nothing: He diffuses out, tracks and damage anneal within a step. Steps may
// be coarser there (StepRule::hot_C): apatite (RDAAM He, fission tracks),
// and zircon (ZRDAAM He). A plain Arrhenius law has no known limit.
inline constexpr double kApatiteOpen = 160, kZirconOpen = 320;

struct ModelSettings {
    // Unless the steps' hot_C is set, prepare() sets it from the sample's
    // systems (kApatiteOpen or kZirconOpen).
    Resolution resolution;
    // Divide fission-track ages by kStandardDensity (zeta-calibrated data).
    bool normalise_aft = true;
    // Model uncertainty of every age, a fraction of the observed age.
    double model_error = 0;
    // When within a step its tracks and damage are taken as formed.
    CohortOrigin cohort_origin = CohortOrigin::StepMiddle;
};

struct Prediction {
    double age_Ma = 0;       // He: raw age; AFT: pooled age
    double ft = 0;           // He: production-weighted ejection factor
    double mtl_um = 0;       // AFT: mean and SD of the predicted lengths
    double mtl_sd_um = 0;
    bool has_loglik = false; // the datum has an observation
    double loglik = 0;       // age and (AFT) lengths
};

class SampleModel {
public:
    SampleModel();
    ~SampleModel();
    SampleModel(const SampleModel &);
    SampleModel &operator=(const SampleModel &) = delete;

    // Prepares every datum of sample. False, with *message naming the datum
    // (file line and grain), when one cannot be modelled.
    bool prepare(const Sample &sample, const ModelSettings &settings, std::string *message);

    std::size_t size() const { return kinds_.size(); }
    System system(std::size_t datum) const { return kinds_[datum]; }

    // Predicts every datum along path, in the order of the sample.
    void predict(const Path &path, std::vector<Prediction> *out);

    // Sum of the log-likelihoods of the data with an observation.
    static double total_loglik(const std::vector<Prediction> &predictions);

    // After predict: the predicted length distribution of a fission-track
    // datum (c-axis projected when its lengths have angles), and the lengths
    // it is compared with (projected likewise).
    const LengthDistribution &lengths(std::size_t datum) const;
    const std::vector<double> &observed_lengths(std::size_t datum) const;
    bool projected_lengths(std::size_t datum) const;

private:
    struct HeGrain;
    struct FtDatum;
    void anneal_along_steps();
    void predict_he(std::vector<Prediction> *out);
    double diffusivity(const HeGrain &g, std::size_t step) const;
    void predict_ft(FtDatum &d, Prediction *out);

    ModelSettings settings_;
    std::vector<System> kinds_;
    std::vector<std::size_t> slot_;     // index of each datum in its own list
    std::vector<HeGrain> he_;
    std::vector<FtDatum> ft_;

    // What the sample needs annealed along a path.
    bool rdaam_ = false, zrdaam_ = false, k07_ = false, k99_ = false;
    double k07_drop_ = 1, k99_drop_ = 1;
    std::optional<DamageDensity> apatite_damage_, zircon_damage_;

    // Work of one path.
    Steps steps_;
    DecayIncrements decay_;
    CohortAnnealing apatite_, zircon_, ketcham1999_;
    std::vector<RdaamStep> rdaam_steps_;
    std::vector<ZrdaamStep> zrdaam_steps_;
    std::vector<LengthComponent> components_;
    HeSolver solver_{2};            // every He grain, stepped together
    std::vector<double> D_;         // each grain's diffusivity in a step
};

}  // namespace models
