#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "rampsim_core.h"

#include "../scratch_file.h"

TEST(Schedule, ColumnsFromTheFirstLine)
{
    struct Case {
        const char *text;
        int status, nvin;
        const char *msg;
    };
    const Case cases[] = {
        {"600 400\n600 500 -3\n", 0, 2, ""},
        {"600 400 -20\r\n", 0, 3, ""},
        {"600\n", 1, 0, "Invalid input file\n"},
        {"600 400 1 2\n", 1, 0, "Invalid input file\n"},
        {"", 1, 0, "Invalid input file\n"},
    };
    for (const Case &c : cases) {
        ScratchFile f(c.text);
        int nvin = -1;
        std::string msg = "stale";
        EXPECT_EQ(schedule_columns(f.path(), nvin, msg), c.status) << c.text;
        EXPECT_EQ(nvin, c.nvin) << c.text;
        EXPECT_EQ(msg, c.msg) << c.text;
    }
    int nvin = -1;
    std::string msg;
    EXPECT_EQ(schedule_columns("/nonexistent/s.dat", nvin, msg), 1);
    EXPECT_EQ(msg, "Input file not found: /nonexistent/s.dat\n");
}

TEST(Schedule, GroupsUpToTheFirstIncompleteOne)
{
    Schedule s;
    std::string msg, warning = "stale";
    // Line breaks play no role; the group holding a word ends the data.
    ScratchFile f("600 400 -20 300\n500 -18\n60 end -1\n");
    ASSERT_EQ(schedule_load(s, f.path(), 3, 0, msg, &warning), 0);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(warning, "");
    ASSERT_EQ(s.time.size(), 2u);
    EXPECT_EQ(s.time[1], 300);
    EXPECT_EQ(s.temp[1], 500);
    EXPECT_EQ(s.logd[1], -18);
}

TEST(Schedule, DecimalThirdColumnBecomesNatural)
{
    Schedule s;
    std::string msg;
    ScratchFile f("600 400 -2\n");
    ASSERT_EQ(schedule_load(s, f.path(), 3, 1, msg), 0);
    EXPECT_FLOAT_EQ(s.logd[0], static_cast<real>(-2 * 2.3025851));
    // Two columns: no Log(D/a^2) given, left at 0 for the law or table.
    ASSERT_EQ(schedule_load(s, f.path(), 2, 1, msg), 0);
    ASSERT_EQ(s.time.size(), 1u);   // "-2" alone is an incomplete pair
    EXPECT_EQ(s.logd[0], 0);
}

TEST(Schedule, ValueThatIsNoRealAndRowsAfterTheData)
{
    Schedule s;
    std::string msg, warning;
    ScratchFile bad("600 400 -20\n600 500 nan\n");
    EXPECT_EQ(schedule_load(s, bad.path(), 3, 0, msg, &warning), 1);
    EXPECT_EQ(msg, std::string("Input file ") + bad.path()
                       + ", line 2: invalid value nan (NaN, infinite or beyond the float range)\n");
    EXPECT_TRUE(s.time.empty());
    // A decimal third column whose natural value leaves the float range.
    ScratchFile big("600 400 -2\n600 500 -2e38\n");
    EXPECT_EQ(schedule_load(s, big.path(), 3, 1, msg), 1);
    EXPECT_EQ(msg, std::string("Input file ") + big.path()
                       + ", line 2: decimal Log(D/a^2) -2e+38 is beyond the float range as a natural logarithm\n");
    EXPECT_TRUE(s.time.empty());
    // Two steps read; the two lines after the word are announced.
    ScratchFile rest("600 400\n600 500\nrepeat:\n600 600\n600 700\n");
    ASSERT_EQ(schedule_load(s, rest.path(), 2, 0, msg, &warning), 0) << msg;
    EXPECT_EQ(s.time.size(), 2u);
    EXPECT_EQ(warning, std::string("Warning: Input file ") + rest.path()
                           + ", line 3: the data end at \"repeat:\", which is not a number; "
                             "2 lines of numbers after it are ignored\n");
}

TEST(Schedule, RefusedFiles)
{
    Schedule s;
    std::string msg;
    ScratchFile empty("600 abc\n");
    EXPECT_EQ(schedule_load(s, empty.path(), 2, 0, msg), 1);
    EXPECT_EQ(msg, "Input file is empty\n");
    EXPECT_TRUE(s.time.empty());
    EXPECT_EQ(schedule_load(s, "/nonexistent/s.dat", 2, 0, msg), 1);
    EXPECT_EQ(msg, "Input file not found: /nonexistent/s.dat\n");
    struct Case {
        const char *text;
        int nvin;
        const char *msg;
    } cases[] = {
        // The temperature is the second number of each group, with or without
        // a third column; -273.15 itself is absolute zero.
        {"600 500\n600 -273.15\n", 2, "Temperature at or below absolute zero at step 2: -273.15\n"},
        {"600 -280 -10\n", 3, "Temperature at or below absolute zero at step 1: -280\n"},
        // A step lasts some time: the duration is the first number.
        {"600 500\n0 600\n", 2, "Duration zero or negative at step 2: 0\n"},
        {"-600 500 -10\n", 3, "Duration zero or negative at step 1: -600\n"},
    };
    for (const Case &c : cases) {
        ScratchFile f(c.text);
        EXPECT_EQ(schedule_load(s, f.path(), c.nvin, 0, msg), 1) << c.text;
        EXPECT_EQ(msg, c.msg);
        EXPECT_TRUE(s.time.empty());
    }
    // Just above absolute zero is a (very cold) valid step.
    ScratchFile cold_ok("600 -273.1\n");
    EXPECT_EQ(schedule_load(s, cold_ok.path(), 2, 0, msg), 0) << msg;
}

TEST(SimStep, NoExposureFromEmptyOrNegativeSteps)
{
    // f = 1 - exp(-seta^2) tabulated every 0.25 up to 2.25, read linearly.
    std::vector<real> s, fc;
    for (int i = 0; i <= 9; ++i) {
        s.push_back(0.25f * i);
        fc.push_back(static_cast<real>(1 - std::exp(-0.0625 * i * i)));
    }
    ReleaseTable t;
    std::string msg;
    ASSERT_EQ(release_set_rows(t, s.data(), fc.data(), 10, msg), REL_OK) << msg;
    t.iquad = 0;
    real x = 0.01f;
    // A zero-length step adds nothing even where D/a^2 is infinite (0 * inf).
    sim_step(t, x, std::numeric_limits<real>::infinity(), 0);
    EXPECT_EQ(x, 0.01f);
    // A negative duration takes nothing back.
    sim_step(t, x, 0, -600);
    EXPECT_EQ(x, 0.01f);
    // An ordinary step adds D/a^2 * duration: exp(0) * 0.03.
    const real f = sim_step(t, x, 0, 0.03f);
    EXPECT_FLOAT_EQ(x, 0.04f);
    // seta = pi * sqrt(0.04) = 0.2 pi, between the rows at 0.5 and 0.75.
    const double seta = 0.2 * std::numbers::pi;
    const double f0 = 1 - std::exp(-0.25), f1 = 1 - std::exp(-0.5625);
    EXPECT_NEAR(f, f0 + (f1 - f0) * (seta - 0.5) / 0.25, 1e-5);
}
