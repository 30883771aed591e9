/*
 * Checks that the strict parsers accept only a whole printf-style number that is finite and in
 * range for its type. On failure they return false and leave the output variable as it was.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>

#include "io/numbers.h"

TEST(StrictNumbers, AcceptsWhatPrintfWrites)
{
    struct { const char *text; double value; } ok[] = {
        {"80", 80}, {"-3.5", -3.5}, {"1e3", 1000}, {"+0.25", 0.25}, {".5", 0.5}, {"1e-45", 1e-45},
    };
    for (auto &c : ok) {
        double d = 0;
        real r = 0;
        EXPECT_TRUE(parse_double(c.text, &d)) << c.text;
        EXPECT_EQ(d, c.value) << c.text;
        EXPECT_TRUE(parse_real(c.text, &r)) << c.text;
        // parse_real must give the float rounding of the same text.
        EXPECT_EQ(r, static_cast<float>(c.value)) << c.text;
    }
}

TEST(StrictNumbers, RefusesGarbageAndNonFinite)
{
    const char *bad[] = {"", "abc", "1.5.3", "12abc", " ", "nan", "NaN", "inf", "-inf", "1e400"};
    for (const char *t : bad) {
        double d = 7;
        EXPECT_FALSE(parse_double(t, &d)) << t;
        EXPECT_EQ(d, 7) << "untouched on failure: " << t;
    }
    real r = 7;
    // 1e39 is above the largest float, about 3.4028e38, while 3.4e38 below still fits.
    EXPECT_FALSE(parse_real("1e39", &r)) << "1e39 overflows a float";
    EXPECT_FALSE(parse_real("-1e39", &r));
    EXPECT_EQ(r, 7);
    EXPECT_TRUE(parse_real("3.4e38", &r));
    EXPECT_FALSE(parse_real(nullptr, &r));
}

TEST(StrictNumbers, IntegersAreWholeAndInRange)
{
    int v = 0;
    EXPECT_TRUE(parse_int("-5", &v));
    EXPECT_EQ(v, -5);
    EXPECT_TRUE(parse_int("2000000000", &v));
    EXPECT_EQ(v, 2000000000);
    // 3000000000 exceeds INT_MAX (2147483647), and "10 " is refused for its trailing space.
    for (const char *t : {"", "1.5", "3000000000", "x", "10 "})
        EXPECT_FALSE(parse_int(t, &v)) << t;
}
