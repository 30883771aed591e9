#include "damage.h"

#include <algorithm>
#include <cmath>

namespace models {

void decay_increments(const Steps &steps, DecayIncrements *out)
{
    const std::size_t n = steps.size();
    out->resize(n);
    for (std::size_t k = 0; k < n; ++k)
        for (int i = 0; i < kIsotopes; ++i)
            // e^(l a) - e^(l b) = e^(l b) (e^(l (a - b)) - 1), without the
            // cancellation of the difference for short steps.
            (*out)[k][i] = std::exp(kLambda[i] * steps.age_end[k]) * std::expm1(kLambda[i] * steps.dt[k]);
}

double DamageConversion::density(double r) const
{
    switch (kind) {
    case Kind::ApatiteRdaam:
        return track_density(fc_mr_to_lr(r, rmr0, kappa));
    case Kind::ZirconRdaam:
        return r > rmin ? (r - rmin) / (1 - rmin) : 0;
    case Kind::None:
        break;
    }
    return 0;
}

double DamageConversion::lowest_r() const
{
    switch (kind) {
    case Kind::ApatiteRdaam:
        // r_lr = kTotalAnnealing.
        return rmr0 + (1 - rmr0) * std::pow(kTotalAnnealing, 1 / kappa);
    case Kind::ZirconRdaam:
        return rmin;
    case Kind::None:
        break;
    }
    return 1;
}

void CohortAnnealing::run(const Steps &steps, const DecayIncrements &decay, const AnnealingLaw &law,
                          double drop_r, const DamageConversion &damage, CohortOrigin origin)
{
    const std::size_t n = steps.size();
    const double C0 = law.fc.C0, C1 = law.fc.C1, C2 = law.fc.C2;
    // r falls as the state s grows, for every law: a cohort is gone once
    // its state passes that of drop_r.
    const double s_drop = (law.g_of_r(drop_r) - C0) / C1;
    const bool counts_damage = damage.kind != DamageConversion::Kind::None;

    dose_.assign(counts_damage ? n : 0, {});
    final_r_.assign(n, 0.0);
    live_step_.clear();
    live_s_.clear();
    for (std::size_t k = 0; k < n; ++k) {
        const double L = law.fan(steps.T_K[k]), dt = steps.dt[k];
        // Older cohorts: their equivalent time at this step's temperature,
        // exp(C2 + s L), grows by dt.
        std::size_t kept = 0;
        for (std::size_t c = 0; c < live_s_.size(); ++c) {
            const double s = (std::log(std::exp(C2 + live_s_[c] * L) + dt) - C2) / L;
            if (s > s_drop)
                continue;
            live_step_[kept] = live_step_[c];
            live_s_[kept] = s;
            ++kept;
        }
        live_step_.resize(kept);
        live_s_.resize(kept);
        // The cohort of this step.
        const double own = origin == CohortOrigin::StepMiddle ? dt / 2 : dt;
        const double s_new = (std::log(own) - C2) / L;
        if (s_new <= s_drop) {
            live_step_.push_back(static_cast<int>(k));
            live_s_.push_back(s_new);
        }
        if (counts_damage) {
            std::array<double, kIsotopes> sum{};
            for (std::size_t c = 0; c < live_s_.size(); ++c) {
                const double rho = damage.density(law.r_of_g(C0 + C1 * live_s_[c]));
                const std::array<double, kIsotopes> &e = decay[live_step_[c]];
                for (int i = 0; i < kIsotopes; ++i)
                    sum[i] += e[i] * rho;
            }
            dose_[k] = sum;
        }
    }
    for (std::size_t c = 0; c < live_s_.size(); ++c)
        final_r_[live_step_[c]] = law.r_of_g(C0 + C1 * live_s_[c]);
}

}  // namespace models
