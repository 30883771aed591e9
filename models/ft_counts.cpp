/*
 * Turns fission-track grain counts into ages, a dispersion test, a central age and a
 * log-likelihood, for either the external detector or LA-ICP-MS. check_counts validates a set of
 * counts and keeps only informative grains. The other functions divide by zeta, by counts and by
 * their sums without checking, so they rely on check_counts having excluded zero zeta, empty grain
 * sets and zero induced totals. Ages go through scale_of and age_of_ratio. Errors add
 * calibration_variance to each method's counting variance.
 */
#include "ft_counts.h"

#include <cmath>
#include <limits>
#include <utility>

#include "models/constants.h"
#include "models/special_functions.h"

namespace models {

namespace {

constexpr double kGeometry = 0.5;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Confidence of the one-sided limits of zero counts.
constexpr double kLimitTail = 0.05;

bool detector(const FtCounts &c)
{
    return c.method == FtCounts::Method::ExternalDetector;
}

bool whole(double n)
{
    return std::isfinite(n) && n >= 0 && n == std::floor(n);
}

// lambda g zeta (rho_d), per Myr: t = ln(1 + scale R)/lambda with R = Ns/Ni
// or Ns/(Omega P).
double scale_of(const FtCounts &c)
{
    const double lambda = kLambda[U238];
    // The external-detector scale also multiplies by 1e-6 and rho_d. LA-ICP-MS has no dosimeter,
    // so its scale uses zeta alone.
    return detector(c) ? lambda * kGeometry * c.zeta * 1e-6 * c.rho_d_cm2 : lambda * kGeometry * c.zeta;
}

double age_of_ratio(const FtCounts &c, double ratio)
{
    // log1p keeps precision for small ratios, and a ratio of 0 gives an age of exactly 0.
    return std::log1p(scale_of(c) * ratio) / kLambda[U238];
}

// The variance terms every age of the counts shares: dosimeter and zeta.
double calibration_variance(const FtCounts &c)
{
    const double z = c.zeta_sd / c.zeta;
    // With Nd = 0 the dosimeter term is dropped rather than divided by zero, as check_counts
    // warns.
    return z * z + (detector(c) && c.Nd > 0 ? 1 / c.Nd : 0);
}

// Omega P of an LA-ICP-MS grain: the induced count's place.
double exposure(const FtGrainCount &g)
{
    return g.area_cm2 * g.U_ppm;
}

CountAge age_with_error(const FtCounts &c, double Ns, double Ni_or_exposure)
{
    const double age = age_of_ratio(c, Ns / Ni_or_exposure);
    // LA-ICP-MS takes U as exact, so only 1/Ns counts; the external detector adds 1/Ni.
    const double counting = 1 / Ns + (detector(c) ? 1 / Ni_or_exposure : 0);
    // The sd is the age times the root of the summed relative variances; limit_Ma stays NaN
    // because both counts are positive here.
    return {age, age * std::sqrt(counting + calibration_variance(c)), kNaN};
}

}  // namespace

DataCheck check_counts(const FtCounts &counts, FtCounts *usable)
{
    DataCheck out;
    const bool edm = detector(counts);
    if (counts.method == FtCounts::Method::None)
        return out.refuse("no track counts");
    // Written as !(x > 0) so that a NaN zeta is refused too, since every comparison with NaN is
    // false.
    if (!(counts.zeta > 0) || !std::isfinite(counts.zeta))
        return out.refuse("zeta must be above 0, found %g", counts.zeta);
    if (!(counts.zeta_sd >= 0) || !std::isfinite(counts.zeta_sd))
        return out.refuse("the sd of zeta must be 0 or more, found %g", counts.zeta_sd);
    if (edm) {
        if (!(counts.rho_d_cm2 > 0) || !std::isfinite(counts.rho_d_cm2))
            return out.refuse("rho_d must be above 0 tracks/cm2, found %g", counts.rho_d_cm2);
        if (!whole(counts.Nd))
            return out.refuse("Nd must be a whole number of tracks, 0 or more, found %g", counts.Nd);
        if (counts.Nd == 0)
            out.warn("Nd is 0: the dosimeter's counting error is left out of the ages' errors");
        if (counts.zeta < 200 || counts.zeta > 500)
            out.warn("zeta %g yr cm2 is outside 200-500, usual for apatite", counts.zeta);
    }
    FtCounts kept = counts;
    // kept copies the method and calibration, then starts with no grains so that only accepted
    // grains are pushed back.
    kept.grains.clear();
    double sum_Ns = 0, sum_Ni = 0;
    for (std::size_t j = 0; j < counts.grains.size(); ++j) {
        const FtGrainCount &g = counts.grains[j];
        const std::size_t name = j + 1;
        if (!whole(g.Ns))
            return out.refuse("grain %zu: Ns must be a whole number of tracks, 0 or more, found %g", name, g.Ns);
        if (edm) {
            if (!whole(g.Ni))
                return out.refuse("grain %zu: Ni must be a whole number of tracks, 0 or more, found %g", name, g.Ni);
            // A dropped grain adds nothing to sum_Ns or sum_Ni, so the later whole-sample checks
            // see only kept grains.
            if (g.Ns + g.Ni == 0) {
                out.warn("grain %zu: no track (Ns + Ni = 0) says nothing of the age: left out", name);
                continue;
            }
        } else {
            if (!(g.area_cm2 > 0) || !std::isfinite(g.area_cm2))
                return out.refuse("grain %zu: the counted area must be above 0 cm2, found %g", name, g.area_cm2);
            if (!(g.U_ppm >= 0) || !std::isfinite(g.U_ppm))
                return out.refuse("grain %zu: U must be 0 or more, found %g", name, g.U_ppm);
            if (g.U_ppm == 0) {
                if (g.Ns > 0)
                    return out.refuse("grain %zu: %g spontaneous tracks but no U", name, g.Ns);
                out.warn("grain %zu: no track and no U says nothing of the age: left out", name);
                continue;
            }
        }
        sum_Ns += g.Ns;
        sum_Ni += g.Ni;
        kept.grains.push_back(g);
    }
    // On any refusal *usable is left untouched; it is assigned only at the end.
    if (kept.grains.empty())
        return out.refuse("no grain with tracks");
    if (edm && sum_Ni == 0)
        return out.refuse("no induced track in any grain: the age is unbounded");
    if (sum_Ns == 0)
        out.warn("no spontaneous track in any grain: the pooled age is 0 and there is no central age");
    *usable = std::move(kept);
    return out;
}

namespace {

// The age of Ns against other (Ni, or Omega P), either count possibly 0.
CountAge count_age(const FtCounts &counts, double Ns, double other, ZeroCount zero)
{
    const bool edm = detector(counts);
    if (Ns > 0 && other > 0)
        return age_with_error(counts, Ns, other);
    // AddHalf applies only to the external detector: for example Ns = 0, Ni = 4 becomes the ratio
    // 0.5/4.5 with finite errors.
    if (edm && zero == ZeroCount::AddHalf)
        return age_with_error(counts, Ns + 0.5, other + 0.5);
    if (edm) {
        // All m tracks fell on one side: P = (1 - theta)^m (or theta^m)
        // reaches the tail at theta = 1 - tail^(1/m) (or tail^(1/m)).
        const double q = std::pow(kLimitTail, 1 / (Ns + other));
        const bool none = Ns == 0;
        const double theta = none ? 1 - q : q;
        return {none ? 0 : kInf, kInf, age_of_ratio(counts, theta / (1 - theta))};
    }
    // P(Ns = 0) = exp(-mu) reaches the tail at mu = -ln tail.
    return {0, kInf, age_of_ratio(counts, -std::log(kLimitTail) / other)};
}

// Sum of Ns, and of Ni or Omega P.
std::pair<double, double> sums(const FtCounts &counts)
{
    double Ns = 0, other = 0;
    for (const FtGrainCount &g : counts.grains) {
        Ns += g.Ns;
        other += detector(counts) ? g.Ni : exposure(g);
    }
    return {Ns, other};
}

}  // namespace

std::vector<CountAge> grain_ages(const FtCounts &counts, ZeroCount zero)
{
    std::vector<CountAge> out;
    for (const FtGrainCount &g : counts.grains)
        out.push_back(count_age(counts, g.Ns, detector(counts) ? g.Ni : exposure(g), zero));
    return out;
}

CountAge pooled_age(const FtCounts &counts)
{
    const auto [Ns, other] = sums(counts);
    // The pooled age always reports the one-sided limit for a zero sum and never adds a half.
    return count_age(counts, Ns, other, ZeroCount::Limit);
}

ChiSquare chi_square(const FtCounts &counts)
{
    const auto [S, I] = sums(counts);
    ChiSquare out;
    // dof is one less than the grain count. With a zero sum the result keeps x2 = 0 and p = 1.
    out.dof = static_cast<int>(counts.grains.size()) - 1;
    if (!(S > 0 && I > 0))
        return out;
    for (const FtGrainCount &g : counts.grains) {
        if (detector(counts)) {
            // The difference is scaled by both sums; the common factor 1/(S I) is applied once,
            // after the loop.
            const double d = g.Ns * I - g.Ni * S;
            out.x2 += d * d / (g.Ns + g.Ni);
        } else {
            // Each grain's expected Ns is the total S shared in proportion to its exposure.
            const double expected = S * exposure(g) / I, d = g.Ns - expected;
            out.x2 += d * d / expected;
        }
    }
    if (detector(counts))
        out.x2 /= S * I;
    out.p = chi_square_upper_tail(out.x2, out.dof);
    return out;
}

CentralAge central_age(const FtCounts &counts, const CentralAgeOptions &options)
{
    CentralAge out;
    const auto [S, I] = sums(counts);
    // Returns defined = false for LA-ICP-MS or when either sum is zero.
    if (!detector(counts) || !(S > 0) || !(I > 0))
        return out;
    double theta = S / (S + I), sigma = 0.15;
    // The lambda captures theta and sigma by reference, so it always weighs with their current
    // values, including in the final sum after the loop.
    auto weight = [&](const FtGrainCount &g) {
        const double m = g.Ns + g.Ni, v = theta * (1 - theta);
        return m / (v + (m - 1) * v * v * sigma * sigma);
    };
    // A positive fixed_iterations replaces max_iterations, and the tolerance is then never used to
    // stop.
    const int rounds = options.fixed_iterations > 0 ? options.fixed_iterations : options.max_iterations;
    for (int k = 1; k <= rounds; ++k) {
        double sw = 0, swy = 0, sw2d2 = 0;
        for (const FtGrainCount &g : counts.grains) {
            const double w = weight(g), y = g.Ns / (g.Ns + g.Ni);
            sw += w;
            swy += w * y;
            sw2d2 += w * w * (y - theta) * (y - theta);
        }
        // Both new values are computed from the old theta and sigma before either is replaced.
        const double next_sigma = sigma * std::sqrt(sw2d2 / sw), next_theta = swy / sw;
        const bool settled =
            std::fabs(next_sigma - sigma) < options.tolerance && std::fabs(next_theta - theta) < options.tolerance;
        sigma = next_sigma;
        theta = next_theta;
        out.iterations = k;
        if (options.fixed_iterations <= 0 && settled) {
            out.converged = true;
            break;
        }
    }
    // In fixed mode, converged is set whatever the last change was.
    if (options.fixed_iterations > 0)
        out.converged = true;
    // The weights are summed again with the final theta and sigma for the standard error.
    double sw = 0;
    for (const FtGrainCount &g : counts.grains)
        sw += weight(g);
    const double v = theta * (1 - theta);
    out.defined = true;
    out.theta = theta;
    out.dispersion = sigma < options.zero_below ? 0 : sigma;
    out.age_Ma = age_of_ratio(counts, theta / (1 - theta));
    out.sd_Ma = out.age_Ma * std::sqrt(1 / (sw * v * v) + calibration_variance(counts));
    return out;
}

CountLikelihood::CountLikelihood(const FtCounts &counts)
    : detector_(detector(counts)), scale_(scale_of(counts))
{
    for (const FtGrainCount &g : counts.grains) {
        Ns_ += g.Ns;
        if (detector_) {
            Ni_ += g.Ni;
            // log_gamma gives ln C(Ns + Ni, Ns), which does not depend on the model age.
            constant_ += log_gamma(g.Ns + g.Ni + 1) - log_gamma(g.Ns + 1) - log_gamma(g.Ni + 1);
        } else {
            const double w = exposure(g);
            exposure_ += w;
            // When Ns is 0 the term is skipped, so a zero exposure cannot produce 0 times minus
            // infinity.
            constant_ += (g.Ns > 0 ? g.Ns * std::log(w) : 0) - log_gamma(g.Ns + 1);
        }
    }
}

double CountLikelihood::operator()(double model_age_Ma) const
{
    // r for the external detector, mu/(Omega P) for LA-ICP-MS.
    const double r = model_age_Ma > 0 ? std::expm1(kLambda[U238] * model_age_Ma) / scale_ : 0;
    if (!(r > 0))
        return Ns_ > 0 ? -kInf : constant_;
    if (detector_) {
        // ln theta = ln r - ln(1 + r), ln(1 - theta) = -ln(1 + r).
        const double log1p_r = std::log1p(r);
        return constant_ + Ns_ * (std::log(r) - log1p_r) - Ni_ * log1p_r;
    }
    // This is the Poisson log-likelihood with mu_j = r Omega_j P_j, summed over grains.
    return constant_ + Ns_ * std::log(r) - r * exposure_;
}

}  // namespace models
