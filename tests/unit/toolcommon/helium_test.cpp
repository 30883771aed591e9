#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/helium.h"

#include "../scratch_file.h"

TEST(HeliumGrid, RombergOrderIsTheBinaryLogarithmOfTheIntervals)
{
    struct { int npts, ip2; } cases[] = {{129, 7}, {9, 3}, {257, 8}, {5, 100}, {100, 100}, {130, 100}};
    for (auto &c : cases)
        EXPECT_EQ(find_ip2(c.npts), c.ip2) << c.npts;
}

TEST(HeliumGrid, GeometryChecks)
{
    struct { real a, rng; bool ok; } cases[] = {
        {100, 20, true}, {100, 0, true}, {100, 99.9f, true}, {1e6f, 10, true},
        {100, 100, false}, {100, 150, false}, {100, -1, false},
        {0, 0, false}, {-50, 10, false}, {2e6f, 10, false}, {NAN, 1, false}, {100, NAN, false},
    };
    for (auto &c : cases)
        EXPECT_EQ(sphere_check(c.a, c.rng).empty(), c.ok) << c.a << " " << c.rng;
    EXPECT_EQ(sphere_check(100, 100), "Parcours des alpha hors limites (il faut 0 <= rng < a)");
    EXPECT_EQ(sphere_check(0, 0), "Rayon de la sphere hors limites (il faut 0 < a <= 1e6)");
}

TEST(HeliumEjection, AnalyticFactorAndRetainedFraction)
{
    // 1 - 0.75*0.2 + 0.0625*0.008 = 0.8505, stored in single precision.
    EXPECT_EQ(ft_analytic(100, 20), 0.8505f);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5.3f", ft_analytic(100, 20));
    EXPECT_STREQ(buf, "0.850");
    EXPECT_EQ(ft_analytic(100, 0), 1.0f);

    Sphere s;
    sphere_init(s, 100, 20);
    EXPECT_EQ(s.deltax, 0.78125f);
    EXPECT_EQ(s.r[128], 100.0f);
    // Deeper than a - rng every alpha stays; at the surface 1/2 - rng/(4a).
    EXPECT_EQ(eject_fraction(s, 50), 1.0f);
    EXPECT_EQ(eject_fraction(s, 80), 1.0f);
    EXPECT_FLOAT_EQ(eject_fraction(s, 90), 5100.0f / 7200.0f);
    EXPECT_FLOAT_EQ(eject_fraction(s, 100), 0.45f);
    EXPECT_FLOAT_EQ(s.f[128], 0.45f);
}

TEST(HeliumEjection, MeanProductionIsTheEjectionFactorTimesTheRate)
{
    // The volume mean of the retained fraction is FT (the closed form above),
    // so the numerical mean production over the grid must come close to S*FT.
    struct { real a, rng, S; } cases[] = {{100, 20, 1}, {60, 18, 2.5f}, {100, 0, 1}, {40, 1, 0.1f}};
    for (auto &c : cases) {
        Sphere s;
        sphere_init(s, c.a, c.rng);
        real mean = sphere_mean_production(s, c.S);
        EXPECT_NEAR(mean / c.S, ft_analytic(c.a, c.rng), 5e-4) << c.a << " " << c.rng;
    }
}

TEST(HeliumStep, WithoutDiffusionHeAccumulatesAtTheProductionRate)
{
    Sphere s;
    sphere_init(s, 100, 20);
    const real S = 2, dt = 0.5f;
    for (int k = 0; k < 10; k++)
        ASSERT_EQ(cn_step(s, dt, S, 0, 0), 0);
    // u_j = 5 Ma * S * r_j * f_j at every inner node, mean 5 * <S>.
    for (int j = 1; j < NPTS - 1; j++)
        EXPECT_FLOAT_EQ(s.cc[j], 5 * S * s.r[j] * s.f[j]) << j;
    EXPECT_EQ(s.cc[0], 0.0f);
    EXPECT_EQ(s.cc[NPTS - 1], 0.0f);
}

TEST(HeliumStep, MeanConcentrationOfKnownProfiles)
{
    // Uniform C: the mean is C. C = 1 - r^2/a^2: the mean is 1 - 3/5.
    Sphere s;
    const real a = 80;
    sphere_init(s, a, 10);
    for (int j = 0; j < NPTS; j++)
        s.cc[j] = 3.5f * s.r[j];
    EXPECT_NEAR(sphere_mean(s), 3.5, 1e-5);
    for (int j = 0; j < NPTS; j++)
        s.cc[j] = s.r[j] * (1 - s.r[j] * s.r[j] / (a * a));
    EXPECT_NEAR(sphere_mean(s), 0.4, 1e-5);
}

TEST(HeliumStep, ReachesTheSteadyStateOfProductionAndDiffusion)
{
    // Steady state of D u'' + r S = 0 with u(0) = u(a) = 0:
    // u = S r (a^2 - r^2) / (6 D), mean concentration S a^2 / (15 D). The
    // profile is a cubic, which the three-point second difference treats
    // exactly, so the discrete steady state is the exact one.
    Sphere s;
    const real a = 100, D = 100, S = 1, dt = 0.1f;
    sphere_init(s, a, 0);
    const real q = D * dt / s.deltax2;
    for (int k = 0; k < 3000; k++)
        ASSERT_EQ(cn_step(s, dt, S, q, q), 0);
    for (int j = 1; j < NPTS - 1; j++) {
        const double r = s.r[j];
        EXPECT_NEAR(s.cc[j], S * r * (a * a - r * r) / (6 * D), 1e-4 * (S * a * a * a / D)) << j;
    }
    EXPECT_NEAR(sphere_mean(s), S * a * a / (15 * D), 1e-4 * S * a * a / (15 * D));
}

TEST(HeliumStep, ReportsAZeroPivot)
{
    Sphere s;
    sphere_init(s, 100, 20);
    // q2 = -1 makes the first diagonal element 1 + q2 exactly zero.
    EXPECT_EQ(cn_step(s, 1, 1, 0, -1), 1);
}

TEST(HeliumProfile, FileHasOneLinePerNodeCentreFirst)
{
    Sphere s;
    sphere_init(s, 128, 0);   // nodes 1 um apart
    for (int j = 0; j < NPTS - 1; j++)
        s.cc[j] = 2.5f * s.r[j];   // C = 2.5 inside, 0 on the surface
    const std::string path = scratch_path("helium_test_CN.out");
    ASSERT_TRUE(cn_write(s, path.c_str()));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 129u);
    EXPECT_EQ(lines[0], "0.00   2.50000");
    EXPECT_EQ(lines[1], "  1.0000   2.50000");
    EXPECT_EQ(lines[127], "127.0000   2.50000");
    EXPECT_EQ(lines[128], "128.0000   0.00000");

    EXPECT_FALSE(cn_write(s, "/nonexistent-folder/CN.out"));
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(cn_write(s, "/dev/full"));
    }
}

TEST(HeliumUnits, DiffusivityConversionToUm2PerMa)
{
    // ln(D0 * 1e12 um2/m2 * 3.156e13 s/Ma), computed in double here.
    for (real d0 : {0.0031623f, 2.0e-7f, 0.0536f}) {
        double want = std::log(static_cast<double>(d0) * 1e12 * 3.156e13);
        EXPECT_NEAR(ln_d0_um2_ma(d0), want, 1e-5 * std::fabs(want)) << d0;
    }
}

TEST(HeliumUnits, TrappedDiffusivity)
{
    // D = exp(lD0p - Epa/T) / (1 + held exp(Eb/RT)), Eb/R = 31350/8.314 K,
    // evaluated in double here.
    const real lD0p = 30, Epa = 13140;
    struct Case {
        double held;
        real T;
    } cases[] = {{0, 333.15f}, {0.1, 333.15f}, {1e-3, 400}, {2.5, 300}};
    for (const Case &c : cases) {
        const double want = std::exp(30.0 - 13140.0 / c.T) / (1 + c.held * std::exp(31350 / 8.314 / c.T));
        EXPECT_NEAR(trapped_diffusivity(lD0p, Epa, c.held, c.T), want, 1e-5 * want) << c.held << " " << c.T;
    }
    // Trapping slows diffusion.
    EXPECT_LT(trapped_diffusivity(lD0p, Epa, 0.1, 333.15f), trapped_diffusivity(lD0p, Epa, 0, 333.15f));
    // At 0.05 K exp(Eb/RT) is beyond double precision: nothing diffuses, with
    // or without traps, and nothing is NaN.
    EXPECT_EQ(trapped_diffusivity(lD0p, Epa, 0, 0.05f), 0.0f);
    EXPECT_EQ(trapped_diffusivity(lD0p, Epa, 0.1, 0.05f), 0.0f);
}

TEST(HeliumSteps, StepRuleAndProgress)
{
    // ln D = ln D0 - ep/T changes at ep |dT/dt| / T^2 per Ma.
    EXPECT_FLOAT_EQ(lnd_rate(16000, -2, 400), 0.2f);
    // 0.02 of change in ln D per step, at most 1 Ma, 1 Ma when D is constant.
    struct { real rate, dt; } limits[] = {{0.2f, 0.1f}, {0.04f, 0.5f}, {0.001f, 1}, {0, 1}};
    for (auto &l : limits)
        EXPECT_FLOAT_EQ(step_limit(l.rate), l.dt) << l.rate;

    real dt = 0.5f;
    EXPECT_EQ(step_end(-100, &dt), -99.5f);
    EXPECT_EQ(dt, 0.5f);
    // Below the resolution of t1 the step still moves on, by one unit of
    // the last place, and reports the length actually taken.
    dt = 1e-9f;
    const real t2 = step_end(-100, &dt);
    EXPECT_EQ(t2, std::nextafter(-100.0f, 0.0f));
    EXPECT_EQ(dt, t2 + 100);
    EXPECT_GT(dt, 0);
}
