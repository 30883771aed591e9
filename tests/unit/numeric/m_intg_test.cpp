// Romberg, Gauss-Legendre and Runge-Kutta integration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numeric/m_intg.h"

namespace {

const double kPi = 3.14159265358979323846;

// Integrand x^k, the power passed through the data pointer.
real power(real x, void *data)
{
    return std::pow(x, *static_cast<int *>(data));
}

// Sum of x^k for k = 0..degree.
real polynomial(real x, void *data)
{
    const int degree = *static_cast<int *>(data);
    double s = 0;
    for (int k = 0; k <= degree; k++)
        s += std::pow(double(x), k);
    return real(s);
}

double polynomial_integral(int degree, double a, double b)
{
    double s = 0;
    for (int k = 0; k <= degree; k++)
        s += (std::pow(b, k + 1) - std::pow(a, k + 1)) / (k + 1);
    return s;
}

// Records every abscissa it is called with.
real record(real x, void *data)
{
    static_cast<std::vector<real> *>(data)->push_back(x);
    return std::exp(x);
}

double factorial(int n)
{
    return n <= 1 ? 1 : n * factorial(n - 1);
}

}  // namespace

TEST(IntgGl, IntegratesPolynomialsOfDegree4mMinus1)
{
    // The 2N-point rule is exact for degree 2*2N - 1 = 4*mgauss - 1, on any
    // number of sub-intervals, including reversed limits.
    for (int mgauss : {1, 2, 4, 8}) {
        for (int n : {1, 3}) {
            for (auto [a, b] : {std::pair{-0.5, 1.25}, std::pair{1.0, -0.75}}) {
                SCOPED_TRACE(testing::Message() << "mgauss=" << mgauss << " n=" << n
                                                << " [" << a << "," << b << "]");
                int degree = 4 * mgauss - 1;
                const double want = polynomial_integral(degree, a, b);
                const real got = intg_gl(mgauss, real(a), real(b), n, polynomial, &degree);
                EXPECT_NEAR(got, want, 2e-6 * std::fabs(want));
            }
        }
    }
}

TEST(IntgGl, ErrorOfTheFirstInexactDegree)
{
    // For x^(2N) on [0, 1] split in n parts the N-point rule falls short of
    // 1/(2N+1) by (N!)^4 / ((2N+1) ((2N)!)^2) / n^(2N): this tells the 2- and
    // 4-point rules from any higher one.
    for (int mgauss : {1, 2}) {
        for (int n : {1, 2}) {
            const int npt = 2 * mgauss;
            int k = 2 * npt;
            const double err = std::pow(factorial(npt), 4) /
                               ((2 * npt + 1) * std::pow(factorial(2 * npt), 2)) /
                               std::pow(n, 2 * npt);
            const double want = 1.0 / (k + 1) - err;
            EXPECT_NEAR(intg_gl(mgauss, 0, 1, n, power, &k), want, 1e-6)
                << "mgauss=" << mgauss << " n=" << n;
        }
    }
}

TEST(IntgGl, NodeOrderAndRuleSelection)
{
    // Nodes outer, sub-intervals inner, centres reached by repeated addition.
    std::vector<real> xs;
    intg_gl(1, 0, 2, 2, record, &xs);
    const real dd = real(0.577350269189626) * 0.5f;
    EXPECT_EQ(xs, (std::vector<real>{0.5f - dd, 0.5f + dd, 1.5f - dd, 1.5f + dd}));

    // Any mgauss other than 1, 2 or 4 is the 16-point rule: same abscissae,
    // same result, 2*8*n evaluations.
    std::vector<real> ref;
    const real want = intg_gl(8, 0.1f, 0.9f, 3, record, &ref);
    EXPECT_EQ(ref.size(), 48u);
    for (int mgauss : {3, 0, -1, 16}) {
        std::vector<real> got;
        EXPECT_EQ(intg_gl(mgauss, 0.1f, 0.9f, 3, record, &got), want) << mgauss;
        EXPECT_EQ(got, ref) << mgauss;
    }
    for (int mgauss : {1, 2, 4}) {
        std::vector<real> got;
        intg_gl(mgauss, 0.1f, 0.9f, 3, record, &got);
        EXPECT_EQ(got.size(), size_t(2 * mgauss * 3));
    }
}

TEST(IntgRmbgTab, SingleTrapezoid)
{
    const real tab[] = {1, 3};
    EXPECT_EQ(intg_rmbg_tab(2, 0, tab), 4);
}

TEST(IntgRmbgTab, PolynomialsOnSamples)
{
    // After n halvings the extrapolated value is exact up to degree 2n+1;
    // the first inexact degree gives Simpson's (n=1) or Boole's (n=2) rule,
    // both computed by hand.
    for (int n : {1, 2, 3}) {
        const int m = 1 << n;
        for (int k = 0; k <= 2 * n + 2; k++) {
            std::vector<real> tab(m + 1);
            for (int i = 0; i <= m; i++)
                tab[i] = std::pow(real(i) / m, k);
            double want = 1.0 / (k + 1);
            if (k == 2 * n + 2 && n == 1)
                want = (0 + 4 * std::pow(0.5, 4) + 1) / 6;  // 5/24
            else if (k == 2 * n + 2 && n == 2)
                want = (32 * std::pow(0.25, 6) + 12 * std::pow(0.5, 6) +
                        32 * std::pow(0.75, 6) + 7) / 90;
            else if (k == 2 * n + 2)
                continue;
            EXPECT_NEAR(intg_rmbg_tab(1, n, tab.data()), want, 1e-6) << "n=" << n << " k=" << k;
        }
    }
}

TEST(IntgRmbgTab, SphereProfileOf129Nodes)
{
    // The diffusion tools integrate r*C(r) over the radius a with 129 nodes;
    // for r sin(pi r/a) the integral is a^2/pi. A sentinel after the table
    // shows that nothing beyond tab[128] is read.
    const real a = 80;
    std::vector<real> tab(130, std::numeric_limits<real>::quiet_NaN());
    for (int i = 0; i <= 128; i++) {
        const real r = a * i / 128;
        tab[i] = r * std::sin(real(kPi) * r / a);
    }
    EXPECT_NEAR(intg_rmbg_tab(a, 7, tab.data()), a * a / kPi, 2e-6 * a * a / kPi);
}

TEST(IntgRmbg, ConvergesToClosedForms)
{
    struct Case {
        const char *name;
        intg_fn fn;
        real xa, xb;
        double want;
    };
    const Case cases[] = {
        {"exp", [](real x, void *) { return std::exp(x); }, 0, 1, std::exp(1.0) - 1},
        {"exp reversed", [](real x, void *) { return std::exp(x); }, 1, 0, 1 - std::exp(1.0)},
        {"arctan", [](real x, void *) { return 1 / (1 + x * x); }, 0, 1, kPi / 4},
        {"sin", [](real x, void *) { return std::sin(x); }, 0, real(kPi), 2},
    };
    for (const Case &k : cases)
        EXPECT_NEAR(intg_rmbg(k.xa, k.xb, 1e-6f, k.fn, nullptr), k.want, 5e-6 * std::fabs(k.want))
            << k.name;
}

TEST(IntgRmbg, CubicIsExactAfterTwoLevels)
{
    // Level 1 (Simpson) is already exact for x^3 but differs from the first
    // trapezoid 0.5; level 2 agrees with it, so 2 + 1 + 2 samples are taken.
    struct Count {
        int calls = 0;
    } count;
    const real got = intg_rmbg(0, 1, 1e-6f,
                               [](real x, void *d) {
                                   static_cast<Count *>(d)->calls++;
                                   return x * x * x;
                               },
                               &count);
    EXPECT_EQ(got, 0.25f);
    EXPECT_EQ(count.calls, 5);
}

TEST(IntgRmbg, ZeroIntegralStops)
{
    // Relative change 0/0 is undefined: the refinement ends at once.
    EXPECT_EQ(intg_rmbg(-1, 1, 1e-6f, [](real x, void *) { return x; }, nullptr), 0);
}

namespace {

struct Calls {
    int count = 0;
    int fail_at = 0;  // call number that returns 5 (0: never)
};
Calls calls;

// Harmonic oscillator x' = v, v' = -x.
int oscillator(int n, real, const real *q, real *qp)
{
    EXPECT_EQ(n, 2);
    if (++calls.count == calls.fail_at)
        return 5;
    qp[0] = q[1];
    qp[1] = -q[0];
    return 0;
}

int cubic_in_time(int, real t, const real *, real *qp)
{
    qp[0] = t * t * t;
    return 0;
}

}  // namespace

TEST(IntgRk4S, OneStep)
{
    // A linear system is advanced by the Taylor polynomial of degree 4:
    // from (1, 0), x gains -h^2/2 + h^4/24 and v gains -h + h^3/6.
    const real h = 0.1f;
    const real q[] = {1, 0};
    std::vector<real> qw(10);
    calls = {};
    ASSERT_EQ(intg_rk4_s(oscillator, 2, 0, h, q, qw.data()), 0);
    EXPECT_EQ(calls.count, 4);
    EXPECT_EQ(qw[0], 0);   // derivatives at the start
    EXPECT_EQ(qw[1], -1);
    EXPECT_NEAR(qw[2], -h * h / 2 + std::pow(h, 4) / 24, 1e-8);
    EXPECT_NEAR(qw[3], -h + std::pow(h, 3) / 6, 1e-8);
    EXPECT_EQ(q[0], 1);

    // Derivatives already in place (n < 0): three calls, same increment.
    std::vector<real> qw2(10);
    qw2[0] = 0;
    qw2[1] = -1;
    calls = {};
    ASSERT_EQ(intg_rk4_s(oscillator, -2, 0, h, q, qw2.data()), 0);
    EXPECT_EQ(calls.count, 3);
    EXPECT_EQ(qw2[2], qw[2]);
    EXPECT_EQ(qw2[3], qw[3]);

    // Stage times 0, dt/2, dt/2, dt: exact for a cubic in t (Simpson).
    real qc = 0;
    std::vector<real> w(5);
    ASSERT_EQ(intg_rk4_s(cubic_in_time, 1, 1, 0.5f, &qc, w.data()), 0);
    EXPECT_FLOAT_EQ(w[1], (std::pow(1.5, 4) - 1) / 4);
}

TEST(IntgRk4S, DerivativeFailureIsReturnedAtOnce)
{
    const real q[] = {1, 0};
    std::vector<real> qw(10);
    for (int fail_at : {1, 3}) {
        calls = {};
        calls.fail_at = fail_at;
        EXPECT_EQ(intg_rk4_s(oscillator, 2, 0, 0.1f, q, qw.data()), 5);
        EXPECT_EQ(calls.count, fail_at);
    }
}

namespace {

struct Trace {
    real t, dt, q0;
};
std::vector<Trace> trace;

void record_trace(int, real t, real dt, const real *q, const real *)
{
    trace.push_back({t, dt, q[0]});
}

// q_i' = -k_i q_i with k = 1, 1/2.
int decay(int n, real t, const real *q, real *qp)
{
    ++calls.count;
    if (calls.fail_at && t > 1)
        return 5;
    for (int i = 0; i < n; i++)
        qp[i] = -q[i] / (i + 1);
    return 0;
}

int still(int, real, const real *, real *qp)
{
    ++calls.count;
    qp[0] = 0;
    return 0;
}

int quartic_in_time(int, real t, const real *, real *qp)
{
    qp[0] = t * t * t * t;
    return 0;
}

}  // namespace

TEST(IntgRk4Auto, DecayForwardAndBackward)
{
    struct Case {
        real t0, tf;
    };
    for (Case k : {Case{0, 5}, Case{0, -3}, Case{2, 2.5f}}) {
        SCOPED_TRACE(testing::Message() << k.t0 << " -> " << k.tf);
        real q[] = {1, 1};
        calls = {};
        trace.clear();
        ASSERT_EQ(intg_rk4_auto(decay, 2, k.t0, k.tf, 0.5f, q, 1e-6f, -1e-6f, record_trace), 0);
        const double span = k.tf - k.t0;
        EXPECT_NEAR(q[0], std::exp(-span), 1e-5 * std::exp(-span));
        EXPECT_NEAR(q[1], std::exp(-span / 2), 1e-5 * std::exp(-span / 2));
        // Two trace calls per accepted step, every half-step in the direction
        // of integration and at most dtmax, the last step ending on tf.
        ASSERT_FALSE(trace.empty());
        for (const Trace &s : trace) {
            EXPECT_GT(s.dt * span, 0);
            EXPECT_LE(std::fabs(s.dt), 0.5f);
            EXPECT_LE(std::fabs(s.t - k.t0), std::fabs(span));
        }
        EXPECT_NEAR(trace.back().t + trace.back().dt, k.tf, 1e-5);
        const double q_mid = std::exp(-(trace.back().t - k.t0));
        EXPECT_NEAR(trace.back().q0, q_mid, 1e-5 * q_mid);
    }
}

TEST(IntgRk4Auto, ConstantStateDoublesUpToDtmax)
{
    // errm = 0 on every step: all accepted, the half-step stays at |dtmax|
    // (the sign of dtmax is ignored): 5 steps of 2 from 0 to 10, each one a
    // big step and two half steps = 4 + 3 + 4 derivative calls.
    real q = 7;
    calls = {};
    trace.clear();
    ASSERT_EQ(intg_rk4_auto(still, 1, 0, 10, -1, &q, 1e-6f, 1e-6f, record_trace), 0);
    EXPECT_EQ(q, 7);
    EXPECT_EQ(calls.count, 5 * 11);
    ASSERT_EQ(trace.size(), 10u);
    for (size_t i = 0; i < trace.size(); i++) {
        EXPECT_EQ(trace[i].t, real(i));
        EXPECT_EQ(trace[i].dt, 1);
    }
    // No interval at all: one empty step.
    calls = {};
    EXPECT_EQ(intg_rk4_auto(decay, 1, 1, 1, 0.5f, &q, 1e-6f, 1e-6f, nullptr), 0);
    EXPECT_EQ(q, 7);
}

TEST(IntgRk4Auto, StepControl)
{
    // For q' = t^4 each step-doubling estimate is Simpson's rule, whose
    // error is H^5/120: delta = ((2h)^5 - 2 h^5)/120/15 = h^5/60 and the
    // corrected increment is exact. With eps1 = 0 and eps2 = 1/192 over an
    // interval of 10 the error ratio is h^4/(12 eps2) = 16 h^4:
    //   h = 1 is rejected (errm 16) and shrinks to 0.9/16^0.25 = 0.45,
    //   accepted with errm = 16*0.45^4 = 0.9^4, after which the half-step
    //   becomes 0.45 * 0.9/(0.9^4)^0.2 = 0.45 * 0.9^0.2.
    real q = 0;
    trace.clear();
    ASSERT_EQ(intg_rk4_auto(quartic_in_time, 1, 0, 10, 1, &q, 0, 1.0f / 192, record_trace), 0);
    ASSERT_GE(trace.size(), 3u);
    EXPECT_FLOAT_EQ(trace[0].t, 0);
    EXPECT_FLOAT_EQ(trace[0].dt, 0.45f);
    EXPECT_FLOAT_EQ(trace[1].t, 0.45f);
    EXPECT_FLOAT_EQ(trace[2].t, 0.9f);
    EXPECT_NEAR(trace[2].dt, 0.45 * std::pow(0.9, 0.2), 1e-5);
    EXPECT_NEAR(q, 1e5 / 5, 1e-5 * 1e5 / 5);
}

// dq/dt = exp(1e3 q): infinite at once, and inf - inf in the step doubling.
static int overflowing(int, real, const real *q, real *qp)
{
    qp[0] = std::exp(real(1000) * q[0]);
    return 0;
}

TEST(IntgRk4Auto, FailuresAndUnreachableTolerance)
{
    // A derivative routine returning 5 stops the run; q holds the state of
    // the last accepted step.
    real q[] = {1, 1};
    calls = {};
    calls.fail_at = 1;
    trace.clear();
    EXPECT_EQ(intg_rk4_auto(decay, 2, 0, 3, 0.25f, q, 1e-6f, -1e-6f, record_trace), 5);
    ASSERT_FALSE(trace.empty());
    const real t_end = trace.back().t + trace.back().dt;
    EXPECT_LE(t_end, 1.0f);
    EXPECT_NEAR(q[0], std::exp(-t_end), 1e-5);
    EXPECT_NEAR(q[1], std::exp(-t_end / 2), 1e-5);

    // Failure at the very first call: q untouched.
    real q2[] = {1, 1};
    calls = {};
    calls.fail_at = 1;
    EXPECT_EQ(intg_rk4_auto(decay, 2, 2, 3, 0.25f, q2, 1e-6f, -1e-6f, nullptr), 5);
    EXPECT_EQ(q2[0], 1);

    // A zero tolerance can never be met: the step would shrink to nothing.
    // The driver gives up instead of looping forever.
    real q3 = 0;
    EXPECT_EQ(intg_rk4_auto(quartic_in_time, 1, 0, 10, 1, &q3, 0, 0, nullptr), -2);
    // A derivative that overflows (exp of a huge argument) must not be
    // accepted as a step: the NaN error estimate fails every comparison.
    real q4 = 1;
    EXPECT_EQ(intg_rk4_auto(overflowing, 1, 0, 10, 1, &q4, 1e-6f, -1e-6f, nullptr), -2);
    EXPECT_EQ(q4, 1) << "no step was accepted";
    // A negative number of equations has no workspace.
    EXPECT_EQ(intg_rk4_auto(decay, -1, 0, 1, 1, &q3, 1e-6f, 1e-6f, nullptr), -1);
}
