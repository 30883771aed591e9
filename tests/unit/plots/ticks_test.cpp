#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plots/ticks.h"

using plots::Range;

namespace {
const double not_a_number = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
}  // namespace

// The step is the smallest of 1, 2, 5 x 10^k that leaves at most max_count
// multiples inside the range; each row worked out by hand by counting the
// multiples of the candidate steps.
TEST(NiceTicks, SmallestOneTwoFiveStepWithinTheCount)
{
    struct Case {
        double lo, hi;
        int max_count;
        double min_step;
        double step, first, last;
        std::size_t count;
    } cases[] = {
        {0, 100, 8, 0, 20, 0, 100, 6},            // step 10 gives 11 ticks
        {0, 1, 8, 0, 0.2, 0, 1, 6},               // 0.1 gives 11
        {-3.7, 12.2, 8, 0, 2, -2, 12, 8},         // 1 gives 16; 2 gives -2..12, 8
        {0, 140, 8, 0, 20, 0, 140, 8},            // ages of a 140 Myr history: 10 gives 15
        {0, 220, 10, 0, 50, 0, 200, 5},           // 20 gives 12
        {0.00031, 0.00097, 5, 0, 0.0002, 0.0004, 0.0008, 3},  // 1e-4 gives 4e-4..9e-4, 6
        {49990, 50010, 6, 0, 5, 49990, 50010, 5}, // 2 gives 11
        {-262.3, -229.1, 5, 0, 10, -260, -230, 4},// a log-likelihood: 5 gives 7
        {3.5, 6.5, 10, 1, 1, 4, 6, 3},            // k: 0.5 would do, but steps are whole
    };
    for (const Case &c : cases) {
        const plots::Ticks t = plots::nice_ticks({c.lo, c.hi}, c.max_count, c.min_step);
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "] max " << c.max_count);
        EXPECT_DOUBLE_EQ(t.step, c.step);
        ASSERT_EQ(t.values.size(), c.count);
        EXPECT_DOUBLE_EQ(t.values.front(), c.first);
        EXPECT_DOUBLE_EQ(t.values.back(), c.last);
    }
}

TEST(NiceTicks, MultiplesAreExactDecimalsAndBadRangesGiveNone)
{
    // 3 x 0.2 computed as 3 x 2 / 10, so that the tick is the double nearest 0.6.
    const plots::Ticks t = plots::nice_ticks({0, 1}, 8);
    ASSERT_EQ(t.values.size(), 6u);
    EXPECT_EQ(t.values[3], 0.6);
    EXPECT_EQ(t.values[1], 0.2);

    for (Range r : {Range{1, 1}, Range{2, 1}, Range{not_a_number, 1}, Range{0, inf}, Range{-inf, inf}})
        EXPECT_TRUE(plots::nice_ticks(r, 8).values.empty()) << r.lo << " " << r.hi;
}

// Grown outwards to multiples of the step that leaves at most max_count
// ticks on the grown range (worked out by hand).
TEST(NiceTicks, SnappedRangesEndOnTicks)
{
    struct Case {
        double lo, hi;
        int max_count;
        double snapped_lo, snapped_hi;
    } cases[] = {
        {0.3, 9.7, 6, 0, 10},      // step 1: 0..10, 11 ticks; 2: 0..10, 6
        {0, 71.4, 7, 0, 80},       // 10: 0..80, 9; 20: 0..80, 5
        {-0.5, 0.37, 5, -0.5, 0.5},// 0.2: -0.6..0.4, 6; 0.5: -0.5..0.5, 3
        {6, 94, 7, 0, 100},        // 10: 0..100, 11; 20: 0..100, 6
        {-3, 3, 2, -5, 5},         // about zero: three ticks at least; 5: -5..5
    };
    for (const Case &c : cases) {
        const Range r = plots::snap_to_ticks({c.lo, c.hi}, c.max_count);
        EXPECT_DOUBLE_EQ(r.lo, c.snapped_lo) << c.lo << " " << c.hi;
        EXPECT_DOUBLE_EQ(r.hi, c.snapped_hi) << c.lo << " " << c.hi;
    }
}

TEST(TickLabel, DecimalsFromTheStepAndATrueMinus)
{
    struct Case {
        double value, step;
        const char *text;
    } cases[] = {
        {0.6, 0.2, "0.6"},
        {-0.0, 0.2, "0.0"},
        {1e-17, 0.1, "0.0"},               // a rounding residue of a zero tick
        {-2, 2, "\u22122"},
        {-0.25, 0.05, "\u22120.25"},
        {0.0004, 0.0002, "0.0004"},
        {100, 20, "100"},
        {0, 0.05, "0.00"},
        {50000, 10000, "50000"},
        {2.5e9, 5e8, "2.5e+09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plots::tick_label(c.value, c.step), c.text) << c.value << " step " << c.step;
}

TEST(AxisRange, ZeroWidthWidenedAndBadEndsReplaced)
{
    struct Case {
        Range in;
        double min_half;
        Range out;
    } cases[] = {
        {{5, 5}, 1, {4, 6}},          // a tenth of 5 is below the minimum half-width
        {{50, 50}, 1, {45, 55}},      // a tenth of the value
        {{0, 0}, 1, {-1, 1}},
        {{-120, -120}, 1, {-132, -108}},
        {{10, 2}, 1, {2, 10}},        // swapped
        {{not_a_number, 3}, 1, {0, 100}},      // the fallback
        {{inf, 0}, 1, {0, 100}},
        {{0, 140}, 1, {0, 140}},      // a good range is kept
    };
    for (const Case &c : cases) {
        const Range r = plots::widen(c.in, {0, 100}, c.min_half);
        EXPECT_DOUBLE_EQ(r.lo, c.out.lo) << c.in.lo << " " << c.in.hi;
        EXPECT_DOUBLE_EQ(r.hi, c.out.hi) << c.in.lo << " " << c.in.hi;
    }
    const Range padded = plots::pad({10, 30}, 0.05);
    EXPECT_DOUBLE_EQ(padded.lo, 9);
    EXPECT_DOUBLE_EQ(padded.hi, 31);
}

TEST(AxisRange, FinderSkipsValuesThatAreNotNumbers)
{
    plots::RangeFinder f;
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(f.get({-1, 1}).lo, -1) << "the fallback when nothing was seen";
    f.add({not_a_number, 3, -inf, -2, inf});
    const Range r = f.get({0, 1});
    EXPECT_EQ(r.lo, -2);
    EXPECT_EQ(r.hi, 3);
}

// Log ticks: the values m 10^e inside the range, worked out by hand.
TEST(LogTicks, MantissasAndDecadesInsideTheRange)
{
    const struct {
        Range r;
        std::vector<int> mantissas;
        int decade_step;
        std::vector<double> ticks;
    } cases[] = {
        {{10, 500}, {1, 2, 5}, 1, {10, 20, 50, 100, 200, 500}},
        {{15, 450}, {1, 2, 5}, 1, {20, 50, 100, 200}},
        {{0.03, 40}, {1}, 1, {0.1, 1, 10}},
        {{1, 1e6}, {1}, 2, {1, 100, 1e4, 1e6}},
        {{0.002, 0.09}, {1, 2, 5}, 1, {0.002, 0.005, 0.01, 0.02, 0.05}},
        {{3, 4}, {1, 2, 5}, 1, {}},
        {{-1, 10}, {1}, 1, {}},    // not positive: no log ticks
    };
    for (const auto &c : cases) {
        const std::vector<double> t = plots::log_ticks(c.r, c.mantissas, c.decade_step);
        ASSERT_EQ(t.size(), c.ticks.size()) << c.r.lo << " " << c.r.hi;
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.ticks[i], 1e-12 * c.ticks[i]) << c.r.lo << " " << c.r.hi;
    }
}

TEST(LogTicks, SnappedOutwardsLabelledReadably)
{
    const struct {
        Range in, out;
    } snaps[] = {{{17, 260}, {10, 500}}, {{20, 200}, {20, 200}}, {{0.7, 3.1}, {0.5, 5}}, {{1.2, 9.9}, {1, 10}}};
    for (const auto &c : snaps) {
        const Range r = plots::snap_log(c.in);
        EXPECT_NEAR(r.lo, c.out.lo, 1e-12) << c.in.lo;
        EXPECT_NEAR(r.hi, c.out.hi, 1e-12) << c.in.hi;
    }
    const struct {
        double v;
        const char *text;
    } labels[] = {{1, "1"},       {20, "20"},   {500, "500"}, {0.05, "0.05"}, {0.001, "0.001"},
                  {1e5, "10^{5}"}, {2e6, "2\u00d710^{6}"}, {1e-4, "10^{\u22124}"}, {10000, "10000"}};
    for (const auto &c : labels)
        EXPECT_EQ(plots::log_tick_label(c.v), c.text) << c.v;
    EXPECT_TRUE(plots::spans_decade({17, 212}));
    EXPECT_FALSE(plots::spans_decade({17, 27}));
    EXPECT_FALSE(plots::spans_decade({0, 212})) << "zero cannot be on a log axis";
    // Padding in log scale is symmetric in ratio.
    const Range p = plots::pad_log({10, 1000}, 0.05);
    EXPECT_NEAR(10 / p.lo, p.hi / 1000, 1e-12);
    EXPECT_NEAR(std::log10(p.hi / p.lo), 2.2, 1e-12);
}
