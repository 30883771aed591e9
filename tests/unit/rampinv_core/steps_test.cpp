#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "rampinv_core.h"

#include "../scratch_file.h"

TEST(Steps, TriplesUpToTheFirstIncompleteOne)
{
    StepData s;
    std::string msg = "stale";
    // Line breaks play no role; CR is white space; inf ends the data.
    ScratchFile f("0.1 600\r\n500 0.3 600 600\r\n0.6 inf 700\n");
    ASSERT_EQ(steps_load(s, f.path(), msg), 0);
    EXPECT_EQ(msg, "");
    ASSERT_EQ(s.fc.size(), 2u);
    ASSERT_EQ(s.time.size(), 2u);
    ASSERT_EQ(s.temp.size(), 2u);
    EXPECT_FLOAT_EQ(s.fc[0], 0.1f);
    EXPECT_EQ(s.time[0], 600);
    EXPECT_EQ(s.temp[0], 500);
    EXPECT_FLOAT_EQ(s.fc[1], 0.3f);
    EXPECT_EQ(s.temp[1], 600);
}

TEST(Steps, RefusedFiles)
{
    struct Case {
        const char *text;
        const char *msg;
    };
    const Case cases[] = {
        {"", "Input file is empty\n"},
        {"0.1 600\n", "Input file is empty\n"},
        {"abc 600 500\n", "Input file is empty\n"},
        {"0.1 600 1e39\n", "Input file is empty\n"},
        // No step can be at or below 0 K; the temperature is the third number.
        {"0.1 600 500\n0.2 600 -273.15\n", "Temperature at or below absolute zero at step 2: -273.15\n"},
        {"0.1 600 -300\n", "Temperature at or below absolute zero at step 1: -300\n"},
    };
    for (const Case &c : cases) {
        ScratchFile f(c.text);
        StepData s;
        std::string msg;
        EXPECT_EQ(steps_load(s, f.path(), msg), 1) << c.text;
        EXPECT_EQ(msg, c.msg) << c.text;
        EXPECT_TRUE(s.fc.empty());
    }
    StepData s;
    std::string msg;
    EXPECT_EQ(steps_load(s, "/nonexistent/steps.dat", msg), 1);
    EXPECT_EQ(msg, "Input file not found: /nonexistent/steps.dat\n");
}
