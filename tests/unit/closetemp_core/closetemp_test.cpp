// Closure temperature routine and option reading of closetemp.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "closetemp.h"

namespace {

const double kR = 8.314;
const double kMa = 3.156e13;

// Root of f on [lo, hi] by bisection (f(lo) and f(hi) of opposite signs).
double bisect(const std::function<double(double)> &f, double lo, double hi)
{
    const bool rising = f(hi) > 0;
    for (int i = 0; i < 200; i++) {
        const double mid = (lo + hi) / 2;
        if ((f(mid) > 0) == rising)
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) / 2;
}

// Dodson's closure temperature (kelvin) for a constant-parameter Arrhenius
// law: Ea/(R T) = ln(A tau D0/a^2), tau = R T^2 / (Ea |rate|).
double dodson(double D0, double Ea, double a, double rate, double lnA)
{
    const double e = Ea / kR;
    auto f = [&](double T) {
        return e / T - (lnA + std::log(D0 * kMa / (a * a)) + std::log(T * T / (e * std::fabs(rate))));
    };
    return bisect(f, 150, 3000);
}

// Closure temperature (kelvin) with trapping, from the diffusivity law
// itself: ln D(T) = ln D0 - Ea/RT - ln(1 + fd (exp(DE/RT) - 1)); its local
// Arrhenius slope gives the apparent activation energy and the apparent D0
// that enter Dodson's equation at T.
double trapped(double D0, double Ea, double fd, double DE, double a, double rate, double lnA)
{
    auto lnD = [&](double inv_T) {
        return std::log(D0) - Ea / kR * inv_T - std::log(1 + fd * (std::exp(DE / kR * inv_T) - 1));
    };
    auto f = [&](double T) {
        const double u = 1 / T, du = 1e-6 * u;
        const double e_app = -(lnD(u + du) - lnD(u - du)) / (2 * du);  // kelvin
        const double ln_d0_app = lnD(u) + e_app * u;
        return e_app / T -
               (lnA + ln_d0_app + std::log(kMa / (a * a)) + std::log(T * T / (e_app * std::fabs(rate))));
    };
    return bisect(f, 150, 3000);
}

double celsius(real D0, real Ea, real fd, real DE, real a, real rate, real lnA)
{
    real tc = -999;
    EXPECT_TRUE(Tc_p(D0, Ea, fd, DE, a, rate, lnA, &tc));
    return tc;
}

const real kD0 = 0.0031623f;  // Durango apatite, 10^1.5 cm^2/s
const real kEa = 137940;      // J/mol

}  // namespace

TEST(TcP, MatchesDodsonWithoutTrapping)
{
    struct Case {
        real D0, Ea, a, rate;
    };
    const Case cases[] = {
        {kD0, kEa, 100e-6f, 10},   // Farley (2000): near 76 C
        {kD0, kEa, 60e-6f, 10},    // near 69 C
        {kD0, kEa, 60e-6f, 0.1f},  // slow cooling
        {1e-5f, 168000, 50e-6f, 100},
        {5e-4f, 180000, 1e-3f, 1},
    };
    for (const Case &k : cases) {
        for (real lnA : {LNA_SPHERE, LNA_SHEET}) {
            SCOPED_TRACE(testing::Message() << "a=" << k.a << " rate=" << k.rate << " lnA=" << lnA);
            const double want = dodson(k.D0, k.Ea, k.a, k.rate, lnA) - 273.15;
            EXPECT_NEAR(celsius(k.D0, k.Ea, 0, 0, k.a, k.rate, lnA), want, 0.02);
        }
    }
    // The published figures themselves, to the degree.
    EXPECT_NEAR(celsius(kD0, kEa, 0, 0, 100e-6f, 10, LNA_SPHERE), 76, 1);
    EXPECT_NEAR(celsius(kD0, kEa, 0, 0, 60e-6f, 10, LNA_SPHERE), 69, 1);
}

TEST(TcP, ShapeRateSignAndIgnoredTrapEnergy)
{
    const double sphere = celsius(kD0, kEa, 0, 0, 80e-6f, 5, LNA_SPHERE);
    // A sphere has the larger ln A, so it closes below a sheet of the same
    // half thickness.
    EXPECT_LT(sphere, celsius(kD0, kEa, 0, 0, 80e-6f, 5, LNA_SHEET) - 5);
    // Only the magnitude of the cooling rate counts.
    EXPECT_EQ(celsius(kD0, kEa, 0, 0, 80e-6f, -5, LNA_SPHERE), sphere);
    // Without traps the trap energy plays no part.
    EXPECT_EQ(celsius(kD0, kEa, 0, 50000, 80e-6f, 5, LNA_SPHERE), sphere);
}

TEST(TcP, TrappingRaisesTheClosureTemperature)
{
    // fd DE pairs from weak to saturated traps; the last ones have
    // DE/(R Tc) >= 20 at the solution, where D = (D0/fd) exp(-(Ea+DE)/RT).
    struct Case {
        real fd, DE;
        bool saturated;
    };
    const Case cases[] = {
        {0.01f, 20000, false}, {0.01f, 60000, false}, {0.5f, 40000, false},
        {0.01f, 100000, true}, {1, 120000, true},
    };
    const real a = 60e-6f, rate = 10;
    const double bare = celsius(kD0, kEa, 0, 0, a, rate, LNA_SPHERE);
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "fd=" << k.fd << " DE=" << k.DE);
        const double got = celsius(kD0, kEa, k.fd, k.DE, a, rate, LNA_SPHERE);
        EXPECT_GT(got, bare + 1);
        const double want = trapped(kD0, kEa, k.fd, k.DE, a, rate, LNA_SPHERE);
        EXPECT_NEAR(got, want - 273.15, 0.05);
        EXPECT_EQ(k.DE / kR / want >= 20, k.saturated);
        if (k.saturated) {
            const double limit = dodson(kD0 / k.fd, kEa + k.DE, a, rate, LNA_SPHERE);
            EXPECT_NEAR(got, limit - 273.15, 0.05);
        }
    }
}

TEST(TcP, DivergentIterationIsReported)
{
    // A very retentive grain: the equation has a root near 8000 K, but the
    // fixed-point iteration oscillates away from it.
    real tc = 12345;
    EXPECT_FALSE(Tc_p(5e-19f, 1e5f, 0, 0, 1, 1, LNA_SPHERE, &tc));
    EXPECT_EQ(tc, 12345);
}

namespace {

struct Parsed {
    ct_parse_result result;
    ct_settings set;
    std::string bad;
};

Parsed parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "closetemp");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    Parsed p;
    p.result = ct_parse_options(int(argv.size()), argv.data(), &p.set, &p.bad);
    return p;
}

}  // namespace

TEST(CtParseOptions, ValuesAndShapes)
{
    Parsed p = parse({"-sheet", "-D0", "1e-3", "-Ea", "1.5e5", "-r", "2e-5", "-s", "-4", "-k",
                      "0.25", "-DE", "3e4"});
    ASSERT_EQ(p.result, CT_RUN);
    EXPECT_EQ(p.set.lnA, LNA_SHEET);
    EXPECT_EQ(p.set.D0, 1e-3f);
    EXPECT_EQ(p.set.Ea, 1.5e5f);
    EXPECT_EQ(p.set.radius, 2e-5f);
    EXPECT_EQ(p.set.rate, -4);
    EXPECT_EQ(p.set.fd, 0.25f);
    EXPECT_EQ(p.set.DE, 3e4f);
    EXPECT_TRUE(ct_operands_present(p.set));

    p = parse({"-D", "1", "-E", "2", "-R", "3", "-p", "4"});
    EXPECT_EQ(p.set.lnA, LNA_SPHERE);  // the default
    EXPECT_EQ(p.set.D0 + p.set.Ea + p.set.radius + p.set.rate, 10);

    // Only four characters of the shape switches are compared; the last
    // switch wins.
    struct Shape {
        const char *arg;
        real lnA;
    };
    for (Shape s : {Shape{"-sph", LNA_SPHERE}, Shape{"-sphere", LNA_SPHERE}, Shape{"-sphinx", LNA_SPHERE},
                    Shape{"-she", LNA_SHEET}, Shape{"-sheet", LNA_SHEET}, Shape{"-shelf", LNA_SHEET}}) {
        p = parse({"-sheet", "-sph", s.arg});
        EXPECT_EQ(p.result, CT_RUN) << s.arg;
        EXPECT_EQ(p.set.lnA, s.lnA) << s.arg;
    }
}

TEST(CtParseOptions, ErrorsAndSpecialCases)
{
    struct Case {
        std::vector<std::string> args;
        ct_parse_result result;
        std::string bad;
    };
    const Case cases[] = {
        {{"-sp"}, CT_SYNTAX, "-sp"},              // three characters only
        {{"-D", "1", "x"}, CT_SYNTAX, "x"},
        {{"-Dx", "1"}, CT_SYNTAX, "-Dx"},         // options compare whole
        {{"-D", "1", "-h", "-x"}, CT_HELP, ""},   // -h before the error
        {{"-x", "-h"}, CT_SYNTAX, "-x"},
        {{"-D", "abc"}, CT_BAD_VALUE, "-D abc"},
        {{"-k", "0.5x"}, CT_BAD_VALUE, "-k 0.5x"},
        {{"-p", "nan"}, CT_BAD_VALUE, "-p nan"},
        {{"-E", "1e50"}, CT_BAD_VALUE, "-E 1e50"},  // beyond single precision
        {{"-D", ""}, CT_BAD_VALUE, "-D "},
    };
    for (const Case &k : cases) {
        const Parsed p = parse(k.args);
        EXPECT_EQ(p.result, k.result) << k.args[0];
        EXPECT_EQ(p.bad, k.bad) << k.args[0];
    }
    // A value option in last position is ignored.
    Parsed p = parse({"-D", "1", "-p"});
    EXPECT_EQ(p.result, CT_RUN);
    EXPECT_EQ(p.set.rate, 0);
    EXPECT_FALSE(ct_operands_present(p.set));
}

TEST(CtSettings, RequiredOperandsAndTrapFraction)
{
    ct_settings ok;
    ok.D0 = 1;
    ok.Ea = 1;
    ok.radius = 1;
    ok.rate = -1;
    EXPECT_TRUE(ct_operands_present(ok));
    for (real ct_settings::*field : {&ct_settings::D0, &ct_settings::Ea, &ct_settings::radius}) {
        for (real v : {0.0f, -1.0f}) {
            ct_settings s = ok;
            s.*field = v;
            EXPECT_FALSE(ct_operands_present(s));
        }
    }
    ct_settings s = ok;
    s.rate = 0;
    EXPECT_FALSE(ct_operands_present(s));

    for (real fd : {0.0f, 0.5f, 1.0f}) {
        s.fd = fd;
        EXPECT_TRUE(ct_trap_fraction_valid(s)) << fd;
    }
    for (real fd : {-0.01f, 1.01f}) {
        s.fd = fd;
        EXPECT_FALSE(ct_trap_fraction_valid(s)) << fd;
    }
}
