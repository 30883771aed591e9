#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "rampsim_core.h"

#include "../scratch_file.h"

namespace {

int load(ArrhTable &a, const std::string &text, int modlog, std::string &msg)
{
    ScratchFile f(text);
    return arrh_load(a, f.path(), modlog, msg);
}

} // namespace

TEST(Arrhenius, EitherOrderGivesOneTable)
{
    // Three points (10000/T, Ln D/a^2): slopes -2 on [10, 12] and -1 on [12, 14].
    ArrhTable up, down;
    std::string msg;
    ASSERT_EQ(load(up, "10 -10\n12 -14\n14 -16\n", 0, msg), 0) << msg;
    ASSERT_EQ(load(down, "14 -16\n12 -14\n10 -10\n", 0, msg), 0) << msg;
    EXPECT_EQ(up.parrh_Tinv, down.parrh_Tinv);
    EXPECT_EQ(up.parrh_LnD, down.parrh_LnD);

    struct { real x, want; } cases[] = {
        {11, -12},      // inside
        {13.5, -15.5},
        {12, -14},      // on a row
        {14, -16},      // the coldest row
        {16, -18},      // colder: along the last segment (slope -1)
        {10, -10},      // the hottest row
        {9, -8},        // hotter: along the first segment (slope -2)
        {11.5, -13},    // back inside after both ends
    };
    for (auto &c : cases) {
        EXPECT_FLOAT_EQ(arrh_logd(up, c.x), c.want) << c.x;
        EXPECT_FLOAT_EQ(arrh_logd(down, c.x), c.want) << c.x;
    }
}

TEST(Arrhenius, DecimalLogarithmsAndFailures)
{
    ArrhTable a;
    std::string msg;
    ASSERT_EQ(load(a, "10 -4\n12 -6\n", 1, msg), 0);
    EXPECT_FLOAT_EQ(a.parrh_LnD[0], -4 * 2.3025851f);
    EXPECT_FLOAT_EQ(arrh_logd(a, 11), -5 * 2.3025851f);

    struct { std::string text; const char *msg; } bad[] = {
        {"", "Arrhenius file is empty\n"},
        {"10\n", "Arrhenius file is empty\n"},
        {"x 1\n", "Arrhenius file is empty\n"},
    };
    for (auto &c : bad) {
        EXPECT_EQ(load(a, c.text, 0, msg), 1) << c.text;
        EXPECT_EQ(msg, c.msg);
    }
    ScratchFile one("10 -4\n");
    EXPECT_EQ(arrh_load(a, one.path(), 0, msg), 1);
    EXPECT_EQ(msg, std::string("Arrhenius file needs at least two points: ") + one.path() + "\n");
    EXPECT_EQ(arrh_load(a, "/nonexistent/a.arr", 0, msg), 1);
    EXPECT_EQ(msg, "Arrhenius file not found: /nonexistent/a.arr\n");
}

TEST(Arrhenius, LawAndCumulatedExposure)
{
    // Ln D/a^2 = Ln D0/a^2 - E/(R T).
    EXPECT_NEAR(law_logd(10, 150000, 500), 10 - 150000 / 8.314 / 773.15, 1e-5);

    // f = 1 - exp(-seta^2) with seta = pi sqrt(X): each step adds D/a^2*t to X.
    ReleaseTable t;
    std::string msg;
    std::vector<real> s, f;
    for (int i = 0; i <= 10; ++i) {
        s.push_back(0.25f * i);
        f.push_back(static_cast<real>(1 - std::exp(-0.0625 * i * i)));
    }
    ASSERT_EQ(release_set_rows(t, s.data(), f.data(), 11, msg), REL_OK) << msg;
    real x = 0;
    real dt = 0.01f / (3.14159265f * 3.14159265f);      // seta reaches 0.1, then 0.1*sqrt(2)
    real f1 = sim_step(t, x, 0, dt);
    EXPECT_NEAR(x, dt, 1e-9);
    EXPECT_NEAR(f1, 0.1 / 0.25 * f[1], 1e-5);
    real f2 = sim_step(t, x, static_cast<real>(std::log(2.0)), dt / 2);
    EXPECT_NEAR(x, 2 * dt, 1e-8);
    EXPECT_NEAR(f2, 0.1 * std::sqrt(2.0) / 0.25 * f[1], 1e-5);
}

TEST(Arrhenius, DecimalLogarithmThatOverflowsIsRefused)
{
    // 2e38 is a float, 2e38 * ln 10 is not: the file is refused, naming the
    // line and the value. As a natural logarithm it is a valid row.
    ArrhTable a;
    std::string msg;
    ScratchFile f("7 2\n8 3\n9 2e38\n");
    EXPECT_EQ(arrh_load(a, f.path(), 1, msg), 1);
    EXPECT_EQ(msg, std::string("Arrhenius file ") + f.path()
                       + ", line 3: decimal Log(D/a^2) 2e+38 is beyond the float range as a natural logarithm\n");
    EXPECT_TRUE(a.parrh_LnD.empty());
    EXPECT_EQ(arrh_load(a, f.path(), 0, msg), 0) << msg;
    EXPECT_EQ(a.parrh_LnD[2], 2e38f);
}

TEST(Arrhenius, ValuesThatAreNoRealAndRowsAfterTheData)
{
    ArrhTable a;
    std::string msg, warning;
    for (const char *v : {"nan", "-inf", "1e39"}) {
        ScratchFile f(std::string("7 2\n8 ") + v + "\n9 4\n");
        EXPECT_EQ(arrh_load(a, f.path(), 0, msg, &warning), 1) << v;
        EXPECT_EQ(msg, std::string("Arrhenius file ") + f.path() + ", line 2: invalid value " + v
                           + " (NaN, infinite or beyond the float range)\n");
        EXPECT_EQ(warning, "");
    }
    // The pairs after a word are left, and the warning says how many lines.
    ScratchFile f("7 2\n8 3\n# sample 2\n9 4\n10 5\n11 6\n");
    ASSERT_EQ(arrh_load(a, f.path(), 0, msg, &warning), 0) << msg;
    EXPECT_EQ(a.parrh_Tinv, (std::vector<real>{7, 8}));
    EXPECT_EQ(warning, std::string("Warning: Arrhenius file ") + f.path()
                           + ", line 3: the data end at \"#\", which is not a number; "
                             "3 lines of numbers after it are ignored\n");
}

TEST(Arrhenius, ExtremeRowsNeverGiveNaN)
{
    // Rows near the float limit: the difference of two values, or the slope
    // times a distance, overflows in single precision. The line is the same
    // one, held at the largest float where it leaves the range.
    constexpr real big = 3e38f;
    constexpr real fmax = std::numeric_limits<real>::max();
    struct Case {
        const char *text;
        real x, want;
    } cases[] = {
        // LnD from -3e38 to 3e38 over one unit: at the first row exactly -3e38,
        // half-way 0, beyond the rows held at either limit.
        {"0 -3e38\n1 3e38\n", 0, -big},
        {"0 -3e38\n1 3e38\n", 0.5f, 0},
        {"0 -3e38\n1 3e38\n", 1, big},
        {"0 -3e38\n1 3e38\n", 2, fmax},
        {"0 -3e38\n1 3e38\n", -1, -fmax},
        // 10000/T from -3e38 to 3e38: the width itself overflows; LnD goes
        // from 0 to 1 along it.
        {"-3e38 0\n3e38 1\n", -big, 0},
        {"-3e38 0\n3e38 1\n", 0, 0.5f},
        {"-3e38 0\n3e38 1\n", big, 1},
    };
    for (const Case &c : cases) {
        ArrhTable a;
        std::string msg;
        ASSERT_EQ(load(a, c.text, 0, msg), 0) << msg;
        EXPECT_FLOAT_EQ(arrh_logd(a, c.x), c.want) << c.text << " at " << c.x;
    }
}
