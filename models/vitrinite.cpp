/*
 * Predicts vitrinite reflectance from parallel first-order reactions, one per activation energy.
 * Each reaction's extent is the integral of A exp(-E/RT) dt along a thermal history, accumulated
 * over path segments or constant-temperature steps. Ro is ro0 exp(3.7 F), where F is the
 * weight-averaged converted fraction 1 - exp(-extent). The same extents also serve a history at
 * requested times and a check of an observed value against the model's range.
 */
#include "vitrinite.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "models/constants.h"
#include "models/special_functions.h"

namespace models {

namespace {

const std::vector<double> kEnergies = {34, 36, 38, 40, 42, 44, 46, 48, 50, 52,
                                       54, 56, 58, 60, 62, 64, 66, 68, 70, 72};

// Below this change of temperature (K) a segment is integrated by quadrature.
constexpr double kQuadratureBelow = 1.0;

// 8-point Gauss-Legendre rule on [-1, 1]: the positive nodes and their weights.
constexpr double kGaussNode[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                  0.9602898564975363};
constexpr double kGaussWeight[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                    0.1012285362903763};

// The antiderivative in T of exp(-E/RT): T E2(E/RT), or Sweeney and
// Burnham's approximation of it.
double temperature_integral(double E_over_R, double T_K, TemperatureIntegral integral)
{
    const double x = E_over_R / T_K;
    if (integral == TemperatureIntegral::SweeneyBurnham)
        return T_K * std::exp(-x)
               * (1 - (x * x + 2.334733 * x + 0.250621) / (x * x + 3.330657 * x + 1.681534));
    // For a segment linear in T, the integral over time is dt/dT times the difference of this
    // antiderivative at its two ends.
    return T_K * std::exp(-x) * scaled_e2(x);
}

// The rates of a kinetics in the units of the path: A per Myr, E/R in kelvin.
struct Rates {
    double A_per_Myr;
    std::vector<double> E_over_R;
    // E/R comes out in kelvin: for instance 34 kcal/mol with R = 1.987 cal/mol/K gives 34000 /
    // 1.987, about 17111 K.
    explicit Rates(const VitriniteKinetics &k) : A_per_Myr(k.A_per_s * kSecondsPerMyr)
    {
        for (double E : k.E_kcal_mol)
            E_over_R.push_back(E * 1000 / k.R_cal_mol_K);
    }
};

void size_extents(const VitriniteKinetics &kinetics, std::vector<double> *extents)
{
    // Only an empty vector is sized, so repeated calls keep adding to the same extents; a
    // non-empty one must already hold one entry per energy.
    if (extents->empty())
        extents->assign(kinetics.E_kcal_mol.size(), 0.0);
}

VitriniteKinetics easy_form(double A_per_s, std::vector<double> weight, double ro0)
{
    VitriniteKinetics k;
    k.A_per_s = A_per_s;
    k.E_kcal_mol = kEnergies;
    k.weight = std::move(weight);
    k.ro0 = ro0;
    return k;
}

}  // namespace

// The weights sum to 0.85, so Ro runs from exp(-1.6), about 0.20, up to exp(-1.6 + 3.7 * 0.85),
// about 4.7.
const VitriniteKinetics kEasyRo = easy_form(
    1e13,
    {0.03, 0.03, 0.04, 0.04, 0.05, 0.05, 0.06, 0.04, 0.04, 0.07, 0.06, 0.06, 0.06, 0.05, 0.05, 0.04, 0.03, 0.02,
     0.02, 0.01},
    std::exp(-1.6));

const VitriniteKinetics kBasinRo = easy_form(
    std::exp(60.9856) / kSecondsPerMyr,
    {0.0185, 0.0143, 0.0569, 0.0478, 0.0497, 0.0344, 0.0344, 0.0322, 0.0282, 0.0062, 0.1155, 0.1041, 0.1023,
     0.0760, 0.0593, 0.0512, 0.0477, 0.0086, 0.0246, 0.0096},
    0.2104);

const VitriniteKinetics &vitrinite_kinetics(VrModel model)
{
    return model == VrModel::BasinRo ? kBasinRo : kEasyRo;
}

double VitriniteKinetics::ceiling() const
{
    // The limit of ro as every extent grows without bound, when each term 1 - exp(-extent) reaches
    // 1.
    return ro0 * std::exp(3.7 * std::accumulate(weight.begin(), weight.end(), 0.0));
}

double VitriniteKinetics::ro(const std::vector<double> &extents) const
{
    double F = 0;
    for (std::size_t i = 0; i < weight.size(); ++i)
        F -= weight[i] * std::expm1(-extents[i]);
    return ro0 * std::exp(3.7 * F);
}

double segment_extent(double A_per_Myr, double E_over_R, double T1_K, double T2_K, double dt_Myr,
                      TemperatureIntegral integral)
{
    const double dT = T2_K - T1_K;
    // A flat segment has a constant rate.
    if (dT == 0)
        return A_per_Myr * std::exp(-E_over_R / T1_K) * dt_Myr;
    // Below 1 K of change the difference of antiderivatives divided by dT loses digits to
    // cancellation. The rule averages the integrand over the segment instead: its weights sum to
    // 2, hence the factor 0.5.
    if (std::fabs(dT) < kQuadratureBelow) {
        const double mid = 0.5 * (T1_K + T2_K), half = 0.5 * dT;
        double sum = 0;
        for (int j = 0; j < 4; ++j)
            sum += kGaussWeight[j] * (std::exp(-E_over_R / (mid - half * kGaussNode[j]))
                                      + std::exp(-E_over_R / (mid + half * kGaussNode[j])));
        return A_per_Myr * dt_Myr * 0.5 * sum;
    }
    return A_per_Myr * dt_Myr / dT
           * (temperature_integral(E_over_R, T2_K, integral) - temperature_integral(E_over_R, T1_K, integral));
}

void add_extents(const VitriniteKinetics &kinetics, const Path &path, std::vector<double> *extents)
{
    size_extents(kinetics, extents);
    const Rates rates(kinetics);
    const std::size_t n = rates.E_over_R.size();
    const std::vector<double> &t = path.time(), &T = path.temperature();
    // The antiderivative at a node serves both segments that meet there.
    std::vector<double> before(n), after(n);
    auto antiderivative = [&](double T_K, std::vector<double> *out) {
        for (std::size_t i = 0; i < n; ++i)
            (*out)[i] = temperature_integral(rates.E_over_R[i], T_K, kinetics.integral);
    };
    antiderivative(T.front() + kKelvin, &before);
    for (std::size_t p = 0; p + 1 < path.size(); ++p) {
        // Path temperatures are in Celsius, shifted to kelvin.
        const double T1 = T[p] + kKelvin, T2 = T[p + 1] + kKelvin, dt = t[p + 1] - t[p];
        antiderivative(T2, &after);
        const double dT = T2 - T1;
        for (std::size_t i = 0; i < n; ++i)
            (*extents)[i] += std::fabs(dT) < kQuadratureBelow
                                 ? segment_extent(rates.A_per_Myr, rates.E_over_R[i], T1, T2, dt)
                                 : rates.A_per_Myr * dt / dT * (after[i] - before[i]);
        std::swap(before, after);
    }
}

void add_extents(const VitriniteKinetics &kinetics, const Steps &steps, std::vector<double> *extents)
{
    size_extents(kinetics, extents);
    const Rates rates(kinetics);
    for (std::size_t k = 0; k < steps.size(); ++k)
        for (std::size_t i = 0; i < rates.E_over_R.size(); ++i)
            (*extents)[i] += rates.A_per_Myr * std::exp(-rates.E_over_R[i] / steps.T_K[k]) * steps.dt[k];
}

double vitrinite_ro(const VitriniteKinetics &kinetics, const Path &path)
{
    std::vector<double> extents;
    add_extents(kinetics, path, &extents);
    return kinetics.ro(extents);
}

std::vector<double> vitrinite_ro_history(const VitriniteKinetics &kinetics, const Path &path,
                                         const std::vector<double> &times)
{
    const Rates rates(kinetics);
    const std::size_t n = rates.E_over_R.size();
    const std::vector<double> &t = path.time(), &T = path.temperature();
    std::vector<double> extents(n, 0.0), out(times.size(), kinetics.ro0);
    // The requested times in order, each clamped to the path.
    std::vector<std::size_t> order(times.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps equal times in their given order; out is filled through order, so the
    // results keep the caller's order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    double now = t.front(), T_now = T.front() + kKelvin;
    auto advance = [&](double to, double T_to) {
        if (to > now)
            for (std::size_t i = 0; i < n; ++i)
                extents[i] += segment_extent(rates.A_per_Myr, rates.E_over_R[i], T_now, T_to, to - now,
                                             kinetics.integral);
        now = to;
        T_now = T_to;
    };
    std::size_t q = 0;
    for (std::size_t p = 0; p + 1 < path.size(); ++p) {
        const double ta = t[p], tb = t[p + 1], Ta = T[p] + kKelvin, Tb = T[p + 1] + kKelvin;
        for (; q < order.size() && times[order[q]] <= tb; ++q) {
            // A time earlier than what is already integrated is clamped to it. A time before the
            // path's start therefore gets ro0, because every extent is still zero.
            const double at = std::max(times[order[q]], now);
            // The temperature at a requested time is interpolated linearly inside its segment.
            advance(at, Ta + (Tb - Ta) * (at - ta) / (tb - ta));
            out[order[q]] = kinetics.ro(extents);
        }
        advance(tb, Tb);
    }
    // Times after the path's end get the Ro of the whole path.
    for (; q < order.size(); ++q)
        out[order[q]] = kinetics.ro(extents);
    return out;
}

DataCheck check_observed_ro(const VitriniteKinetics &kinetics, double ro_pct)
{
    DataCheck out;
    // Written as !(ro_pct > 0) so that NaN is refused as well.
    if (!(ro_pct > 0) || !std::isfinite(ro_pct))
        return out.refuse("%%Ro must be a number above 0, found %g", ro_pct);
    if (ro_pct < kinetics.floor() || ro_pct > kinetics.ceiling())
        out.warn("%%Ro %g lies outside what the model can give (%.4g to %.4g): no history fits it", ro_pct,
                 kinetics.floor(), kinetics.ceiling());
    return out;
}

}  // namespace models
