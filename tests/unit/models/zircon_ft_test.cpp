// Zircon fission-track laws, ages and lengths against the physics sheet's
// worked numbers and Thermochron.jl's test values, and the convergence of
// the age with the step when cohorts form inside their step.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model_fixtures.h"
#include "models/zircon_ft.h"

using namespace models;

namespace {

double K(double celsius) { return celsius + 273.15; }

// Thermochron.jl's decay constant of 238U: ln 2 / 4.4683 Ga.
const double kLambdaJl = std::numbers::ln2 / 4468.3;

// Cells of 1 Myr, the oldest first, at the given temperatures (C).
Steps cells(const std::vector<double> &T_C)
{
    Steps s;
    const double n = static_cast<double>(T_C.size());
    for (std::size_t k = 0; k < T_C.size(); ++k) {
        s.age_start.push_back(n - k);
        s.age_end.push_back(n - k - 1);
        s.dt.push_back(1);
        s.T_K.push_back(K(T_C[k]));
    }
    return s;
}

// Thermochron.jl's convention: youngest first, each cohort the whole cell.
ZftOptions published()
{
    ZftOptions o;
    o.order = ZftOptions::Order::YoungestFirst;
    o.origin = CohortOrigin::StepStart;
    o.lambda = kLambdaJl;
    return o;
}

// Linear cooling 350 -> 0 C over 50 Myr, in steps of dt Myr.
Steps linear_cooling(double dt)
{
    Steps s;
    resample(fixtures::path({-50, 0}, {350, 0}), StepRule{1e9, dt / 50 * 1.000001}, &s);
    return s;
}

double age(const ZirconTrackLaw &law, const Steps &steps, const ZftOptions &options)
{
    ZirconFissionTrack z;
    z.run(law, steps, options);
    return z.age_Ma();
}

}  // namespace

TEST(ZirconLaws, ReducedLengthsAndEquivalentTimes)
{
    struct Case {
        double T_C, g13, y07;
    } table[] = {{250, 0.7995816609, 0.791185463},
                 {300, 0.5980310996, 0.5837527861},
                 {350, 0.3589062104, 0.3154289663}};
    for (const Case &c : table) {
        EXPECT_NEAR(kZftGuenthner2013.reduced_length(1, K(c.T_C)), c.g13, 1e-10) << c.T_C;
        EXPECT_NEAR(kZftYamada2007.reduced_length(1, K(c.T_C)), c.y07, 1e-10) << c.T_C;
    }
    // Thermochron.jl's test values.
    EXPECT_NEAR(kZftYamada2007.reduced_length(1, K(300)), 0.583752786143477, 1e-14);
    EXPECT_NEAR(kZftGuenthner2013.reduced_length(1, K(300)), 0.5980310995551887, 1e-14);
    EXPECT_NEAR(kZftYamada2007.reduced_length(1, K(500)), 2.632949368671119e-4, 1e-17);
    // The damage law keeps the rounded constants: r differs by about 1e-5.
    EXPECT_NEAR(kGuenthner2013.reduced_length(1, K(300)), 0.5980184806, 1e-10);
    EXPECT_EQ(&zircon_track_law(ZftLaw::Yamada2007), &kZftYamada2007);

    // 1 Myr at 250 C anneals as much as this long at 300 C.
    EXPECT_NEAR(kZftGuenthner2013.equivalent_time(1, K(250), K(300)), 1.954950e-2, 5e-9);
    EXPECT_NEAR(kZftYamada2007.equivalent_time(1, K(250), K(300)), 1.974200e-2, 5e-9);
    // Parallel: t (T_old/T_new)^43.
    EXPECT_NEAR(kZftYamada2007.equivalent_time(3, K(200), K(260)), 3 * std::pow(K(200) / K(260), 43), 1e-14);
    for (const ZirconTrackLaw *law : {&kZftGuenthner2013, &kZftYamada2007})
        for (double r : {0.25, 0.6, 0.93})
            EXPECT_NEAR(law->reduced_length(law->state_of(r)), r, 1e-12);

    struct Density {
        double r, rho;
    } densities[] = {{0.95, 0.9375}, {0.6, 0.5}, {0.19, 0}, {0.2, 0}, {1.0, 1}};
    for (const Density &d : densities)
        EXPECT_NEAR(zircon_track_density(d.r), d.rho, 1e-15) << d.r;
}

TEST(ZirconAges, ThermochronJlTestValues)
{
    std::vector<double> T100, T200;
    for (int i = 100; i >= 1; --i)
        T100.push_back(i);
    for (int i = 200; i >= 1; --i)
        T200.push_back(2 * i);
    struct Case {
        const ZirconTrackLaw &law;
        const std::vector<double> &T;
        double age;
    } table[] = {{kZftGuenthner2013, T100, 99.1377750755283},
                 {kZftYamada2007, T100, 99.2549094025142},
                 {kZftGuenthner2013, T200, 132.1966344789464},
                 {kZftYamada2007, T200, 129.60803167938812}};
    for (const Case &c : table)
        EXPECT_NEAR(age(c.law, cells(c.T), published()), c.age, 2e-12) << c.T.size();
}

TEST(ZirconAges, LinearCoolingConventionsAndConvergence)
{
    const Steps one = linear_cooling(1);
    ASSERT_EQ(one.size(), 50u);
    ZftOptions reverse = published(), chrono = published();
    chrono.order = ZftOptions::Order::Chronological;
    EXPECT_NEAR(age(kZftGuenthner2013, one, reverse), 39.52073822, 1e-8);
    EXPECT_NEAR(age(kZftGuenthner2013, one, chrono), 39.52735525, 1e-8);
    EXPECT_NEAR(age(kZftYamada2007, one, reverse), 38.99296659, 1e-8);
    EXPECT_NEAR(age(kZftYamada2007, one, chrono), 38.99296659, 1e-8);

    // Cells of 1, 0.1 and 0.05 Myr, youngest first, a cohort spending the
    // whole cell or half of it in its own cell.
    struct Case {
        double dt;
        CohortOrigin origin;
        double g13, y07;
    } table[] = {
        {1, CohortOrigin::StepStart, 39.52073822, 38.99296659},
        {0.1, CohortOrigin::StepStart, 39.88720901, 39.38985639},
        {0.05, CohortOrigin::StepStart, 39.90840667, 39.4127755},
        {1, CohortOrigin::StepMiddle, 39.89150646, 39.39519985},
        {0.1, CohortOrigin::StepMiddle, 39.92930143, 39.43537064},
        {0.05, CohortOrigin::StepMiddle, 39.92959516, 39.43568172},
    };
    for (const Case &c : table) {
        ZftOptions o = reverse;
        o.origin = c.origin;
        const Steps s = linear_cooling(c.dt);
        EXPECT_NEAR(age(kZftGuenthner2013, s, o), c.g13, 1e-8) << c.dt;
        EXPECT_NEAR(age(kZftYamada2007, s, o), c.y07, 1e-8) << c.dt;
    }

    // The defaults (chronological, cohorts from mid-step, Jaffey's lambda)
    // are second order in the step: 7 C steps are within 1.1e-3 of the
    // converged age, half steps four times closer. The parallel law's age
    // is the same in either order (the sheet's 0.05-Myr value, up to the
    // two decay constants).
    const ZftOptions defaults;
    for (const ZirconTrackLaw *law : {&kZftGuenthner2013, &kZftYamada2007}) {
        const double converged = age(*law, linear_cooling(0.025), defaults);
        const double e1 = age(*law, one, defaults) - converged;
        const double e2 = age(*law, linear_cooling(0.5), defaults) - converged;
        EXPECT_LT(std::fabs(e1) / converged, 1.1e-3);
        EXPECT_GT(e1 / e2, 3.5);
        EXPECT_LT(e1 / e2, 4.5);
    }
    EXPECT_NEAR(age(kZftYamada2007, linear_cooling(0.05), defaults), 39.43568172, 1e-7);
    ZftOptions defaults_reverse;
    defaults_reverse.order = ZftOptions::Order::YoungestFirst;
    const Steps rough = linear_cooling(0.5);
    EXPECT_NEAR(age(kZftYamada2007, rough, defaults), age(kZftYamada2007, rough, defaults_reverse), 1e-10);
}

TEST(ZirconAges, ParallelLawCommutesOnAnyPath)
{
    // Reheating and cooling: each order carries the same equivalent times.
    Steps s;
    resample(fixtures::path({-80, -50, -30, -12, 0}, {330, 180, 290, 120, 15}), StepRule{3, 0.01}, &s);
    ZftOptions chrono, reverse;
    reverse.order = ZftOptions::Order::YoungestFirst;
    ZirconFissionTrack a, b;
    a.run(kZftYamada2007, s, chrono);
    b.run(kZftYamada2007, s, reverse);
    EXPECT_NEAR(a.age_Ma(), b.age_Ma(), 1e-9);
    ASSERT_EQ(a.final_r().size(), b.final_r().size());
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (a.final_r()[k] > 0.2) {
            EXPECT_NEAR(a.final_r()[k], b.final_r()[k], 1e-11) << k;
        }
    }
}

TEST(ZirconLengths, ThermochronJlTestValues)
{
    struct Case {
        const ZirconTrackLaw &law;
        double T_C, mean, sd;
    } table[] = {{kZftYamada2007, 100, 10.980910953033764, 0.058955810267830415},
                 {kZftGuenthner2013, 200, 9.709946712417318, 0.22875671117749416}};
    for (const Case &c : table) {
        ZirconFissionTrack z;
        z.run(c.law, cells(std::vector<double>(20, c.T_C)), published());
        const ZftLengthSummary l = z.lengths();
        EXPECT_NEAR(l.mean_um, c.mean, 1e-12) << c.T_C;
        EXPECT_NEAR(l.sd_um, c.sd, 1e-13) << c.T_C;
        // One Gaussian per cohort, weighted as the summary weighs it.
        std::vector<LengthComponent> parts;
        z.length_components(1.0, &parts);
        ASSERT_EQ(parts.size(), 20u);
        double sw = 0, swl = 0;
        for (const LengthComponent &p : parts) {
            sw += p.weight;
            swl += p.weight * p.mean_um;
            EXPECT_EQ(p.sd_um, 1.0);
        }
        EXPECT_NEAR(swl / sw, c.mean, 1e-12);
    }
}

TEST(ZirconLengths, EveryCohortGoneOrJustOne)
{
    // 20 Myr at 450 C: nothing left, no age, no lengths.
    ZirconFissionTrack z;
    z.run(kZftGuenthner2013, cells(std::vector<double>(20, 450)));
    EXPECT_EQ(z.age_Ma(), 0.0);
    EXPECT_EQ(z.lengths().mean_um, 0.0);
    std::vector<LengthComponent> parts;
    z.length_components(1.0, &parts);
    EXPECT_TRUE(parts.empty());
    // Hot until the last cell: one cohort, whose spread is l0's alone.
    std::vector<double> T(20, 450);
    T.back() = 20;
    z.run(kZftYamada2007, cells(T));
    EXPECT_NEAR(z.lengths().sd_um, kZirconL0Sd, 1e-15);
    EXPECT_NEAR(z.lengths().mean_um, kZirconL0 * z.final_r().back(), 1e-12);
    // A density cut drops cohorts below it: at 300 C for 1 Myr, r = 0.58
    // (density 0.48) counts with no cut and not with a cut at 0.488.
    ZftOptions cut;
    cut.min_density = 0.488;
    cut.origin = CohortOrigin::StepStart;
    ZftOptions none = cut;
    none.min_density = 0;
    z.run(kZftYamada2007, cells({300}), none);
    EXPECT_GT(z.age_Ma(), 0.4);
    z.run(kZftYamada2007, cells({300}), cut);
    EXPECT_EQ(z.age_Ma(), 0.0);
}
