/*
 * Predicts the apatite fission-track age and length distribution of one datum along a path. The
 * constructor fixes the annealing law, takes rmr0 as given or derived from Dpar, and converts the
 * observed lengths once. set_kinetics derives kappa and, unless l0 was supplied, the initial
 * length. set_parameter lets the chain change Dpar or rmr0 and reruns set_kinetics. needs tells
 * the table builder which reference law to compute and where to drop tracks. predict converts that
 * table's reduced lengths at each step to this datum's kinetics, accumulates the age and a length
 * mixture, and scores both against the observations.
 */
#include "aft_datum.h"

#include <cmath>

#include "models/constants.h"
#include "models/fission_track.h"
#include "models/likelihood.h"

namespace models {

std::vector<double> comparable_lengths(const TrackLengths &t)
{
    std::vector<double> out;
    out.reserve(t.tracks.size());
    for (const TrackLength &k : t.tracks)
        out.push_back(t.has_angles ? c_axis_projected(k.length_um, k.angle_deg) : k.length_um);
    return out;
}

AftDatum::AftDatum(const Datum &d, const DatumSettings &settings)
    : law_(d.ft_law), has_dpar_(d.has_dpar), has_l0_(d.has_l0), dpar_(d.dpar_um),
      rmr0_(d.has_rmr0 ? d.rmr0 : rmr0_from_dpar(d.ft_law, d.dpar_um)), kappa_(0), l0_(d.l0_um),
      kinetics_vary_(d.dpar_sd_um > 0 || d.rmr0_sd > 0), projected_(d.lengths.has_angles),
      lengths_(comparable_lengths(d.lengths)), has_age_(d.has_age), age_(d.age_Ma), sd_(d.age_sd_Ma),
      settings_(settings)
{
    // kappa_ starts as 0 in the initialiser list; this call derives it, and l0 when not supplied,
    // from the final rmr0_ and dpar_.
    set_kinetics();
}

void AftDatum::set_kinetics()
{
    kappa_ = kappa_of(law_, rmr0_);
    // A supplied l0 is kept even when Dpar changes; otherwise it follows Dpar through the
    // projected or unprojected relation, matching how the observed lengths were converted.
    if (!has_l0_)
        l0_ = has_dpar_ ? (projected_ ? l0_projected_from_dpar(dpar_) : l0_unprojected_from_dpar(dpar_)) : kDefaultL0;
}

void AftDatum::set_parameter(ParameterKind kind, double value)
{
    // Setting Dpar also recomputes rmr0 from it, overriding an rmr0 given in the datum; any other
    // parameter kind returns without recomputing.
    if (kind == ParameterKind::Dpar) {
        dpar_ = value;
        rmr0_ = rmr0_from_dpar(law_, value);
    } else if (kind == ParameterKind::Rmr0) {
        rmr0_ = value;
    } else {
        return;
    }
    set_kinetics();
}

TableNeeds AftDatum::needs() const
{
    // Tracks of the most resistant apatite are dropped where this datum's
    // converted length reaches total annealing; when its kinetics move with
    // the chain, where any apatite's would (r_lr = 0.55 at rmr0 = 0 is
    // r = 0.55; below 0.5 no rmr0 counts a track).
    const double drop = kinetics_vary_ ? 0.5 : rmr0_ + (1 - rmr0_) * std::pow(kTotalAnnealing, 1 / kappa_);
    TableNeeds n;
    if (law_ == FtLaw::Ketcham1999) {
        n.ketcham1999 = true;
        n.ketcham1999_drop = drop;
    } else {
        n.ketcham2007 = true;
        n.ketcham2007_drop = drop;
    }
    return n;
}

void AftDatum::predict(const PathTables &t, Prediction *out)
{
    // Reduced lengths per step of the reference apatite under this datum's law; only the table
    // requested in needs is read.
    const std::vector<double> &r_mr =
        law_ == FtLaw::Ketcham1999 ? t.ketcham1999().final_r() : t.ketcham2007().final_r();
    const Steps &steps = t.steps();
    const DecayIncrements &decay = t.decay();
    double age = 0;
    components_.clear();
    for (std::size_t k = 0; k < steps.size(); ++k) {
        // Converts the reference reduced length to this datum's using its rmr0 and kappa.
        const double r = fc_mr_to_lr(r_mr[k], rmr0_, kappa_);
        const double rho = track_density(r);
        // Steps whose converted tracks have no density add neither age nor length components.
        if (rho <= 0)
            continue;
        // The age is the density-weighted sum of step durations; when normalise_aft is set it is
        // divided by kStandardDensity below.
        age += rho * steps.dt[k];
        // Tracks formed in the step, as 238U fissions (Myr of present
        // production), times their density: confined tracks are sampled in
        // proportion to both.
        const double weight = decay[k][U238] / kLambda[U238] * rho;
        // Projected components use the reduced length directly; unprojected ones first convert it
        // with the law's unprojected relation, so the mixture matches the kind of observed
        // lengths.
        if (projected_) {
            components_.push_back({weight, r * l0_, l0_ * reduced_sd_projected(r)});
        } else {
            const double rm = unprojected_reduced_length(law_, r);
            components_.push_back({weight, rm * l0_, l0_ * reduced_sd_unprojected(rm)});
        }
    }
    // The mixture is rebuilt on each call from this path's components alone.
    distribution_.assign(components_, kShortestTrack);
    *out = Prediction{};
    out->age_Ma = settings_.normalise_aft ? age / kStandardDensity : age;
    out->mtl_um = distribution_.mean();
    out->mtl_sd_um = distribution_.sd();
    // A datum with neither an age nor lengths still reports an age and lengths but has no
    // likelihood.
    out->has_loglik = has_age_ || !lengths_.empty();
    // The age term uses the possibly normalised age, the same value reported in age_Ma.
    if (has_age_)
        out->loglik += age_loglik(out->age_Ma, age_, sd_, settings_.model_error);
    if (!lengths_.empty())
        out->loglik += distribution_.loglik(lengths_);
}

}  // namespace models
