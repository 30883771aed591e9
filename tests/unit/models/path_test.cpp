// Paths: the checks that make one, the history file reader, and how a path
// is cut into steps.
#include <gtest/gtest.h>

#include <cmath>

#include "../scratch_file.h"
#include "models/constants.h"
#include "models/path.h"

using namespace models;

TEST(Path, ChecksItsPoints)
{
    struct Case {
        std::vector<double> t, T;
        PathFault fault;
        std::size_t where;
    } cases[] = {
        {{-10, 0}, {50, 10}, PathFault::None, 0},
        {{0}, {10}, PathFault::TooFewPoints, 0},
        {{-10, -5, 0}, {50, NAN, 10}, PathFault::NotFinite, 1},
        {{-10, 0}, {-273.15, 10}, PathFault::BelowAbsoluteZero, 0},
        {{-10, 0}, {1500.5, 10}, PathFault::TooHot, 0},
        {{-10, -10, 0}, {50, 40, 10}, PathFault::NotIncreasing, 1},
        {{0, 5}, {50, 10}, PathFault::StartNotInPast, 0},
        {{-10, -1}, {50, 10}, PathFault::EndNotPresent, 1},
    };
    for (const Case &c : cases) {
        Path p;
        std::size_t where = 99;
        EXPECT_EQ(make_path(c.t, c.T, &p, &where), c.fault) << path_fault_text(c.fault);
        if (c.fault == PathFault::None) {
            EXPECT_EQ(p.size(), 2u);
            EXPECT_EQ(p.duration(), 10);
        } else {
            EXPECT_EQ(where, c.where) << path_fault_text(c.fault);
            EXPECT_EQ(p.size(), 0u) << "untouched";
        }
    }
}

namespace {
HistoryRead read_text(const std::string &text)
{
    const ScratchFile file(text);
    return read_history(file.path());
}
}  // namespace

TEST(Path, HistoryFileReachesThePresent)
{
    // Several pairs on a line, a file ending before 0 extended along its
    // last segment, one ending after 0 cut at 0.
    HistoryRead r = read_text("-100 120 -50 70\n-20 40\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.path.time(), (std::vector<double>{-100, -50, -20, 0}));
    EXPECT_DOUBLE_EQ(r.path.temperature().back(), 40 - 30.0 / 30 * 20);
    r = read_text("-100 120\n-10 30\n10 10\n30 0\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.path.time(), (std::vector<double>{-100, -10, 0}));
    EXPECT_DOUBLE_EQ(r.path.temperature().back(), 20);
    EXPECT_TRUE(r.warnings.empty());
    // Notes after the data are fine; numbers after notes are reported.
    r = read_text("-10 50\n0 10\nend of data 5 6\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find(":3: the data end at \"end\"; 2 numbers after it are ignored"), std::string::npos)
        << r.warnings[0];
    // A segment extended to the present below absolute zero.
    r = read_text("-100 -200\n-50 -270\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("reaches absolute zero"), std::string::npos) << r.message;
    r = read_text("-10 50\n0\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(":2: point 2: a time without its temperature"), std::string::npos) << r.message;
}

// What no history can be is refused with its likely cause; what is possible
// but unusual is read, with one warning a line naming the point and the value.
TEST(Path, HistoryPlausibility)
{
    struct Case {
        const char *text;
        bool ok;
        std::vector<std::string> said;      // the message, or each warning after the file name
    } cases[] = {
        // Older than the Earth: ka or years typed as Ma.
        {"-134230 120\n0 10\n", false,
         {":1: point 1: the history starts at -134230 Ma, before the Earth formed (4567 Ma ago): are the times in ka?"}},
        {"\n-1.2e8 120\n-5e7 40\n0 10\n", false,
         {":2: point 1: the history starts at -120000000 Ma, before the Earth formed (4567 Ma ago): are the times "
          "in years?"}},
        {"-4567 120\n0 10\n", true, {}},
        // Absolute zero and below are refused, as make_path does.
        {"-100 -273.15\n0 10\n", false, {":1: point 1: the temperature is at or below absolute zero (-273.15 C)"}},
        // Cold, hot, and a history in kelvin.
        {"-100 -60\n-50 520\n0 10\n", true,
         {":1: point 1: the temperature -60 C is colder than any rock at the surface (below -50 C): is the sign right?",
          ":2: point 2: the temperature 520 C is unusually hot (above 500 C): every system of the models is open far "
          "below"}},
        {"-100 -50\n-50 500\n0 10\n", true, {}},
        {"-100 620\n-20 333\n0 293.15\n", true,
         {": every temperature lies between 273 and 700 and the present one is 293.15: are the temperatures in "
          "kelvin? (they are read as degrees C)"}},
        // A present below 273 C is no kelvin history.
        {"-100 620\n-20 333\n0 250\n", true,
         {":1: point 1: the temperature 620 C is unusually hot (above 500 C): every system of the models is open far "
          "below"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ScratchFile f(c.text);
        const HistoryRead r = read_history(f.path());
        ASSERT_EQ(r.ok, c.ok) << r.message;
        std::vector<std::string> said;
        for (const std::string &w : c.ok ? r.warnings : std::vector<std::string>{r.message}) {
            ASSERT_EQ(w.rfind(f.path(), 0), 0u) << w;
            said.push_back(w.substr(std::string(f.path()).size()));
        }
        EXPECT_EQ(said, c.said);
    }
}

// Each segment is cut into equal steps, as many as it takes for a step to
// change the temperature by at most max_dT_C and to last at most
// max_fraction of the whole path; steps end exactly on the nodes.
TEST(Path, StepsFollowTheRule)
{
    Path p;
    ASSERT_EQ(make_path({-100, -60, -59, 0}, {120, 110, 20, 20}, &p), PathFault::None);
    Steps s;
    resample(p, StepRule{1.0, 0.01}, &s);
    // 40 Myr and 10 C: 40 steps; 1 Myr and 90 C: 90 steps; 59 Myr at 20 C: 59 steps.
    ASSERT_EQ(s.size(), 40u + 90u + 59u);
    double total = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        total += s.dt[k];
        EXPECT_NEAR(s.age_start[k] - s.age_end[k], s.dt[k], 1e-12);
        if (k > 0) {
            EXPECT_EQ(s.age_start[k], s.age_end[k - 1]);
        }
    }
    EXPECT_NEAR(total, 100, 1e-10);
    EXPECT_EQ(s.age_end[39], 60);
    EXPECT_EQ(s.age_end.back(), 0);
    // The mean temperature of the first step of the quench: midpoint of 110 -> 109.
    EXPECT_NEAR(s.T_K[40], 109.5 + kKelvin, 1e-9);

    // Above hot_C both limits are five times larger; the quench is cut where
    // it crosses 100 C (at -60 + 10/90 Ma): 40 Myr above in steps of at most
    // 5 Myr (8), then 10 C above (2 steps), 80 C below (80), 59 Myr (59).
    resample(p, StepRule{1.0, 0.01, 100, 5}, &s);
    ASSERT_EQ(s.size(), 8u + 2u + 80u + 59u);
    EXPECT_NEAR(s.age_end[9], 60 - 10.0 / 90, 1e-12);
    EXPECT_NEAR(s.T_K[9], 102.5 + kKelvin, 1e-9);
    EXPECT_NEAR(s.T_K[10], 99.5 + kKelvin, 1e-9);
}
