/*
 * Splits a file's data among its sites and keeps one SampleModel per site, mapping between file
 * rows and each site's own datum order. prepare builds the maps and the per-site samples. predict,
 * parameters and set_parameter then translate indices through data_, site_ and local_, so callers
 * deal only in file rows.
 */
#include "sample_set.h"

namespace models {

bool SampleSet::prepare(const Sample &sample, const ModelSettings &settings, std::string *message)
{
    // A file without sites is one site, so every datum's site index must then be 0.
    const std::size_t n = sample.sites.empty() ? 1 : sample.sites.size();
    models_.assign(n, SampleModel());
    offsets_.assign(n, 0.0);
    names_.assign(n, "");
    data_.assign(n, {});
    site_.assign(sample.data.size(), 0);
    local_.assign(sample.data.size(), 0);
    for (std::size_t s = 0; s < sample.sites.size(); ++s) {
        offsets_[s] = sample.sites[s].offset_m;
        names_[s] = sample.sites[s].name;
    }
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        const std::size_t s = sample.data[i].site;
        site_[i] = s;
        // local_ is the datum's position within its site, which matches its index in that site's
        // SampleModel because rows are added in file order.
        local_[i] = data_[s].size();
        data_[s].push_back(i);
    }
    for (std::size_t s = 0; s < n; ++s) {
        Sample part;
        part.path = sample.path;
        part.header = sample.header;
        part.position = sample.position;
        for (std::size_t i : data_[s])
            part.data.push_back(sample.data[i]);
        // A site with no data keeps a default model.
        if (!part.data.empty() && !models_[s].prepare(part, settings, message))
            return false;
    }
    return true;
}

bool SampleSet::profile() const
{
    // offsets_ always holds at least one entry, so front() is valid, and a single site gives
    // false.
    for (double z : offsets_)
        if (z != offsets_.front())
            return true;
    return false;
}

void SampleSet::predict(std::size_t site, const Path &path, std::vector<Prediction> *out)
{
    // Rows of other sites keep whatever out held before; resize adds default predictions only for
    // new rows.
    out->resize(site_.size());
    models_[site].predict(path, &scratch_);
    for (std::size_t k = 0; k < data_[site].size(); ++k)
        (*out)[data_[site][k]] = scratch_[k];
}

std::vector<GrainParameter> SampleSet::parameters() const
{
    std::vector<GrainParameter> out;
    for (std::size_t s = 0; s < models_.size(); ++s)
        for (GrainParameter p : models_[s].parameters()) {
            p.datum = data_[s][p.datum];
            out.push_back(p);
        }
    return out;
}

void SampleSet::set_parameter(std::size_t datum, ParameterKind kind, double value)
{
    models_[site_[datum]].set_parameter(local_[datum], kind, value);
}

}  // namespace models
