// The samples of one file, each on its own path: a vertical profile (or a
// borehole) of samples that shared one history, each hotter than the
// reference sample by the geothermal gradient times its depth below it. A
// file of one sample is a set of one.
#pragma once

#include <string>
#include <vector>

#include "models/sample_model.h"

namespace models {

class SampleSet {
public:
    // Prepares a model of each sample of the file. False, with *message,
    // when a datum cannot be modelled.
    bool prepare(const Sample &sample, const ModelSettings &settings, std::string *message);

    std::size_t sites() const { return models_.size(); }
    // Metres below the reference sample, and the name, of each sample.
    double offset_m(std::size_t site) const { return offsets_[site]; }
    const std::string &name(std::size_t site) const { return names_[site]; }
    // A profile: samples at more than one position.
    bool profile() const;
    // The data (indices into the file's rows) of each sample, and the
    // sample and the index within it of each datum.
    const std::vector<std::size_t> &data_of(std::size_t site) const { return data_[site]; }
    std::size_t site_of(std::size_t datum) const { return site_[datum]; }
    std::size_t local(std::size_t datum) const { return local_[datum]; }
    std::size_t size() const { return site_.size(); }

    SampleModel &model(std::size_t site) { return models_[site]; }
    const SampleModel &model(std::size_t site) const { return models_[site]; }

    // Every datum of sample `site` along its path, written into *out (in
    // the file's order, sized to every datum of the file).
    void predict(std::size_t site, const Path &path, std::vector<Prediction> *out);

    // The grain parameters of every sample (datum: the file's row index).
    std::vector<GrainParameter> parameters() const;
    void set_parameter(std::size_t datum, ParameterKind kind, double value);

private:
    std::vector<SampleModel> models_;
    std::vector<double> offsets_;
    std::vector<std::string> names_;
    std::vector<std::vector<std::size_t>> data_;
    std::vector<std::size_t> site_, local_;
    std::vector<Prediction> scratch_;
};

}  // namespace models
