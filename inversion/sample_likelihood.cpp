/*
 * Computes the log-likelihood of one sample's data for a proposed history and keeps the
 * predictions of the current one. propose() applies the history's grain parameters to the set,
 * then predicts either every datum along each site's path or the one datum a parameter belongs to;
 * accept() makes that candidate current. columns() and keep() write the predictions of kept
 * histories in one shared order, and keep_detail(), fit(), predictions() and impossible_data()
 * predict a history again for reporting.
 */
#include "sample_likelihood.h"

#include <cmath>

namespace inversion {

std::vector<std::size_t> datums_with_lengths(const models::Sample &sample)
{
    std::vector<std::size_t> out;
    // Only AFT data with measured track lengths; these set the width and order of the density rows
    // of keep_detail.
    for (std::size_t i = 0; i < sample.data.size(); ++i)
        if (sample.data[i].system == models::System::AFT && !sample.data[i].lengths.tracks.empty())
            out.push_back(i);
    return out;
}

SampleLikelihood::SampleLikelihood(const models::Sample &sample, const models::SampleSet &set)
    : sample_(&sample), set_(set), parameters_(set.parameters()), with_lengths_(datums_with_lengths(sample))
{
    // applied_ starts at each parameter's mean, so apply() calls set_parameter only for values
    // that differ from it.
    for (const models::GrainParameter &p : parameters_)
        applied_.push_back(p.mean);
}

std::unique_ptr<Likelihood> SampleLikelihood::copy() const
{
    return std::make_unique<SampleLikelihood>(*this);
}

void SampleLikelihood::apply(const PathState &s)
{
    for (std::size_t j = 0; j < parameters_.size(); ++j)
        if (s.params[j] != applied_[j]) {
            set_.set_parameter(parameters_[j].datum, parameters_[j].kind, s.params[j]);
            applied_[j] = s.params[j];
        }
}

bool SampleLikelihood::predict_path(const PathState &s, std::vector<models::Prediction> *out)
{
    for (std::size_t site = 0; site < set_.sites(); ++site) {
        models::Path path;
        // Each site follows the reference's path shifted by its depth offset; a fault in any
        // site's path fails the whole history.
        if (s.path(set_.offset_m(site), &path) != models::PathFault::None)
            return false;
        set_.predict(site, path, out);
    }
    return true;
}

double SampleLikelihood::propose(const PathState &s, const Change &change)
{
    apply(s);
    // A negative parameter index marks a change of the path, which needs every datum predicted
    // again; accept() reads this flag.
    path_changed_ = change.parameter < 0;
    if (path_changed_) {
        if (!predict_path(s, &candidate_))
            return -INFINITY;
    } else {
        // One grain parameter: its datum alone, along the current path.
        const std::size_t datum = parameters_[static_cast<std::size_t>(change.parameter)].datum;
        // Starts from the current predictions, indexed by datum, and replaces only the datum the
        // parameter belongs to.
        candidate_ = current_;
        set_.model(set_.site_of(datum)).predict_datum(set_.local(datum), &candidate_[datum]);
    }
    return models::SampleModel::total_loglik(candidate_);
}

void SampleLikelihood::accept()
{
    // keep_last is called on the site models only after a path change, not after a
    // single-parameter proposal.
    if (path_changed_)
        for (std::size_t site = 0; site < set_.sites(); ++site)
            set_.model(site).keep_last();
    // After the swap candidate_ holds the old predictions until the next propose overwrites them,
    // so accept must follow the propose it keeps.
    current_.swap(candidate_);
}

std::string datum_label(const models::Sample &sample, std::size_t i)
{
    const models::Datum &d = sample.data[i];
    // Site name as prefix only with more than one site: a1 alone, or site/a1.
    return sample.sites.size() > 1 ? sample.sites[d.site].name + "/" + d.grain : d.grain;
}

namespace {

bool has_lengths(const models::Datum &d)
{
    // Any AFT or ZFT datum gets a mean length column, with or without measured tracks, unlike
    // datums_with_lengths.
    return d.system == models::System::AFT || d.system == models::System::ZFT;
}

}  // namespace

std::vector<std::string> SampleLikelihood::columns() const
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < sample_->data.size(); ++i) {
        const models::Datum &d = sample_->data[i];
        const std::string label = datum_label(*sample_, i);
        // keep() pushes values in exactly this order.
        out.push_back((d.system == models::System::VR ? "pred_ro_pct:" : "pred_age_Ma:") + label);
        if (has_lengths(d))
            out.push_back("pred_mtl_um:" + label);
        for (std::size_t k = 0; k < d.steps.size(); ++k)
            out.push_back("pred_ratio:" + label + ":" + std::to_string(k + 1));
    }
    return out;
}

void SampleLikelihood::keep(const PathState &, std::vector<double> *row)
{
    for (std::size_t i = 0; i < sample_->data.size(); ++i) {
        const models::Datum &d = sample_->data[i];
        const models::Prediction &p = current_[i];
        row->push_back(d.system == models::System::VR ? p.ro_pct : p.age_Ma);
        if (has_lengths(d))
            row->push_back(p.mtl_um);
        // The row lines up with columns() only when each prediction has one ratio per step of its
        // datum.
        row->insert(row->end(), p.ratio.begin(), p.ratio.end());
    }
}

std::size_t SampleLikelihood::density_width() const
{
    return with_lengths_.size() * kLengthGrid;
}

void SampleLikelihood::keep_detail(const PathState &current, std::vector<double> *density, int *verdict)
{
    // The models hold the lengths of the last history they predicted, not
    // necessarily the current one.
    const std::vector<std::vector<models::FitStatistic>> statistics = fit(current);
    std::vector<models::FitStatistic> all;
    for (const auto &d : statistics)
        all.insert(all.end(), d.begin(), d.end());
    *verdict = static_cast<int>(models::fit_verdict(all));
    for (std::size_t i : with_lengths_) {
        const models::LengthDistribution &f = set_.model(set_.site_of(i)).lengths(set_.local(i));
        // Each datum with lengths adds kLengthGrid densities, at lengths g times kLengthStep,
        // matching density_width().
        for (int g = 0; g < kLengthGrid; ++g)
            density->push_back(f.density(g * kLengthStep));
    }
}

std::vector<std::vector<models::FitStatistic>> SampleLikelihood::fit(const PathState &s)
{
    const std::vector<models::Prediction> p = predictions(s);
    std::vector<std::vector<models::FitStatistic>> out(sample_->data.size());
    // An invalid path gives one empty list per datum.
    if (p.empty())
        return out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = set_.datum(i).fit(p[i]);
    return out;
}

std::vector<models::Prediction> SampleLikelihood::predictions(const PathState &s)
{
    apply(s);
    std::vector<models::Prediction> out;
    if (!predict_path(s, &out))
        out.clear();
    return out;
}

std::string SampleLikelihood::impossible_data(const PathState &s)
{
    apply(s);
    // Uses scratch_, so current_ and candidate_ keep their contents.
    if (!predict_path(s, &scratch_))
        return "the history is not a valid path";
    std::string out;
    for (std::size_t i = 0; i < sample_->data.size(); ++i) {
        const models::Prediction &p = scratch_[i];
        // Only data with a likelihood that is not finite are listed; an empty result means there
        // are none.
        if (!p.has_loglik || std::isfinite(p.loglik))
            continue;
        const models::Datum &d = sample_->data[i];
        std::string why = "its ln L is not finite";
        if (d.system == models::System::AFT && !d.lengths.tracks.empty()) {
            const models::LengthDistribution &f = set_.model(set_.site_of(i)).lengths(set_.local(i));
            why = f.empty() ? "every track is annealed along such histories, yet the datum has track lengths"
                            : "one of its track lengths has no predicted density";
        }
        out += (out.empty() ? "" : "; ") + sample_->path + ":" + std::to_string(d.line) + ": grain " + d.grain + ": "
               + why;
    }
    return out;
}

}  // namespace inversion
