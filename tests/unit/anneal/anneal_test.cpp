// Annealing laws and their integration along a history, checked against
// closed forms computed here in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "anneal/anneal.h"

#include "../gauss_legendre.h"

namespace {

constexpr double P0 = 13.0, P1 = 0.225, P2 = -5451.0;
constexpr double C0 = 0.39528, C1 = 0.01073, C2_MA = -96.2126, C3 = -7.91715, ALPHA = 0.04672;

// Green law, closed form.
double green(double T, double t)
{
    if (t <= 0)
        return 1;
    return std::max(0.0, 1 - std::exp(P0 + P1 * std::log(t) + P2 / T));
}

// Fanning-curvilinear law in the form g = C0 + C1 (ln t - C2)/(ln(1/T) - C3),
// r = 1/(g^(1/alpha) + 1), for a given C2 (t in the unit C2 belongs to).
double fc_g(double T, double t, double c2 = C2_MA)
{
    return C0 + C1 * (std::log(t) - c2) / (std::log(1 / T) - C3);
}
double fc(double T, double t, double c2 = C2_MA)
{
    if (t <= 0)
        return 1;
    return 1 / (std::pow(fc_g(T, t, c2), 1 / ALPHA) + 1);
}

double rr2dens(double r)
{
    if (r < 0.527f)
        return 0;
    const double d = r < 0.7567f ? 9.205 * r * r - 9.157 * r + 2.269 : 1.6 * r - 0.6;
    return std::max(0.0, d);
}

double mrlr(double r, double rmr0)
{
    return r < rmr0 ? 0 : std::pow((r - rmr0) / (1 - rmr0), 1.04 - rmr0);
}

// Temperature functions of the tests (kelvin).
real T_const = 300;
real const_history(real, real *drv)
{
    *drv = 0;
    return T_const;
}

// Linear cooling from 393.15 K at -100 Ma to 293.15 K at 0.
real cooling(real t, real *drv)
{
    *drv = -1;
    return static_cast<real>(293.15 - t);
}

// Two isothermal stages: T_a until -5 Ma, T_b after.
real T_a = 370, T_b = 380;
real two_stages(real t, real *drv)
{
    *drv = 0;
    return t < -5 ? T_a : T_b;
}

real frozen(real, real *drv)
{
    *drv = 0;
    return -1;
}

// Mean of f(age) over ages 0..h by the 16-point rule (the age of the tracks
// of the newest interval runs from 0 to h).
template <class F>
double newest_mean(F f, double h)
{
    std::vector<double> x, w;
    gauss_legendre(16, 0, h, &x, &w);
    double s = 0;
    for (std::size_t k = 0; k < x.size(); k++)
        s += w[k] * f(x[k]);
    return s / h;
}

// Remaining fraction at grid point i of a constant history: the newest
// interval by the 16-point rule, each older interval at its midpoint, all
// observed at t_i (ages measured from t_i).
template <class F>
double grid_mean(F f, double tstp, int i, double older_shift = 0)
{
    double ds = newest_mean(f, tstp);
    for (int k = i - 2; k >= 0; k--)
        ds += f((i - k - 0.5) * tstp - older_shift);
    return ds / i;
}

// Rate coefficients of the damage equations, from the constants of the model.
struct DamageRates {
    double VD, R;
};
DamageRates damage_rates(double T, double ThU, double eU)
{
    const double U = eU / (1 + 0.24 * ThU);
    const double AU = U * 10012131475126.281, ATh = ThU * U * 2449704047247.903;
    const double activ = AU + ATh;
    const double lnv0 = (AU * -46.223 + ATh * -46.098) / activ;
    const double cirr = (AU * 5.36 + ATh * 5.99) * 3.27e-24 * 1e6;
    const double k_ev = 8.66042e-5;
    DamageRates d;
    d.VD = activ * std::exp(lnv0 + 787.58 / T);
    d.R = 1.25e29 * std::exp(-(2.1 / k_ev) / T) + 0.5 * cirr * std::exp(-(0.1 / k_ev) / T);
    return d;
}

class Anneal : public ::testing::Test {
protected:
    void SetUp() override
    {
        const real green_default[3] = {13.0f, 0.225f, -5451.0f};
        anneal_param_Green(green_default);
        anneal_rmr0(0.79f);
    }
};

TEST_F(Anneal, IsothermalLawsMatchTheirClosedForms)
{
    EXPECT_NEAR(anneal_iso_lin(373.15f, 1), 1 - std::exp(13 - 5451 / 373.15), 2e-6);
    EXPECT_NEAR(anneal_iso_lin(373.15f, 1), 0.80, 0.01);
    struct Case {
        real T, t;
    } cases[] = {{293.15f, 100}, {353.15f, 10}, {373.15f, 0.5f}, {393.15f, 50}, {323.15f, 1e-3f}};
    for (const Case &c : cases) {
        SCOPED_TRACE("T=" + std::to_string(c.T) + " t=" + std::to_string(c.t));
        EXPECT_NEAR(anneal_iso_lin(c.T, c.t), green(c.T, c.t), 5e-6);
        EXPECT_NEAR(anneal_iso_FC(c.T, c.t), fc(c.T, c.t), 5e-6);
    }
    // Long enough and hot enough: the Green length is clipped at 0.
    EXPECT_EQ(anneal_iso_lin(500, 10), 0);
    for (real t : {0.0f, -1.0f, -100.0f}) {
        EXPECT_EQ(anneal_iso_lin(400, t), 1);
        EXPECT_EQ(anneal_iso_FC(400, t), 1);
    }
}

TEST_F(Anneal, GreenParametersApplyToLaterCalls)
{
    // ln(1 - r) = ln t: r = 1 - t, isothermally and along any history.
    const real linear[3] = {0, 1, 0};
    anneal_param_Green(linear);
    EXPECT_NEAR(anneal_iso_lin(300, 0.25f), 0.75, 1e-6);
    T_const = 350;
    EXPECT_NEAR(anneal_rc_lin(-0.5f, -0.2f, const_history), 0.7, 1e-6);
}

// The fanning-curvilinear law is published with t in seconds (C2 =
// -65.12969); in Ma the constant is that minus ln(3.156e13). A laboratory
// anneal and a geological one must give the same length through both.
TEST_F(Anneal, FanningCurvilinearMatchesTheSecondsBasedForm)
{
    constexpr double C2_S = -65.12969, SEC_MA = 3.156e13;
    struct Case {
        double T, seconds;
    } cases[] = {{300 + 273.15, 3600}, {80 + 273.15, 10 * SEC_MA}};
    for (const Case &c : cases) {
        const double published = fc(c.T, c.seconds, C2_S);
        EXPECT_GT(published, 0.3);
        EXPECT_LT(published, 0.99);
        EXPECT_NEAR(anneal_iso_FC(static_cast<real>(c.T), static_cast<real>(c.seconds / SEC_MA)),
                    published, 2e-5);
    }
}

TEST_F(Anneal, HistoryFormsEqualIsothermalFormsAtConstantTemperature)
{
    for (real T : {323.15f, 353.15f, 373.15f, 393.15f}) {
        SCOPED_TRACE(T);
        T_const = T;
        EXPECT_NEAR(anneal_rc_lin(-10, 0, const_history), anneal_iso_lin(T, 10), 2e-6);
        EXPECT_NEAR(anneal_rc_lin(-3.5f, 0, const_history), anneal_iso_lin(T, 3.5f), 2e-6);
        int status = -99;
        EXPECT_NEAR(anneal_rc_FC(-10, 0, const_history, &status), anneal_iso_FC(T, 10), 2e-6);
        EXPECT_EQ(status, ANNEAL_OK);
    }
}

// Two isothermal stages: the Green equivalent times add up after scaling by
// the rate of each temperature; the FC law carries the annealing reached at
// T_a into the time at T_b that anneals as much (its equivalent time).
TEST_F(Anneal, HistoryFormsFollowTheEquivalentTimePrinciple)
{
    const double green_rate_a = std::exp((P0 + P2 / T_a) / P1);
    const double green_rate_b = std::exp((P0 + P2 / T_b) / P1);
    const double S = 5 * green_rate_a + 5 * green_rate_b;
    const double green_expected = 1 - std::pow(S, P1);
    EXPECT_NEAR(anneal_rc_lin(-10, 0, two_stages), green_expected, 2e-5);

    // Time at T_b that anneals as much as 5 Ma at T_a (same g), then 5 Ma more.
    const double ln_teq = (fc_g(T_a, 5) - C0) / C1 * (std::log(1 / double(T_b)) - C3) + C2_MA;
    const double fc_expected = fc(T_b, std::exp(ln_teq) + 5);
    int status;
    EXPECT_NEAR(anneal_rc_FC(-10, 0, two_stages, &status), fc_expected, 2e-4);
    EXPECT_EQ(status, ANNEAL_OK);
    // Neither forgetting the first stage nor counting it at T_b would do.
    EXPECT_GT(std::fabs(fc_expected - fc(T_b, 5)), 2e-3);
    EXPECT_GT(std::fabs(fc_expected - fc(T_b, 10)), 2e-3);
}

TEST_F(Anneal, NoElapsedTimeAnnealsNothing)
{
    T_const = 400;
    int status = -99;
    EXPECT_EQ(anneal_rc_FC(-3, -3, const_history, &status), 1);
    EXPECT_EQ(status, ANNEAL_OK);
    EXPECT_EQ(anneal_rc_FC(-3, -4, const_history), 1);
    EXPECT_EQ(anneal_rc_lin(-3, -3, const_history), 1);
    EXPECT_EQ(anneal_rc_lin(-3, -4, const_history), 1);
}

TEST_F(Anneal, HistoryFormsReportATemperatureAtOrBelowZeroKelvin)
{
    int status = ANNEAL_OK;
    anneal_rc_FC(-2, 0, frozen, &status);
    EXPECT_EQ(status, ANNEAL_ERR_TEMP);
    status = ANNEAL_OK;
    anneal_rc_lin(-2, 0, frozen, &status);
    EXPECT_EQ(status, ANNEAL_ERR_TEMP);
}

TEST_F(Anneal, LengthConversions)
{
    for (real rmr0 : {0.79f, 0.83f, 0.5f}) {
        SCOPED_TRACE(rmr0);
        anneal_rmr0(rmr0);
        EXPECT_EQ(anneal_rc_mrlr(rmr0), 0);
        EXPECT_EQ(anneal_rc_mrlr(rmr0 - 0.01f), 0);
        EXPECT_EQ(anneal_rc_mrlr(0), 0);
        EXPECT_NEAR(anneal_rc_mrlr(1), 1, 1e-6);
        EXPECT_NEAR(anneal_rc_mrlr(0.9f), mrlr(0.9, rmr0), 2e-6);
    }

    struct Case {
        real rr;
        double dens;
    } cases[] = {
        {0.52f, 0},                       // below 0.527: no track left to count
        {0.527f, 0},                      // the quadratic is slightly negative there: clipped
        {0.6f, 9.205 * 0.36 - 9.157 * 0.6 + 2.269},
        {0.7567f, 1.6 * 0.7567 - 0.6},    // the linear branch starts here
        {0.8f, 0.68},
        {1, 1},
        {0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rr);
        EXPECT_NEAR(anneal_rr2dens(c.rr), c.dens, 2e-6);
        EXPECT_NEAR(anneal_rr2dens(c.rr), rr2dens(c.rr), 2e-6);
    }
    // The two branches nearly meet at 0.7567.
    EXPECT_NEAR(anneal_rr2dens(std::nextafter(0.7567f, 0.0f)), anneal_rr2dens(0.7567f), 1.5e-4);
}

TEST_F(Anneal, TraceLineFormat)
{
    const real q[1] = {0.25f}, qp[1] = {2};
    testing::internal::CaptureStdout();
    anneal_fpr_FC(1, 1, 0.5f, q, qp);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Runge Kutta : t= 1.00000e+00   dt= 5.00000e-01   g= 0.2500   dg/dt=    2.0000\n");
}

// ---- anneal_span --------------------------------------------------------

TEST_F(Anneal, SpanOfOnePointFillsOnlyThatPoint)
{
    for (int mode = 0; mode <= 4; mode++) {
        SCOPED_TRACE(mode);
        real tm[2] = {-7, -7}, fr[2] = {-7, -7};
        EXPECT_EQ(anneal_span(-50, 0, tm, fr, 1, mode, 1, 10, cooling), ANNEAL_OK);
        EXPECT_EQ(tm[0], -50);
        EXPECT_EQ(fr[0], 1);
        EXPECT_EQ(tm[1], -7);
        EXPECT_EQ(fr[1], -7);
    }
}

TEST_F(Anneal, SpanGridAndModelWithoutAnnealing)
{
    const int n = 21;
    std::vector<real> tm(n), fr(n);
    ASSERT_EQ(anneal_span(-100, 0, tm.data(), fr.data(), n, ANNEAL_NONE, 0, 0, cooling), ANNEAL_OK);
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(tm[i], -100 + 5.0 * i, 1e-4);
        EXPECT_EQ(fr[i], 1);
    }
    // An unknown model anneals everything after the first point.
    ASSERT_EQ(anneal_span(-100, 0, tm.data(), fr.data(), n, 9, 0, 0, cooling), ANNEAL_OK);
    EXPECT_EQ(fr[0], 1);
    EXPECT_EQ(fr[n - 1], 0);
}

TEST_F(Anneal, SpanWithoutDurationAnnealsNothing)
{
    for (int mode = 0; mode <= 4; mode++) {
        std::vector<real> tm(5), fr(5);
        ASSERT_EQ(anneal_span(-20, -20, tm.data(), fr.data(), 5, mode, 0, 10, cooling), ANNEAL_OK);
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(tm[i], -20);
            EXPECT_EQ(fr[i], 1);
        }
    }
}

TEST_F(Anneal, ColdHistoryKeepsAlmostAllDamageAndLosesItSlowly)
{
    T_const = 293.15f;
    const int n = 101;
    std::vector<real> tm(n), fr(n);
    ASSERT_EQ(anneal_span(-100, 0, tm.data(), fr.data(), n, ANNEAL_GREEN, 0, 0, const_history),
              ANNEAL_OK);
    for (int i = 1; i < n; i++) {
        EXPECT_GT(fr[i], 0.98);
        EXPECT_LT(fr[i], 1);
        if (i > 1) {
            EXPECT_LE(fr[i], fr[i - 1]);
        }
    }
    EXPECT_LT(fr[n - 1], fr[1] - 0.005);
}

// At constant temperature every grid point is the mean of the isothermal law
// over the i intervals: the newest by the 16-point rule, the older ones at
// their midpoints, all observed at t_i.
TEST_F(Anneal, SpanAveragesTheIntervalsOfAConstantHistory)
{
    const double T = 363.15;
    T_const = static_cast<real>(T);
    anneal_rmr0(0.83f);
    const int n = 6;
    const double tstp = 2;
    auto green_len = [&](double age) { return green(T, age); };
    auto green_dens = [&](double age) { return rr2dens(green(T, age)); };
    auto fc_dens = [&](double age) { return rr2dens(mrlr(fc(T, age), 0.83)); };

    struct Case {
        int mode;
        std::function<double(double)> law;
    } cases[] = {{ANNEAL_GREEN, green_len}, {ANNEAL_GREEN_DENS, green_dens}, {ANNEAL_FC, fc_dens}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<real> tm(n), fr(n);
        ASSERT_EQ(anneal_span(-10, 0, tm.data(), fr.data(), n, c.mode, 0, 0, const_history),
                  ANNEAL_OK);
        for (int i = 1; i < n; i++) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(fr[i], grid_mean(c.law, tstp, i), 2e-5);
            EXPECT_LT(fr[i], 0.95);   // the annealing is not negligible
        }
    }
    // The older intervals of the FC model are annealed up to t_i, not only
    // up to half an interval before it.
    std::vector<real> tm(n), fr(n);
    anneal_span(-10, 0, tm.data(), fr.data(), n, ANNEAL_FC, 0, 0, const_history);
    EXPECT_GT(std::fabs(fr[n - 1] - grid_mean(fc_dens, tstp, n - 1, tstp / 2)), 1e-3);
}

// With the temperature constant, the rate equations have closed-form
// solutions: y0 = 1 - exp(-VD t), y1 = VD/(VD + R) (1 - exp(-(VD + R) t)).
TEST_F(Anneal, DamageModelMatchesTheClosedFormAtConstantTemperature)
{
    const double T = 362;
    T_const = static_cast<real>(T);
    struct Case {
        real ThU, eU;
    } cases[] = {{0, 100}, {1, 100}, {1e30f, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ThU);
        const DamageRates d = damage_rates(T, c.ThU, c.eU);
        const int n = 6;
        std::vector<real> tm(n), fr(n);
        ASSERT_EQ(anneal_span(-5, 0, tm.data(), fr.data(), n, ANNEAL_VD, c.ThU, c.eU, const_history),
                  ANNEAL_OK);
        for (int i = 1; i < n; i++) {
            SCOPED_TRACE(i);
            const double t = i;  // one interval = 1 Ma
            const double y0 = -std::expm1(-d.VD * t);
            const double y1 = d.VD / (d.VD + d.R) * -std::expm1(-(d.VD + d.R) * t);
            EXPECT_NEAR(fr[i], y1 / y0, 1e-4 * (y1 / y0));
        }
        // The first value: the ratio after one interval from zero damage.
        EXPECT_LT(fr[1], 0.9);
        EXPECT_GT(fr[1], 0.3);
    }
}

// Along a cooling history the same equations, integrated here with many small
// fixed Runge-Kutta steps in double precision.
TEST_F(Anneal, DamageModelFollowsACoolingHistory)
{
    auto T_of = [](double t) { return 383.15 - 0.2 * (t + 100); };   // 110 -> 90 C
    auto hot_cooling = [](real t, real *drv) -> real {
        *drv = -0.2f;
        return static_cast<real>(383.15 - 0.2 * (t + 100));
    };
    const real ThU = 0.5f, eU = 40;
    const int n = 11;
    std::vector<real> tm(n), fr(n);
    ASSERT_EQ(anneal_span(-100, 0, tm.data(), fr.data(), n, ANNEAL_VD, ThU, eU, hot_cooling), ANNEAL_OK);

    auto deriv = [&](double t, const double y[2], double dy[2]) {
        const DamageRates d = damage_rates(T_of(t), ThU, eU);
        dy[0] = d.VD * (1 - y[0]);
        dy[1] = d.VD * (1 - y[1]) - y[1] * d.R;
    };
    double y[2] = {0, 0};
    const int steps_per_interval = 20000;
    const double h = 10.0 / steps_per_interval;
    double t = -100;
    for (int i = 1; i < n; i++) {
        for (int s = 0; s < steps_per_interval; s++) {
            double k1[2], k2[2], k3[2], k4[2], tmp[2];
            deriv(t, y, k1);
            for (int j = 0; j < 2; j++) tmp[j] = y[j] + h / 2 * k1[j];
            deriv(t + h / 2, tmp, k2);
            for (int j = 0; j < 2; j++) tmp[j] = y[j] + h / 2 * k2[j];
            deriv(t + h / 2, tmp, k3);
            for (int j = 0; j < 2; j++) tmp[j] = y[j] + h * k3[j];
            deriv(t + h, tmp, k4);
            for (int j = 0; j < 2; j++) y[j] += h / 6 * (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]);
            t += h;
        }
        SCOPED_TRACE(i);
        EXPECT_NEAR(fr[i], y[1] / y[0], 2e-4 * (y[1] / y[0]));
    }
    // Cooling: recovery slows, the remaining fraction rises.
    EXPECT_GT(fr[n - 1], fr[1]);
}

TEST_F(Anneal, SpanReportsWhatItCannotCompute)
{
    std::vector<real> tm(4), fr(4);
    // No uranium, no thorium: no damage to speak of.
    EXPECT_EQ(anneal_span(-10, 0, tm.data(), fr.data(), 4, ANNEAL_VD, 0, 0, cooling), ANNEAL_ERR_EU);
    for (int mode : {ANNEAL_GREEN, ANNEAL_GREEN_DENS, ANNEAL_VD, ANNEAL_FC}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(anneal_span(-10, 0, tm.data(), fr.data(), 4, mode, 0, 10, frozen), ANNEAL_ERR_TEMP);
    }
    for (int code : std::initializer_list<int>{ANNEAL_ERR_ALLOC, ANNEAL_ERR_TEMP, ANNEAL_ERR_RANGE, ANNEAL_ERR_EU, ANNEAL_ERR_FAN, -2})
        EXPECT_GT(std::string(anneal_strerror(code)).size(), 10u);
}

// Far too hot for the explicit integration of the damage equations: the
// recovery rate is about 1e7 per Ma and trial steps overflow single
// precision. The run stops with a failure instead of printing NaN.
TEST_F(Anneal, DamageModelGivesUpOnAFarTooHotHistory)
{
    T_const = 485;
    std::vector<real> tm(3), fr(3, -7);
    const int rc = anneal_span(-1, 0, tm.data(), fr.data(), 3, ANNEAL_VD, 0, 100, const_history);
    EXPECT_NE(rc, ANNEAL_OK);
    EXPECT_EQ(fr[2], -7);   // no value is made up
}

// The FC law's lines of equal annealing meet where ln T = 7.91715, at
// T_fan = exp(7.91715) = 2743.94 K. Just below it every track anneals away
// within a year; from it on the law has no value, and every route to it
// says so instead of returning NaN (or r = 1, tracks that no longer anneal).
TEST_F(Anneal, FanningLawEndsWhereItsLinesMeet)
{
    const double t_fan = std::exp(7.91715);
    EXPECT_TRUE(anneal_fc_defined(static_cast<real>(t_fan - 0.01)));
    EXPECT_FALSE(anneal_fc_defined(static_cast<real>(t_fan + 0.01)));
    EXPECT_FALSE(anneal_fc_defined(1e5f));
    EXPECT_FALSE(anneal_fc_defined(3e38f));

    // Below T_fan: at 2700 K g = C0 + C1 (ln t + 96.2126)/(7.91715 - ln T)
    // is about 55 for t = 1e-6 Ma, so r = 1/(g^(1/alpha) + 1) is below 1e-30.
    EXPECT_LT(anneal_iso_FC(2700, 1e-6f), 1e-30f);
    int status = -99;
    T_const = 2700;
    EXPECT_LT(anneal_rc_FC(-1, 0, const_history, &status), 1e-30f);
    EXPECT_EQ(status, ANNEAL_OK);

    // At and above T_fan, from the start or crossed on the way.
    for (real T : {2744.0f, 3273.15f, 1e5f, 3e38f}) {
        SCOPED_TRACE(T);
        T_const = T;
        status = -99;
        anneal_rc_FC(-10, 0, const_history, &status);
        EXPECT_EQ(status, ANNEAL_ERR_FAN);
    }
    T_a = 2000;
    T_b = 3000;
    status = -99;
    anneal_rc_FC(-10, 0, two_stages, &status);
    EXPECT_EQ(status, ANNEAL_ERR_FAN);
    std::vector<real> tm(4), fr(4, -7);
    EXPECT_EQ(anneal_span(-10, 0, tm.data(), fr.data(), 4, ANNEAL_FC, 0, 0, two_stages), ANNEAL_ERR_FAN);
    EXPECT_EQ(fr[3], -7);   // no value is made up
    // The Green law has no such point: the same history anneals everything.
    EXPECT_EQ(anneal_span(-10, 0, tm.data(), fr.data(), 4, ANNEAL_GREEN, 0, 0, two_stages), ANNEAL_OK);
    EXPECT_EQ(fr[3], 0.0f);
}

// Each call sets the state its integrands read: a call on another history or
// with another model in between changes nothing.
TEST_F(Anneal, CallsDoNotLeakStateIntoEachOther)
{
    const int n = 8;
    std::vector<real> tm(n), first(n), again(n);
    for (int mode : {ANNEAL_GREEN_DENS, ANNEAL_FC, ANNEAL_VD}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(anneal_span(-100, 0, tm.data(), first.data(), n, mode, 1, 50, cooling), ANNEAL_OK);
        T_const = 420;
        anneal_rc_FC(-3, 0, const_history);
        anneal_rc_lin(-3, 0, const_history);
        anneal_span(-10, 0, tm.data(), again.data(), n, ANNEAL_VD, 0.2f, 500, const_history);
        anneal_span(-10, 0, tm.data(), again.data(), n, ANNEAL_GREEN, 0, 0, const_history);
        ASSERT_EQ(anneal_span(-100, 0, tm.data(), again.data(), n, mode, 1, 50, cooling), ANNEAL_OK);
        EXPECT_EQ(first, again);
    }
}

}  // namespace
