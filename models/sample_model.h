// The forward model of a sample: every datum's prediction along a path, and
// its log-likelihood when the datum has an observation.
//
// A path is resampled into steps once; the damage of each mineral and the
// tracks of each annealing law are annealed once along those steps and
// shared by the data that need them (PathTables); then each datum reads
// them: the He grains are solved together (their cells side by side), the
// other data one by one.
//
// The model keeps the tables of two paths: those of the last path predicted
// and those of a path kept as the current one (keep_last), so that a change
// of one grain's parameter is predicted along the current path alone,
// without annealing it again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "models/datum.h"
#include "models/he.h"
#include "models/path.h"
#include "models/sample.h"
#include "models/tables.h"

namespace models {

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

class SampleModel {
public:
    SampleModel();
    ~SampleModel();
    SampleModel(const SampleModel &);
    SampleModel &operator=(const SampleModel &);
    SampleModel(SampleModel &&) noexcept;
    SampleModel &operator=(SampleModel &&) noexcept;

    // Prepares every datum of sample. False, with *message naming the datum
    // (file line and grain), when one cannot be modelled.
    bool prepare(const Sample &sample, const ModelSettings &settings, std::string *message);

    std::size_t size() const { return kinds_.size(); }
    System system(std::size_t datum) const { return kinds_[datum]; }

    // Predicts every datum along path, in the order of the sample.
    void predict(const Path &path, std::vector<Prediction> *out);
    // The tables of the last path predicted become the current ones.
    void keep_last();
    // Predicts one datum along the current path (after a change of its
    // parameter). The same numbers as a whole prediction along that path.
    void predict_datum(std::size_t datum, Prediction *out);

    // Sum of the log-likelihoods of the data with an observation.
    static double total_loglik(const std::vector<Prediction> &predictions);

    // The grain parameters known with an uncertainty (datum: in the
    // sample's order), and a change of one.
    std::vector<GrainParameter> parameters() const;
    void set_parameter(std::size_t datum, ParameterKind kind, double value);

    // After predict: the predicted length distribution of a fission-track
    // datum (c-axis projected when its lengths have angles), and the lengths
    // it is compared with (projected likewise).
    const LengthDistribution &lengths(std::size_t datum) const;
    const std::vector<double> &observed_lengths(std::size_t datum) const;
    bool projected_lengths(std::size_t datum) const;
    // The datum's model.
    const DatumModel &datum(std::size_t i) const { return *data_[i]; }

private:
    void predict_he(const PathTables &tables, std::vector<Prediction> *out);

    ModelSettings settings_;
    std::vector<System> kinds_;
    std::vector<std::unique_ptr<DatumModel>> data_;
    std::vector<GrainParameter> parameters_;
    // The He grains, stepped together: their data and their places in the
    // shared solver, whose grains are brought up to date before a step when
    // a parameter has changed.
    std::vector<std::size_t> he_;
    std::vector<bool> he_changed_;
    HeSolver solver_{2};
    std::vector<double> D_;
    PathTables tables_[2];
    int last_ = 0, current_ = 0;
};

}  // namespace models
