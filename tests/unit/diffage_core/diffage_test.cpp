#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "diffage.h"
#include "tools/common/history.h"

#include "../scratch_file.h"

namespace {

// Arrhenius diffusivity in um2/Ma from D0 in m2/s and E in J/mol.
double arrhenius(double d0, double e, double T)
{
    return d0 * 1e12 * 3.156e13 * std::exp(-e / (8.314 * T));
}

// Loads a history written to a scratch file.
void load_history(const std::string &text)
{
    const auto path = scratch_path("diffage_test.hst");
    std::ofstream(path) << text;
    HistStatus st = hist_load(path.c_str());
    std::filesystem::remove(path);
    ASSERT_EQ(st.status, 0) << st.message;
}

// Runs the whole computation, its report discarded.
Diffage run(DiffageSettings set)
{
    Diffage d;
    d.set = set;
    std::string msg;
    FILE *sink = std::fopen("/dev/null", "w");
    EXPECT_NE(sink, nullptr);
    EXPECT_EQ(diffage_compute(d, sink, &msg), 0) << msg;
    std::fclose(sink);
    return d;
}

}  // namespace

TEST(DiffageLaw, StandardAndTrappingDiffusivities)
{
    const DiffageLaw std_law = diffage_law(0);
    EXPECT_EQ(std_law.S, 1.0f);
    EXPECT_FALSE(std_law.trapping);
    EXPECT_EQ(diffage_law(-3).S, 1.0f);
    for (double T : {273.15, 333.15, 373.15}) {
        const double want = arrhenius(0.0031623, 137940, T);
        EXPECT_NEAR(diffage_diffusivity(std_law, T, 0), want, 2e-4 * want) << T;
        // Without trapping the He content does not matter.
        EXPECT_EQ(diffage_diffusivity(std_law, T, 50), diffage_diffusivity(std_law, T, 0));
    }

    const DiffageLaw trap = diffage_law(30);
    EXPECT_TRUE(trap.trapping);
    EXPECT_NEAR(trap.S, 30 * 0.005215, 1e-7);
    EXPECT_NEAR(trap.Epeq - trap.Epa, 31350 / 8.314, 1e-3);
    for (double T : {273.15, 333.15, 373.15}) {
        const double free = arrhenius(2.0e-7, 109250, T);
        EXPECT_NEAR(diffage_diffusivity(trap, T, 0), free, 2e-4 * free) << T;
        // Trapping divides D by 1 + ct He exp(Eb/RT).
        const double trapped = free / (1 + 4.8e-5 * 50 * std::exp(31350 / (8.314 * T)));
        EXPECT_NEAR(diffage_diffusivity(trap, T, 50), trapped, 2e-4 * trapped) << T;
    }
}

TEST(DiffageChecks, RefusesWhatCannotBeRun)
{
    load_history("-100 120\n0 20\n");
    struct { real a, rng, eU, tstep; bool ok; } cases[] = {
        {100, 20, 0, 0, true}, {100, 20, 30, 10, true}, {100, 20, -5, 2e-3f, true},
        {100, 100, 0, 0, false}, {0, 0, 0, 0, false}, {100, -2, 0, 0, false},
        {100, 20, 1e-9f, 0, false}, {100, 20, 0, 5e-4f, false},
    };
    for (auto &c : cases) {
        DiffageSettings set{c.a, c.rng, c.eU, c.tstep};
        EXPECT_EQ(diffage_check(set).empty(), c.ok) << c.a << " " << c.rng << " " << c.eU << " " << c.tstep;
    }
    hist_free();
}

TEST(DiffageSteps, IsothermalStretchesAreCrossedInSteadyOneMaSteps)
{
    load_history("-100 60\n0 60\n");
    EXPECT_EQ(run({}).nit, 100);
    hist_free();
}

TEST(DiffageSteps, CoolingStepsFollowTheChangeOfDiffusivity)
{
    // Each step lets ln D change by 0.02 (dln D/dt = (E/R) |dT/dt| / T^2), so
    // the number of steps is (E/R)/0.02 * (1/T_end - 1/T_start) = 719.6 for
    // the standard law from 120 to 20 degrees C at 1 K/Ma.
    load_history("-100 120\n0 20\n");
    const double want = 137940 / 8.314 / 0.02 * (1 / 293.15 - 1 / 393.15);
    const Diffage d = run({});
    EXPECT_NEAR(d.nit, want, 2);
    // The closure temperature is read on the history tc Ma ago.
    EXPECT_NEAR(d.Tc, 20 + d.tc, 1e-3);
    EXPECT_FLOAT_EQ(d.tc, d.age / 0.8505f);
    hist_free();
}

TEST(DiffageSteps, AgesDoNotDependOnTheUnitsOfTheProductionRate)
{
    // With trapping, concentrations are in units of the production rate, and
    // ages still in Ma: a cold grain keeps everything whatever its eU (less
    // the production of the half grid cell at the surface, held at zero
    // concentration: about 3/2 * deltax/a = 1.2 % at most).
    load_history("-80 -20\n0 -20\n");
    const real age1 = run({100, 0, 1, 0}).age;
    EXPECT_NEAR(age1, 80, 80 * 0.012);
    for (real eU : {30.0f, 300.0f})
        EXPECT_NEAR(run({100, 0, eU, 0}).age, age1, 1e-4 * age1) << eU;
    hist_free();
}
