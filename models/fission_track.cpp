#include "fission_track.h"

#include <algorithm>
#include <cmath>

#include "models/constants.h"

namespace models {

namespace {

// The published laws count t in seconds: C2 - ln(seconds per Myr) counts it
// in Myr.
AnnealingLaw simplified(double C0, double C1, double C2_seconds, double C3, double alpha)
{
    return AnnealingLaw{AnnealingLaw::Form::Simplified,
                        FcConstants{C0, C1, C2_seconds - std::log(kSecondsPerMyr), C3, 1 / alpha},
                        alpha, 0};
}

AnnealingLaw box_cox(double C0, double C1, double C2_seconds, double C3, double alpha, double beta)
{
    return AnnealingLaw{AnnealingLaw::Form::BoxCox,
                        FcConstants{C0, C1, C2_seconds - std::log(kSecondsPerMyr), C3, 1 / alpha},
                        alpha, beta};
}

}  // namespace

const AnnealingLaw kKetcham2007 = simplified(0.39528, 0.01073, -65.12969, -7.91715, 0.04672);
const AnnealingLaw kKetcham1999 = box_cox(-19.844, 0.38951, -51.253, -7.6423, -0.12327, -11.988);
const AnnealingLaw kGuenthner2013 = simplified(6.24534, -0.11977, -314.937, -14.2868, -0.05721);

const AnnealingLaw &law_of(FtLaw law)
{
    return law == FtLaw::Ketcham1999 ? kKetcham1999 : kKetcham2007;
}

double AnnealingLaw::fan(double T_K) const
{
    return -std::log(T_K) - fc.C3;
}

double AnnealingLaw::r_of_g(double g) const
{
    if (form == Form::BoxCox) {
        const double x = 1 + alpha * g;
        if (x <= 0)
            return 0;
        const double y = 1 - beta * std::pow(x, 1 / alpha);
        return y <= 0 ? 0 : std::pow(y, 1 / beta);
    }
    // (1/r - 1)^alpha = g: with alpha > 0 no annealing at g <= 0; with
    // alpha < 0 (zircon) the population is gone once g reaches 0.
    if (!(g > 0))
        return alpha > 0 ? 1 : 0;
    return fc_length_of_g(fc, g);
}

double AnnealingLaw::g_of_r(double r) const
{
    if (form == Form::BoxCox)
        return (std::pow((1 - std::pow(r, beta)) / beta, alpha) - 1) / alpha;
    return std::pow(1 / r - 1, alpha);
}

double AnnealingLaw::reduced_length(double t_Myr, double T_K) const
{
    if (!(t_Myr > 0))
        return 1;
    return r_of_g(fc_g<double>(fc, std::log(t_Myr), std::log(T_K) + fc.C3));
}

double AnnealingLaw::equivalent_time(double r, double T_K) const
{
    return std::exp(fc.C2 + (g_of_r(r) - fc.C0) * fan(T_K) / fc.C1);
}

double rmr0_from_dpar(FtLaw law, double dpar_um)
{
    if (law == FtLaw::Ketcham1999) {
        if (dpar_um <= 1.75)
            return 0.84;
        if (dpar_um >= 4.58)
            return 0;
        return 1 - std::exp(0.647 * (dpar_um - 1.75) - 1.834);
    }
    if (dpar_um <= 1.60)
        return 0.84;
    if (dpar_um >= 4.58)
        return 0;
    return 0.84 * std::pow((4.58 - dpar_um) / 2.98, 0.21);
}

double kappa_of(FtLaw law, double rmr0)
{
    return std::min(1.0, (law == FtLaw::Ketcham1999 ? 1.0 : 1.04) - rmr0);
}

double l0_projected_from_dpar(double dpar_um)
{
    return 16.10 + 0.205 * dpar_um;
}

double l0_unprojected_from_dpar(double dpar_um)
{
    return 15.63 + 0.283 * dpar_um;
}

double track_density(double r_lr)
{
    return r_lr < kTotalAnnealing ? 0 : fc_length_to_density(r_lr);
}

double unprojected_reduced_length(FtLaw law, double r_c)
{
    if (law == FtLaw::Ketcham1999)
        return -1.499 * r_c * r_c + 4.150 * r_c - 1.656;
    return -0.8792 * r_c * r_c + 3.0864 * r_c - 1.2101;
}

double reduced_sd_projected(double r_c)
{
    return 0.1081 - 0.1642 * r_c + 0.1052 * r_c * r_c;
}

double reduced_sd_unprojected(double r_m)
{
    return 0.4572 - 0.8815 * r_m + 0.4947 * r_m * r_m;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Root of a monotonic function on [lo, hi], by bisection down to the
// resolution of doubles (at most 200 halvings). A root on an end of the
// bracket (or just beyond it, by rounding: the function then has one sign
// on the whole bracket) is the end where the function is nearer 0.
template <class F>
double bisect(F f, double lo, double hi)
{
    const double f_lo = f(lo), f_hi = f(hi);
    if (f_lo == 0)
        return lo;
    if (f_hi == 0)
        return hi;
    const bool lo_positive = f_lo > 0;
    if ((f_hi > 0) == lo_positive)
        return std::fabs(f_lo) <= std::fabs(f_hi) ? lo : hi;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        if ((f(mid) > 0) == lo_positive)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

double c_axis_projected(double l_um, double theta_deg)
{
    const double th = theta_deg * kPi / 180;
    const double x = l_um * std::cos(th), y = l_um * std::sin(th);
    // The ellipse (x/l_c)^2 + (y/l_a)^2 = 1 with l_a = 1.632 l_c - 10.879:
    // the left side falls as l_c grows. Where l_c = x or l_a = y one term is
    // 1, so the left side is at least 1 there: the root lies above, on the
    // bracket's lower end for a track along the c axis (y = 0, l_c = l) or
    // across it (x = 0, l_a = l).
    auto ellipse = [&](double lc) {
        const double la = 1.632 * lc - 10.879;
        return (x / lc) * (x / lc) + (y == 0 ? 0 : (y / la) * (y / la)) - 1;
    };
    const double lc = bisect(ellipse, std::max(x, (10.879 + y) / 1.632), 100.0);
    if (lc > 12.96 || theta_deg < 0.304 * std::exp(0.439 * lc))
        return lc;
    // Accelerated length reduction: short tracks at a high angle lie on
    // the line y = (0.1035 theta_a - 2.250) + x tan(theta_a).
    auto line = [&](double ta) { return (0.1035 * ta - 2.250) + x * std::tan(ta * kPi / 180) - y; };
    const double ta = bisect(line, 1e-6, 89.999999);
    return std::log(ta / 0.304) / 0.439;
}

}  // namespace models
