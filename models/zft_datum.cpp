/*
 * Adapts the zircon fission-track model as a datum. The constructor reduces the observed lengths
 * to a mean and a standard error once. predict reruns the annealing over the path's steps and adds
 * a Gaussian log-likelihood for the age and for the mean length, each only where it was observed.
 * fit reports the same comparisons as z statistics.
 */
#include "zft_datum.h"

#include <cmath>

#include "models/fit.h"
#include "models/likelihood.h"

namespace models {

ZftDatum::ZftDatum(const Datum &d, const DatumSettings &settings)
    : law_(&zircon_track_law(d.zft_law)), has_age_(d.has_age), age_(d.age_Ma), sd_(d.age_sd_Ma),
      model_error_(settings.model_error)
{
    for (const TrackLength &t : d.lengths.tracks)
        lengths_.push_back(t.length_um);
    if (lengths_.empty())
        return;
    const double n = static_cast<double>(lengths_.size());
    double sum = 0, sq = 0;
    for (double l : lengths_)
        sum += l;
    mean_length_ = sum / n;
    for (double l : lengths_)
        sq += (l - mean_length_) * (l - mean_length_);
    // One length gives sd 0, so the error is l0's alone; lengths 10 and 12 give mean 11, SE 1.0
    // and, with l0's 0.051 in quadrature, 1.0013.
    const double sd = n > 1 ? std::sqrt(sq / (n - 1)) : 0;
    mean_length_se_ = std::hypot(sd / std::sqrt(n), kZirconL0Sd);
}

void ZftDatum::predict(const PathTables &tables, Prediction *out)
{
    tracks_.run(*law_, tables.steps());
    *out = Prediction{};
    out->age_Ma = tracks_.age_Ma();
    const ZftLengthSummary l = tracks_.lengths();
    out->mtl_um = l.mean_um;
    out->mtl_sd_um = l.sd_um;
    // With neither an age nor lengths the likelihood stays unset.
    out->has_loglik = has_age_ || !lengths_.empty();
    if (has_age_)
        out->loglik += age_loglik(out->age_Ma, age_, sd_, model_error_);
    if (!lengths_.empty())
        out->loglik += age_loglik(out->mtl_um, mean_length_, mean_length_se_, 0);
}

FitStatistic ZftDatum::mean_length(const Prediction &p) const
{
    // As for apatite (mean_length_fit): z = (observed - predicted)/sigma.
    const double z = (mean_length_ - p.mtl_um) / mean_length_se_;
    return {"mtl_z", lengths_.size(), mean_length_, p.mtl_um, mean_length_se_, z, two_sided_p(z)};
}

std::vector<FitStatistic> ZftDatum::fit(const Prediction &p) const
{
    std::vector<FitStatistic> out;
    if (has_age_)
        out.push_back(age_statistic(p.age_Ma, age_, sd_, model_error_));
    if (!lengths_.empty())
        out.push_back(mean_length(p));
    return out;
}

}  // namespace models
