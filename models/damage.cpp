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

namespace {

constexpr int kTableIntervals = 2048;

// The density on one branch of the conversion, without its cut, so that a
// table node at the end of a branch holds the branch's limit.
double branch_density(const DamageConversion &c, double r, bool linear_branch)
{
    if (c.kind == DamageConversion::Kind::ZirconRdaam)
        return (r - c.rmin) / (1 - c.rmin);
    const double rlr = fc_mr_to_lr(r, c.rmr0, c.kappa);
    return linear_branch ? 1.6 * rlr - 0.6 : rlr * (rlr * 9.205 - 9.157) + 2.269;
}

}  // namespace

DamageDensity::DamageDensity(const AnnealingLaw &law, const DamageConversion &conversion)
    : law_(&law), conversion_(conversion)
{
    auto state_of = [&](double r) { return (law.g_of_r(r) - law.fc.C0) / law.fc.C1; };
    // From a state where the cohort is fresh to double precision (r within
    // 1e-12 of 1) to the one where its damage stops counting, split where
    // the density starts to fall (r = 0.999: the long stretch before it
    // needs few nodes, the rest many) and where the apatite density changes
    // branch (r_lr = 0.7567).
    std::vector<double> knots = {state_of(1 - 1e-12), state_of(0.999)};
    const bool apatite = conversion.kind == DamageConversion::Kind::ApatiteRdaam;
    if (apatite)
        knots.push_back(state_of(conversion.rmr0 + (1 - conversion.rmr0) * std::pow(0.7567, 1 / conversion.kappa)));
    knots.push_back(state_of(conversion.lowest_r()));
    for (std::size_t p = 0; p + 1 < knots.size(); ++p) {
        const bool linear = apatite && p + 2 < knots.size();
        Piece piece{knots[p], knots[p + 1], 0, {}};
        const double h = (piece.end - piece.begin) / kTableIntervals;
        piece.inv_h = 1 / h;
        std::vector<double> y(kTableIntervals + 3);
        for (int i = 0; i < kTableIntervals + 3; ++i)
            y[i] = branch_density(conversion, law.r_of_g(law.fc.C0 + law.fc.C1 * (piece.begin + (i - 1) * h)), linear);
        // Interval i, t = (s - s_i)/h in [0, 1]: the cubic through the
        // nodes i-1 .. i+2, as c0 + t (c1 + t (c2 + t c3)).
        piece.coeff.resize(4 * kTableIntervals);
        for (int i = 0; i < kTableIntervals; ++i) {
            const double ym = y[i], y0 = y[i + 1], y1 = y[i + 2], y2 = y[i + 3];
            double *k = &piece.coeff[4 * i];
            k[0] = y0;
            k[1] = -ym / 3 - y0 / 2 + y1 - y2 / 6;
            k[2] = ym / 2 - y0 + y1 / 2;
            k[3] = -ym / 6 + y0 / 2 - y1 / 2 + y2 / 6;
        }
        pieces_.push_back(std::move(piece));
    }
}

double DamageDensity::exact(double s) const
{
    return conversion_.density(law_->r_of_g(law_->fc.C0 + law_->fc.C1 * s));
}

double DamageDensity::operator()(double s) const
{
    if (s < pieces_.front().begin)
        return exact(s);
    for (const Piece &p : pieces_) {
        if (s > p.end)
            continue;
        const double x = (s - p.begin) * p.inv_h;
        const int i = std::min(static_cast<int>(x), kTableIntervals - 1);
        const double t = x - i;
        const double *k = &p.coeff[4 * i];
        return k[0] + t * (k[1] + t * (k[2] + t * k[3]));
    }
    return 0;
}

void CohortAnnealing::run(const Steps &steps, const DecayIncrements &decay, const AnnealingLaw &law,
                          double drop_r, const DamageDensity *damage, CohortOrigin origin)
{
    const std::size_t n = steps.size();
    const double C0 = law.fc.C0, C1 = law.fc.C1, C2 = law.fc.C2;
    // r falls as the state s grows, for every law: a cohort is gone once
    // its state passes that of drop_r.
    const double s_drop = (law.g_of_r(drop_r) - C0) / C1;
    const bool counts_damage = damage != nullptr;

    dose_.assign(counts_damage ? n : 0, {});
    final_r_.assign(n, 0.0);
    live_step_.clear();
    live_s_.clear();
    for (std::size_t k = 0; k < n; ++k) {
        const double L = law.fan(steps.T_K[k]), dt = steps.dt[k];
        // The cohort of this step joins first.
        const double own = origin == CohortOrigin::StepMiddle ? dt / 2 : dt;
        live_step_.push_back(static_cast<int>(k));
        live_s_.push_back((std::log(own) - C2) / L);
        std::array<double, kIsotopes> sum{};
        std::size_t kept = 0;
        for (std::size_t c = 0; c < live_s_.size(); ++c) {
            // Older cohorts: their equivalent time at this step's
            // temperature, exp(C2 + s L), grows by dt.
            const double s = c + 1 == live_s_.size() ? live_s_[c]
                                                     : (std::log(std::exp(C2 + live_s_[c] * L) + dt) - C2) / L;
            if (s > s_drop)
                continue;
            const int formed = live_step_[c];
            live_step_[kept] = formed;
            live_s_[kept] = s;
            ++kept;
            if (counts_damage) {
                const double rho = (*damage)(s);
                const std::array<double, kIsotopes> &e = decay[formed];
                for (int i = 0; i < kIsotopes; ++i)
                    sum[i] += e[i] * rho;
            }
        }
        live_step_.resize(kept);
        live_s_.resize(kept);
        if (counts_damage)
            dose_[k] = sum;
    }
    for (std::size_t c = 0; c < live_s_.size(); ++c)
        final_r_[live_step_[c]] = law.r_of_g(C0 + C1 * live_s_[c]);
}

}  // namespace models
