#include "alpha.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace models {

Parents parents_from_ppm(double U_ppm, double Th_ppm, double Sm_ppm)
{
    const double ratio = kU238PerU235;
    const double M_U = (ratio * kMolarMass[U238] + kMolarMass[U235]) / (ratio + 1);
    const double N_U = U_ppm * 1e-6 * kAvogadro / M_U;
    Parents N{};
    N[U238] = N_U * ratio / (ratio + 1);
    N[U235] = N_U / (ratio + 1);
    N[Th232] = Th_ppm * 1e-6 * kAvogadro / kMolarMass[Th232];
    N[Sm147] = kSm147Fraction * Sm_ppm * 1e-6 * kAvogadro / kSmMolarMass;
    return N;
}

namespace {

// Ketcham, Gautheron and Tassan-Got (2011), mean stopping distance per
// isotope, um.
constexpr double kKetcham2011[2][kIsotopes] = {
    {18.81, 21.80, 22.25, 5.93},   // apatite
    {15.55, 18.05, 18.43, 4.76},   // zircon
};

// Farley, Wolf and Silver (1996), chain-mean stopping distances, um
// (zircon as tabulated by Hourigan et al. 2005).
constexpr double kFarley1996Mean[2][3] = {
    {19.68, 22.83, 22.46},   // apatite
    {16.97, 19.64, 19.32},   // zircon
};

// The alphas of each chain: energy (MeV, intensity-weighted over each
// nuclide's lines) and the number of such alphas per decay of the parent.
// 212Bi decays by alpha (35.9 %) or through 212Po (64.1 %): one alpha either
// way.
struct Alpha {
    double energy_MeV, count;
};
const std::vector<Alpha> kChainAlphas[3] = {
    // 238U 234U 230Th 226Ra 222Rn 218Po 214Po 210Po
    {{4.187, 1}, {4.760, 1}, {4.670, 1}, {4.774, 1}, {5.490, 1}, {6.002, 1}, {7.687, 1}, {5.304, 1}},
    // 235U 231Pa 227Th 223Ra 219Rn 215Po 211Bi
    {{4.38, 1}, {5.00, 1}, {5.90, 1}, {5.68, 1}, {6.75, 1}, {7.386, 1}, {6.57, 1}},
    // 232Th 228Th 224Ra 220Rn 216Po 212Bi | 212Po
    {{3.99, 1}, {5.40, 1}, {5.67, 1}, {6.288, 1}, {6.778, 1}, {6.06, 0.359}, {8.785, 0.641}},
};

// Per-alpha distances consistent with Farley et al. (1996): a range-energy
// line S = c1 E + c2 E^2 fitted by least squares to their eight zircon 238U
// chain values (11.78, 14.09, 13.73, 14.13, 17.32, 19.69, 28.56, 16.48 um,
// which it reproduces within 0.03 um), then each chain scaled so that its
// mean is the published chain mean of the mineral. The spread of the
// distances within a chain is what changes FT against the mean distance.
constexpr double kRangeC1 = 1.7362298882870553, kRangeC2 = 0.25755251154243614;

ChainStops farley_stops(int mineral, Isotope isotope)
{
    ChainStops out;
    const std::vector<Alpha> &alphas = kChainAlphas[isotope];
    double count = 0, sum = 0;
    for (const Alpha &a : alphas) {
        const double S = kRangeC1 * a.energy_MeV + kRangeC2 * a.energy_MeV * a.energy_MeV;
        out.distance_um.push_back(S);
        out.share.push_back(a.count);
        count += a.count;
        sum += a.count * S;
    }
    const double scale = kFarley1996Mean[mineral][isotope] / (sum / count);
    for (std::size_t k = 0; k < alphas.size(); ++k) {
        out.distance_um[k] *= scale;
        out.share[k] /= count;
    }
    return out;
}

// Antiderivative of f(r) r^2 on the part of the sphere where the stopping
// sphere crosses the surface: f = 1/2 + (R^2 - r^2 - S^2)/(4 r S).
double crossing_integral(double r, double S, double R)
{
    return r * r * r / 6 + (R * R - S * S) * r * r / (8 * S) - r * r * r * r / (16 * S);
}

// Integral of f r^2 over [a, b] within [0, R].
double sphere_integral(double a, double b, double S, double R)
{
    // Below |R - S| every alpha stays (S < R) or none does (S > R, the
    // stopping sphere contains the grain's centre region).
    const double inner = std::fabs(R - S);
    const double inner_f = S < R ? 1.0 : 0.0;
    double sum = 0;
    const double m = std::clamp(inner, a, b);
    sum += inner_f * (m * m * m - a * a * a) / 3;
    if (b > m && S < 2 * R)
        sum += crossing_integral(b, S, R) - crossing_integral(m, S, R);
    return sum;
}

// Integral over [a, b] within [0, R] of the alphas lost through the face at
// distance R - x and through the one at R + x: each face takes
// (1 - d/S)/2 of the alphas emitted at distance d < S from it.
double slab_loss_integral(double a, double b, double S, double R)
{
    double sum = 0;
    const double lo1 = std::max(a, R - S);
    if (b > lo1) {
        auto F = [&](double x) { return 0.5 * (x - (R * x - x * x / 2) / S); };
        sum += F(b) - F(lo1);
    }
    const double hi2 = std::min(b, S - R);
    if (hi2 > a) {
        auto F = [&](double x) { return 0.5 * (x - (R * x + x * x / 2) / S); };
        sum += F(hi2) - F(a);
    }
    return sum;
}

}  // namespace

ChainStops chain_stops(Mineral mineral, Stopping stopping, Isotope isotope)
{
    const int m = mineral == Mineral::Apatite ? 0 : 1;
    if (stopping == Stopping::Farley1996 && isotope != Sm147)
        return farley_stops(m, isotope);
    return ChainStops{{kKetcham2011[m][isotope]}, {1.0}};
}

double retained_fraction(Geometry geometry, double r, double S, double R)
{
    if (S <= 0)
        return 1;
    if (geometry == Geometry::Slab) {
        const double d1 = R - r, d2 = R + r;
        double lost = 0;
        if (d1 < S)
            lost += 0.5 * (1 - d1 / S);
        if (d2 < S)
            lost += 0.5 * (1 - d2 / S);
        return 1 - lost;
    }
    if (r + S <= R)
        return 1;
    if (r <= S - R || r <= 0)
        return 0;
    return std::clamp(0.5 + (R * R - r * r - S * S) / (4 * r * S), 0.0, 1.0);
}

double retained_in_cell(Geometry geometry, double a, double b, double S, double R)
{
    if (S <= 0)
        return 1;
    if (geometry == Geometry::Slab)
        return 1 - slab_loss_integral(a, b, S, R) / (b - a);
    return sphere_integral(a, b, S, R) / ((b * b * b - a * a * a) / 3);
}

double ft_uniform(Geometry geometry, double S, double R)
{
    const double x = S / R;
    if (geometry == Geometry::Slab)
        return x <= 2 ? 1 - x / 4 : 1 / x;
    return x < 2 ? 1 - 0.75 * x + x * x * x / 16 : 0;
}

double ft_chain(Geometry geometry, const ChainStops &stops, double R)
{
    double ft = 0;
    for (std::size_t k = 0; k < stops.distance_um.size(); ++k)
        ft += stops.share[k] * ft_uniform(geometry, stops.distance_um[k], R);
    return ft;
}

double ft_weighted(const Parents &N, const std::array<double, kIsotopes> &ft)
{
    double num = 0, den = 0;
    for (int i = 0; i < kIsotopes; ++i) {
        const double w = kAlphas[i] * kLambda[i] * N[i];
        num += w * ft[i];
        den += w;
    }
    return den > 0 ? num / den : 0;
}

double he_ingrown(const Parents &N, double t, const std::array<double, kIsotopes> &retained)
{
    double he = 0;
    for (int i = 0; i < kIsotopes; ++i)
        he += kAlphas[i] * retained[i] * N[i] * std::expm1(kLambda[i] * t);
    return he;
}

double he_age(const Parents &N, double He)
{
    double rate = 0;
    for (int i = 0; i < kIsotopes; ++i)
        rate += kAlphas[i] * kLambda[i] * N[i];
    // A He content that is not a number gives no age: NaN, for the caller to
    // report, never a plausible 0.
    if (!std::isfinite(He))
        return std::numeric_limits<double>::quiet_NaN();
    if (He <= 0)
        return 0;
    if (!(rate > 0))
        return std::numeric_limits<double>::quiet_NaN();
    const std::array<double, kIsotopes> all{1, 1, 1, 1};
    double t = He / rate;
    for (int iteration = 0; iteration < 100; ++iteration) {
        double slope = 0;
        for (int i = 0; i < kIsotopes; ++i)
            slope += kAlphas[i] * kLambda[i] * N[i] * std::exp(kLambda[i] * t);
        const double step = (he_ingrown(N, t, all) - He) / slope;
        t -= step;
        if (!(std::fabs(step) > 1e-12 * t))
            break;
    }
    return std::isfinite(t) ? t : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace models
