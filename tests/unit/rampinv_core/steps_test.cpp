/*
 * Tests steps_load, which reads whitespace-separated triples of fraction, duration and temperature
 * into the parallel StepData vectors. Each test writes its input through ScratchFile. On success
 * it returns 0, clears msg and the warning, and stops at the first word or incomplete triple. On
 * refusal it returns 1 with a message naming the file, line or step, and leaves the vectors empty.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "rampinv_core.h"

#include "../scratch_file.h"

TEST(Steps, TriplesUpToTheFirstIncompleteOne)
{
    StepData s;
    // Both strings start non-empty so the checks below show that a successful load clears them.
    std::string msg = "stale", warning = "stale";
    // Line breaks play no role; CR is white space; a word ends the data.
    ScratchFile f("0.1 600\r\n500 0.3 600 600\r\n0.6 end 700\n");
    ASSERT_EQ(steps_load(s, f.path(), msg, &warning), 0);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(warning, "");
    // Tokens 0.1 600 500 and 0.3 600 600 make two triples; the lone 0.6 before the word has no
    // partners, so it is dropped without any warning.
    ASSERT_EQ(s.fc.size(), 2u);
    ASSERT_EQ(s.time.size(), 2u);
    ASSERT_EQ(s.temp.size(), 2u);
    EXPECT_FLOAT_EQ(s.fc[0], 0.1f);
    EXPECT_EQ(s.time[0], 600);
    EXPECT_EQ(s.temp[0], 500);
    EXPECT_FLOAT_EQ(s.fc[1], 0.3f);
    EXPECT_EQ(s.temp[1], 600);
}

TEST(Steps, RowsAfterTheEndOfTheDataAreAnnounced)
{
    // The step after the word is not read; the warning says so.
    ScratchFile f("0.1 600 500\n0.3 600 600\nnew series\n0.6 600 700\n");
    StepData s;
    std::string msg, warning;
    ASSERT_EQ(steps_load(s, f.path(), msg, &warning), 0) << msg;
    EXPECT_EQ(s.fc.size(), 2u);
    EXPECT_EQ(warning, std::string("Warning: Input file ") + f.path()
                           + ", line 3: the data end at \"new\", which is not a number; "
                             "1 line of numbers after it is ignored\n");
}

TEST(Steps, ValueThatIsNoRealIsRefusedWithItsLine)
{
    // 1e39 and -1e39 parse as numbers but lie beyond the float maximum of about 3.4e38, so they
    // are refused like NaN and infinity.
    for (const char *v : {"nan", "inf", "-inf", "1e39", "-1e39"}) {
        ScratchFile f(std::string("0.1 600 500\n0.3 ") + v + " 600\n0.6 600 700\n");
        StepData s;
        std::string msg;
        EXPECT_EQ(steps_load(s, f.path(), msg), 1) << v;
        EXPECT_EQ(msg, std::string("Input file ") + f.path() + ", line 2: invalid value " + v
                           + " (NaN, infinite or beyond the float range)\n");
        EXPECT_TRUE(s.fc.empty());
    }
}

TEST(Steps, RefusedFiles)
{
    struct Case {
        const char *text;
        const char *msg;
    };
    // A null msg marks a file that must load.
    const Case cases[] = {
        {"", "Input file is empty\n"},
        {"0.1 600\n", "Input file is empty\n"},
        {"abc 600 500\n", "Input file is empty\n"},
        // No step can be at or below 0 K; the temperature is the third number.
        {"0.1 600 500\n0.2 600 -273.15\n", "Temperature at or below absolute zero at step 2: -273.15\n"},
        {"0.1 600 -300\n", "Temperature at or below absolute zero at step 1: -300\n"},
        // A step lasts some time: the duration is the second number.
        {"0.1 600 500\n0.2 0 600\n", "Duration zero or negative at step 2: 0\n"},
        {"0.1 -600 500\n", "Duration zero or negative at step 1: -600\n"},
        {"0.1 1e-45 500\n", nullptr},
    };
    for (const Case &c : cases) {
        ScratchFile f(c.text);
        StepData s;
        std::string msg;
        if (c.msg == nullptr) {
            // The smallest positive duration is one.
            EXPECT_EQ(steps_load(s, f.path(), msg), 0) << c.text;
            continue;
        }
        EXPECT_EQ(steps_load(s, f.path(), msg), 1) << c.text;
        EXPECT_EQ(msg, c.msg) << c.text;
        EXPECT_TRUE(s.fc.empty());
    }
    // A missing path gets its own message, distinct from an empty file.
    StepData s;
    std::string msg;
    EXPECT_EQ(steps_load(s, "/nonexistent/steps.dat", msg), 1);
    EXPECT_EQ(msg, "Input file not found: /nonexistent/steps.dat\n");
}
