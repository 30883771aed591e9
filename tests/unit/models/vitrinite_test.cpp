// Easy%Ro and Basin%Ro against the physics sheet's worked histories, the
// exact temperature integral against quadrature, and the refusal of
// impossible observations.
#include <gtest/gtest.h>

#include <cmath>

#include "../gauss_legendre.h"
#include "model_fixtures.h"
#include "models/constants.h"
#include "models/special_functions.h"
#include "models/vitrinite.h"

using namespace models;

namespace {

VitriniteKinetics with(VitriniteKinetics k, TemperatureIntegral integral, double R = kSweeneyBurnhamR)
{
    k.integral = integral;
    k.R_cal_mol_K = R;
    return k;
}

const Path &ten_myr_at_100() { static const Path p = fixtures::path({-10, 0}, {100, 100}); return p; }
const Path &one_c_per_myr() { static const Path p = fixtures::path({-150, 0}, {0, 150}); return p; }
const Path &ten_c_per_myr() { static const Path p = fixtures::path({-15, 0}, {0, 150}); return p; }

}  // namespace

TEST(Vitrinite, ModelRangeAndRates)
{
    EXPECT_NEAR(kEasyRo.floor(), 0.201896518, 1e-9);
    EXPECT_NEAR(kEasyRo.ceiling(), 4.687971627, 1e-9);
    EXPECT_NEAR(kBasinRo.floor(), 0.2104, 1e-15);
    EXPECT_NEAR(kBasinRo.ceiling(), 6.364942523, 1e-9);
    EXPECT_NEAR(kBasinRo.A_per_s / 9.696290e12, 1, 1e-7);
    EXPECT_EQ(&vitrinite_kinetics(VrModel::BasinRo), &kBasinRo);
    EXPECT_EQ(kEasyRo.E_kcal_mol.size(), 20u);
    EXPECT_EQ(kBasinRo.weight.size(), 20u);
}

TEST(Vitrinite, SweeneyBurnhamApproximationOfTheTemperatureIntegral)
{
    // Their rational form against the exact T E2(x): 0.20 to 0.33 % low.
    struct Case {
        double x, error;
    } table[] = {{40, -2.0396e-3}, {60, -2.5995e-3}, {100, -3.1266e-3}, {130, -3.3277e-3}};
    for (const Case &c : table) {
        const double x = c.x;
        const double approx = 1 - (x * x + 2.334733 * x + 0.250621) / (x * x + 3.330657 * x + 1.681534);
        EXPECT_NEAR(approx / scaled_e2(x) - 1, c.error, 5e-8) << x;
    }
}

TEST(Vitrinite, SegmentIntegralAgainstQuadrature)
{
    // The extent of one reaction over a linear segment against a 40-point
    // Gauss-Legendre rule on 50 pieces, across the switch to the segment's
    // own quadrature below 1 K, heating and cooling.
    const double A = 1e13 * kSecondsPerMyr, E_over_R = 52000 / 1.987, T1 = 360;
    std::vector<double> x, w;
    for (double dT : {1e-9, 1e-3, 0.5, 0.999, 1.001, 5.0, 60.0, -0.7, -40.0}) {
        const double dt = 3.0;
        double reference = 0;
        for (int piece = 0; piece < 50; ++piece) {
            gauss_legendre(40, piece * dt / 50, (piece + 1) * dt / 50, &x, &w);
            for (std::size_t i = 0; i < x.size(); ++i)
                reference += w[i] * A * std::exp(-E_over_R / (T1 + dT * x[i] / dt));
        }
        EXPECT_NEAR(segment_extent(A, E_over_R, T1, T1 + dT, dt) / reference, 1, 2e-13) << dT;
    }
    EXPECT_EQ(segment_extent(A, E_over_R, T1, T1, 2.0), A * std::exp(-E_over_R / T1) * 2.0);
}

TEST(Vitrinite, WorkedHistories)
{
    const VitriniteKinetics easy = kEasyRo, easy_sb = with(kEasyRo, TemperatureIntegral::SweeneyBurnham);
    VitriniteKinetics ro02 = easy_sb;
    ro02.ro0 = 0.2;   // the exp(ln 0.2 + 3.7 F) of one basin simulator
    struct Case {
        const char *what;
        const VitriniteKinetics &kinetics;
        const Path &path;
        double ro, tolerance;
    } table[] = {
        {"10 Myr at 100 C", easy, ten_myr_at_100(), 0.6302600143, 1e-10},
        {"10 Myr at 100 C (S&B)", easy_sb, ten_myr_at_100(), 0.6302600143, 1e-10},
        {"1 C/Myr (S&B)", easy_sb, one_c_per_myr(), 1.112415968, 1e-9},
        {"1 C/Myr", easy, one_c_per_myr(), 1.11268714, 1e-8},
        {"10 C/Myr (S&B)", easy_sb, ten_c_per_myr(), 0.8792312134, 1e-10},
        {"10 C/Myr", easy, ten_c_per_myr(), 0.8794186944, 1e-10},
        {"Ro0 0.2, 10 Myr at 100 C", ro02, ten_myr_at_100(), 0.6243396573, 1e-10},
        {"Ro0 0.2, 1 C/Myr", ro02, one_c_per_myr(), 1.101966471, 1e-9},
        {"Ro0 0.2, 10 C/Myr", ro02, ten_c_per_myr(), 0.8709721417, 1e-10},
        {"Basin 10 Myr at 100 C", kBasinRo, ten_myr_at_100(), 0.5549633384, 1e-10},
        {"Basin 1 C/Myr", kBasinRo, one_c_per_myr(), 0.7691786591, 1e-10},
        {"Basin 10 C/Myr", kBasinRo, ten_c_per_myr(), 0.6869927412, 1e-10},
    };
    for (const Case &c : table)
        EXPECT_NEAR(vitrinite_ro(c.kinetics, c.path), c.ro, c.tolerance) << c.what;
    // The reacted fraction of the first: F = ln(Ro/Ro0)/3.7.
    EXPECT_NEAR(std::log(vitrinite_ro(easy, ten_myr_at_100()) / easy.ro0) / 3.7, 0.3076695071, 1e-10);
    // CODATA's gas constant.
    EXPECT_NEAR(vitrinite_ro(with(kEasyRo, TemperatureIntegral::Exact, kCodataRCal), ten_myr_at_100()),
                0.6304776624, 1e-10);
}

TEST(Vitrinite, HistoryAlongTheBurialAndNeverDecreasing)
{
    // Ro at 60, 90 and 120 C along the 1 C/Myr burial; times before the path
    // give unreacted vitrinite, the present the final value.
    const std::vector<double> ro = vitrinite_ro_history(kEasyRo, one_c_per_myr(), {-90, -200, 0, -60, -30});
    EXPECT_NEAR(ro[0], 0.3637984889, 1e-10);
    EXPECT_NEAR(ro[1], kEasyRo.floor(), 1e-15);
    EXPECT_NEAR(ro[2], 1.11268714, 1e-8);
    EXPECT_NEAR(ro[3], 0.5262081375, 1e-10);
    EXPECT_NEAR(ro[4], 0.7407306648, 1e-10);

    // Burial to 160 C, cooling, reheating to 140 C: Ro rises while hot and
    // stays put while cold, and the history ends on the present value.
    const Path p = fixtures::path({-100, -60, -30, -10, 0}, {10, 160, 40, 140, 20});
    std::vector<double> times;
    for (int i = 0; i <= 200; ++i)
        times.push_back(-100 + 0.5 * i);
    const std::vector<double> h = vitrinite_ro_history(kEasyRo, p, times);
    for (std::size_t i = 1; i < h.size(); ++i)
        EXPECT_GE(h[i], h[i - 1]) << times[i];
    EXPECT_NEAR(h.back(), vitrinite_ro(kEasyRo, p), 1e-14);
    EXPECT_NEAR(h[120], h[140], 1e-3) << "cold between -40 and -30 Ma: almost no change";
}

TEST(Vitrinite, PiecewiseConstantCells)
{
    // Thermochron.jl's histories, with R = 8.3143 J/(mol K): 51 cells of 1
    // Myr at 80 C, and 2-Myr cells at nodes 100 .. 0 Ma along 20 -> 150 C
    // (100 -> 40 Ma) -> 90 C (present), each at its node's temperature.
    const double R = 8.3143 / 4.184;
    Steps iso, burial;
    for (int k = 0; k < 51; ++k) {
        iso.age_start.push_back(51 - k);
        iso.age_end.push_back(50 - k);
        iso.dt.push_back(1);
        iso.T_K.push_back(80 + kKelvin);
    }
    for (int k = 0; k <= 50; ++k) {
        const double age = 100 - 2 * k;
        const double T = age > 40 ? 20 + (100 - age) / 60 * 130 : 150 + (40 - age) / 40 * (90 - 150);
        burial.age_start.push_back(age + 2);
        burial.age_end.push_back(age);
        burial.dt.push_back(2);
        burial.T_K.push_back(T + kKelvin);
    }
    struct Case {
        const VitriniteKinetics kinetics;
        const Steps &steps;
        double ro;
    } table[] = {
        {with(kBasinRo, TemperatureIntegral::Exact, R), iso, 0.5053343972},
        {with(kBasinRo, TemperatureIntegral::Exact, R), burial, 0.7810999289},
        {with(kEasyRo, TemperatureIntegral::Exact, R), iso, 0.5415269669},
        {with(kEasyRo, TemperatureIntegral::Exact, R), burial, 1.127636942},
    };
    for (const Case &c : table) {
        std::vector<double> extents;
        add_extents(c.kinetics, c.steps, &extents);
        EXPECT_NEAR(c.kinetics.ro(extents), c.ro, 1e-9);
    }

    // Solver steps at mid-step temperature on the 1 C/Myr burial: 10 C
    // steps are 0.9 % low, 1 C steps 9e-5.
    const VitriniteKinetics sb = with(kEasyRo, TemperatureIntegral::SweeneyBurnham);
    for (auto [dT, ro] : {std::pair{10.0, 1.102901814}, std::pair{1.0, 1.112589371}}) {
        Steps steps;
        resample(one_c_per_myr(), StepRule{dT * 1.000001, 1.0}, &steps);
        std::vector<double> extents;
        add_extents(sb, steps, &extents);
        EXPECT_NEAR(sb.ro(extents), ro, 1e-9) << dT;
    }
}

TEST(Vitrinite, ConversionOfTheReactedFraction)
{
    // 0.2 exp(3.7 F), one basin simulator's unit-test values.
    VitriniteKinetics one;
    one.weight = {1};
    one.ro0 = 0.2;
    struct Case {
        double F, ro;
    } table[] = {{0.2, 0.419187}, {0.4, 0.878589}, {0.6, 1.841466}, {0.8, 3.859594}};
    for (const Case &c : table)
        EXPECT_NEAR(one.ro({-std::log1p(-c.F)}), c.ro, 5e-7) << c.F;
}

TEST(Vitrinite, ObservedValuesOutsideTheModel)
{
    struct Case {
        const VitriniteKinetics &kinetics;
        double ro;
        bool ok, warned;
    } table[] = {
        {kEasyRo, 0.0, false, true},   {kEasyRo, -0.3, false, true}, {kEasyRo, NAN, false, true},
        {kEasyRo, INFINITY, false, true}, {kEasyRo, 0.15, true, true}, {kEasyRo, 0.6, true, false},
        {kEasyRo, 5.0, true, true},    {kBasinRo, 5.0, true, false}, {kBasinRo, 0.205, true, true},
    };
    for (const Case &c : table) {
        const DataCheck check = check_observed_ro(c.kinetics, c.ro);
        EXPECT_EQ(check.ok, c.ok) << c.ro;
        EXPECT_EQ(!check.error.empty() || !check.warnings.empty(), c.warned) << c.ro;
    }
    EXPECT_NE(check_observed_ro(kEasyRo, 5.0).warnings.at(0).find("4.688"), std::string::npos);
    EXPECT_NE(check_observed_ro(kEasyRo, -0.3).error.find("found -0.3"), std::string::npos);
}
