/*
 * Builds the two zircon annealing laws with their time constants shifted to Myr, and runs one over
 * the solver steps. run caches each step's p and q, then anneals one cohort per step, either
 * forward in time or back from the present. It then weights each cohort by its density, the 238U
 * decay since its mid-step age and its step length, and takes the age from those weights. lengths
 * and length_components read r_ and weight_ from the last run.
 */
#include "zircon_ft.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace models {

namespace {

ZirconTrackLaw guenthner2013()
{
    const double alpha = -0.057206897;
    const AnnealingLaw law{AnnealingLaw::Form::Simplified,
                           FcConstants{6.24534, -0.11977, -314.93688 - std::log(kSecondsPerMyr), -14.2868, 1 / alpha},
                           alpha, 0};
    return {ZftLaw::Guenthner2013, law, 0, 0, 0};
}

ZirconTrackLaw yamada2007()
{
    // Fitted with t in hours: ln t_hours = ln t_Myr + ln(hours per Myr).
    const double c1 = 0.212;
    // c0 absorbs c1 ln(hours per Myr), since c0 + c1 ln t_h = c0 + c1 ln(hours per Myr) + c1 ln
    // t_Myr.
    return {ZftLaw::Yamada2007, AnnealingLaw{}, -63.37 + c1 * std::log(kSecondsPerMyr / 3600), c1, 43.00};
}

}  // namespace

const ZirconTrackLaw kZftGuenthner2013 = guenthner2013();
const ZirconTrackLaw kZftYamada2007 = yamada2007();

const ZirconTrackLaw &zircon_track_law(ZftLaw law)
{
    return law == ZftLaw::Yamada2007 ? kZftYamada2007 : kZftGuenthner2013;
}

double zircon_track_density(double r, double rmin)
{
    // With rmin 0.2, r = 0.6 gives 0.5, and r at or below rmin gives 0.
    return std::clamp((r - rmin) / (1 - rmin), 0.0, 1.0);
}

double ZirconTrackLaw::p(double T_K) const
{
    return kind == ZftLaw::Yamada2007 ? -b * std::log(T_K) : fanning.fc.C2;
}

double ZirconTrackLaw::q(double T_K) const
{
    return kind == ZftLaw::Yamada2007 ? 1 : fanning.fan(T_K);
}

double ZirconTrackLaw::state(double t_Myr, double T_K) const
{
    // Inverts ln t = p + s q, so s is the same whatever temperature the time was counted at.
    return (std::log(t_Myr) - p(T_K)) / q(T_K);
}

double ZirconTrackLaw::reduced_length(double s) const
{
    if (kind == ZftLaw::Yamada2007)
        return std::exp(-std::exp(c0 + c1 * s));
    return fanning.r_of_g(fanning.fc.C0 + fanning.fc.C1 * s);
}

double ZirconTrackLaw::state_of(double r) const
{
    if (kind == ZftLaw::Yamada2007)
        return (std::log(-std::log(r)) - c0) / c1;
    return (fanning.g_of_r(r) - fanning.fc.C0) / fanning.fc.C1;
}

double ZirconTrackLaw::equivalent_time(double t_Myr, double T_from_K, double T_to_K) const
{
    return std::exp(p(T_to_K) + state(t_Myr, T_from_K) * q(T_to_K));
}

void ZirconFissionTrack::run(const ZirconTrackLaw &law, const Steps &steps, const ZftOptions &options)
{
    law_ = &law;
    options_ = options;
    const std::size_t n = steps.size();
    p_.resize(n);
    q_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        p_[k] = law.p(steps.T_K[k]);
        q_[k] = law.q(steps.T_K[k]);
    }
    r_.assign(n, 0.0);
    if (options.order == ZftOptions::Order::YoungestFirst)
        youngest_first(steps);
    else
        chronological(steps);

    const double rmin = options.rmin;
    weight_.assign(n, 0.0);
    double sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // A cohort below min_density weighs 0; the others are weighted by density, by e^(lambda a)
        // for the decay since mid-step, and by dt.
        double rho = zircon_track_density(r_[k], rmin);
        if (rho < options.min_density)
            rho = 0;
        const double mid_age = 0.5 * (steps.age_start[k] + steps.age_end[k]);
        weight_[k] = rho * std::exp(options.lambda * mid_age) * steps.dt[k];
        sum += weight_[k];
    }
    // Solves (e^(lambda t) - 1)/lambda = sum for t.
    age_ = std::log1p(options.lambda * sum) / options.lambda;
}

void ZirconFissionTrack::chronological(const Steps &steps)
{
    // A cohort counts no more once its density falls below the cut.
    const double r_cut = options_.rmin + options_.min_density * (1 - options_.rmin);
    const double s_drop = r_cut > 0 ? law_->state_of(std::min(r_cut, 1.0)) : std::numeric_limits<double>::infinity();
    live_step_.clear();
    live_s_.clear();
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const double p = p_[k], q = q_[k], dt = steps.dt[k];
        std::size_t kept = 0;
        // Survivors are compacted in place, keeping their order.
        for (std::size_t c = 0; c < live_s_.size(); ++c) {
            // The cohort's equivalent time at this step's temperature grows by dt.
            const double s = (std::log(std::exp(p + live_s_[c] * q) + dt) - p) / q;
            if (s > s_drop)
                continue;
            live_step_[kept] = live_step_[c];
            live_s_[kept] = s;
            ++kept;
        }
        live_step_.resize(kept);
        live_s_.resize(kept);
        // The new cohort's state comes from its own anneal alone: half the step for StepMiddle,
        // the whole step otherwise.
        const double own = options_.origin == CohortOrigin::StepMiddle ? dt / 2 : dt;
        const double s = (std::log(own) - p) / q;
        if (s <= s_drop) {
            live_step_.push_back(static_cast<int>(k));
            live_s_.push_back(s);
        }
    }
    for (std::size_t c = 0; c < live_s_.size(); ++c)
        r_[live_step_[c]] = law_->reduced_length(live_s_[c]);
}

void ZirconFissionTrack::youngest_first(const Steps &steps)
{
    // later: the anneal of every step after k, as an equivalent time at the
    // temperature of step k + 1 (0 for the last step).
    double later = 0;
    for (std::size_t k = steps.size(); k-- > 0;) {
        const double p = p_[k], q = q_[k], dt = steps.dt[k];
        double here = 0;   // later, carried to this step's temperature
        if (later > 0)
            here = std::exp(p + (std::log(later) - p_[k + 1]) / q_[k + 1] * q);
        const double own = options_.origin == CohortOrigin::StepMiddle ? dt / 2 : dt;
        r_[k] = law_->reduced_length((std::log(here + own) - p) / q);
        // The next older cohort sees this whole step on top of everything younger.
        later = here + dt;
    }
}

ZftLengthSummary ZirconFissionTrack::lengths() const
{
    double sw = 0, swl = 0;
    int n = 0;
    for (std::size_t k = 0; k < r_.size(); ++k) {
        if (weight_[k] > 0) {
            sw += weight_[k];
            swl += weight_[k] * r_[k] * options_.l0_um;
            ++n;
        }
    }
    if (n == 0)
        return {};
    const double mean = swl / sw;
    double swd2 = 0;
    for (std::size_t k = 0; k < r_.size(); ++k) {
        const double d = r_[k] * options_.l0_um - mean;
        swd2 += weight_[k] * d * d;
    }
    // Two equal-weight cohorts of 10 and 12 um give mean 11 and variance 1, scaled to 2, so SD =
    // sqrt(2 + 0.051^2) = 1.415.
    const double spread = n > 1 ? swd2 / sw * n / (n - 1) : 0;
    return {mean, std::sqrt(spread + options_.l0_sd_um * options_.l0_sd_um)};
}

void ZirconFissionTrack::length_components(double cohort_sd_um, std::vector<LengthComponent> *out) const
{
    out->clear();
    for (std::size_t k = 0; k < r_.size(); ++k)
        if (weight_[k] > 0)
            out->push_back({weight_[k], r_[k] * options_.l0_um, cohort_sd_um});
}

}  // namespace models
