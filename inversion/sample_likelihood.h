// The likelihood of a file's data by the sample models: each sample on its
// own path, the grain parameters of the history applied to their grains.
#pragma once

#include "inversion/likelihood.h"
#include "models/fit.h"
#include "models/sample_set.h"

namespace inversion {

class SampleLikelihood : public Likelihood {
public:
    // set is prepared for sample; the history's parameters are those of
    // set.parameters(), in that order.
    SampleLikelihood(const models::Sample &sample, const models::SampleSet &set);
    std::unique_ptr<Likelihood> copy() const override;
    double propose(const PathState &s, const Change &change) override;
    void accept() override;
    std::vector<std::string> columns() const override;
    void keep(const PathState &current, std::vector<double> *row) override;
    std::size_t density_width() const override;
    void keep_detail(const PathState &current, std::vector<double> *density, int *verdict) override;
    std::string impossible_data(const PathState &s) override;

    // The predictions of a history (the current one is left as it was), and
    // the fit statistics of each datum along it.
    std::vector<models::Prediction> predictions(const PathState &s);
    std::vector<std::vector<models::FitStatistic>> fit(const PathState &s);

private:
    void apply(const PathState &s);
    bool predict_path(const PathState &s, std::vector<models::Prediction> *out);

    const models::Sample *sample_;
    models::SampleSet set_;
    std::vector<models::GrainParameter> parameters_;
    std::vector<double> applied_;
    std::vector<models::Prediction> current_, candidate_, scratch_;
    bool path_changed_ = true;
    std::vector<std::size_t> with_lengths_;
};

// How the kept columns and the outputs name datum i: its grain, or
// "sample/grain" in a file of several samples (a grain's name is unique
// within its sample only).
std::string datum_label(const models::Sample &sample, std::size_t i);

// The data whose predicted length densities a chain keeps: the fission-track
// data with lengths, in sample order.
std::vector<std::size_t> datums_with_lengths(const models::Sample &sample);

}  // namespace inversion
