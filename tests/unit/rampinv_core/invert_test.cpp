#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "rampinv_core.h"

namespace {

// f = 1 - exp(-seta^2) tabulated every 0.25 (tail law A = 0, B = -1).
ReleaseTable gauss_table()
{
    std::vector<real> s, f;
    for (int i = 0; i <= 9; ++i) {
        s.push_back(0.25f * i);
        f.push_back(static_cast<real>(1 - std::exp(-0.0625 * i * i)));
    }
    ReleaseTable t;
    std::string msg;
    release_set_rows(t, s.data(), f.data(), 10, msg);
    return t;
}

} // namespace

TEST(RampinvStep, IncrementOverTheStepDuration)
{
    ReleaseTable t = gauss_table();
    ASSERT_EQ(t.nrel, 10);
    const real *f = t.prel_fc();
    const double pi2 = std::numbers::pi * std::numbers::pi;
    real prev = 0;
    // First step from 0: row 2 has seta 0.5, so D*t/a^2 = 0.25/pi^2.
    real l1 = rampinv_logd(t, f[2], 100, prev, 0);
    EXPECT_NEAR(l1, std::log(0.25 / pi2 / 100), 1e-5);
    EXPECT_NEAR(prev, 0.25 / pi2, 1e-8);
    // Second step to row 4 (seta 1): increment (1 - 0.25)/pi^2; decimal log.
    real l2 = rampinv_logd(t, f[4], 10, prev, 1);
    EXPECT_NEAR(l2, std::log10(0.75 / pi2 / 10), 1e-5);
    // Tail: a fraction above 0.95 still gives a finite value.
    real l3 = rampinv_logd(t, 0.999f, 10, prev, 0);
    double x3 = std::log(1 / 0.001) / pi2;
    EXPECT_NEAR(l3, std::log((x3 - 1 / pi2) / 10), 2e-3);
}

TEST(RampinvStep, StepsThatDoNotAdvance)
{
    ReleaseTable t = gauss_table();
    const real *f = t.prel_fc();
    real prev = 0;
    rampinv_logd(t, f[4], 10, prev, 0);
    real reached = prev;
    // Same fraction again: nothing released, D/a^2 below anything measurable.
    real same = rampinv_logd(t, f[4], 10, prev, 0);
    EXPECT_TRUE(std::isinf(same) && same < 0);
    // A fraction that falls back has no diffusivity, and the reference stays
    // at the highest fraction reached.
    real back = rampinv_logd(t, f[3], 10, prev, 1);
    EXPECT_TRUE(std::isnan(back));
    EXPECT_EQ(prev, reached);
    real next = rampinv_logd(t, f[6], 10, prev, 0);
    const double pi2 = std::numbers::pi * std::numbers::pi;
    EXPECT_NEAR(next, std::log((2.25 - 1.0) / pi2 / 10), 1e-5);
    // A duration that is not positive.
    EXPECT_TRUE(std::isnan(rampinv_logd(t, f[7], 0, prev, 0)));
}
