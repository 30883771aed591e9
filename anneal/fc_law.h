// Laws of fission-track annealing written once for every floating type: the
// single-precision tools (anneal.cpp) and the double-precision sample models
// (models/) instantiate the same code.
//
// Arithmetic follows C's promotion rules: the logarithms and powers are taken
// in double, and each stored intermediate has the caller's type F, so the
// float instance rounds exactly where the tools always have.
#pragma once

#include <cmath>

// The simplified fanning-curvilinear law (Ketcham et al. 2007; Guenthner et
// al. 2013 for zircon):
//     (1/r - 1)^alpha = g,   g = C0 + C1 (ln t - C2) / (ln(1/T) - C3),
// written with the fanning denominator ln T + C3 = -(ln(1/T) - C3), which is
// negative below the temperature where the lines of equal annealing meet.
// The time unit is the one C2 was fitted or shifted for.
struct FcConstants {
    double C0, C1, C2, C3;
    double inv_alpha;     // 1/alpha
};

// g of the law from ln t and the denominator ln T + C3.
template <class F>
F fc_g(const FcConstants &c, double ln_t, double denominator)
{
    return static_cast<F>(c.C0 - c.C1 * (ln_t - c.C2) / denominator);
}

// Reduced length from g (g must be positive: no power of a negative base).
template <class F>
F fc_length_of_g(const FcConstants &c, F g)
{
    return static_cast<F>(1 / (std::pow(static_cast<double>(g), c.inv_alpha) + 1));
}

// Reduced length of the less resistant apatite of parameter rmr0 from that of
// the most resistant one (Ketcham et al. 1999):
//     r_lr = ((r_mr - rmr0)/(1 - rmr0))^kappa, 0 below rmr0.
template <class F>
F fc_mr_to_lr(F rmr, F rmr0, double kappa)
{
    const F d = rmr - rmr0;
    if (d < 0)
        return 0;
    return static_cast<F>(std::pow(static_cast<double>(d / (1 - rmr0)), kappa));
}

// Reduced track density from a reduced c-axis projected length (Ketcham et
// al. 2000, eq. 7): 1.6 r - 0.6 on the linear branch, 9.205 r^2 - 9.157 r +
// 2.269 below it. The branches are switched where they meet (r = 0.7567), so
// that the density is continuous; below 0.527, the upper root of the
// quadratic, no track is left.
template <class F>
F fc_length_to_density(F rr)
{
    // The branch limits are lengths like rr itself, compared in its own
    // precision: a length of exactly 0.7567 takes the linear branch.
    constexpr F no_track = static_cast<F>(0.527), linear_from = static_cast<F>(0.7567);
    if (rr < no_track)
        return 0;
    F d;
    if (rr < linear_from)
        d = static_cast<F>(rr * (rr * 9.205 - 9.157) + 2.269);
    else
        d = static_cast<F>(1.6 * rr - 0.6);
    return d < 0 ? 0 : d;
}
