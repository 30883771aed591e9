// Radius routine and option reading of radfit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "radfit.h"

namespace {

// Ejection factor of a sphere of radius R for the stopping distance s.
double ft_of(double s, double R)
{
    const double x = s / R;
    return 1 - 0.75 * x + 0.0625 * x * x * x;
}

}  // namespace

TEST(RadiusFromFt, InvertsTheSphereFormula)
{
    // x = 0.2 gives FT = 1 - 0.15 + 0.0005 = 0.8505 exactly.
    real R = 0;
    ASSERT_TRUE(radius_from_ft(0.8505f, 20, &R));
    EXPECT_NEAR(R, 100, 5e-4);

    // Round trips over the whole branch 0 < x <= 2, in another length unit.
    for (double x : {1e-3, 0.05, 0.5, 1.0, 1.5, 1.9}) {
        const double range = 18.5, want = range / x;
        ASSERT_TRUE(radius_from_ft(real(ft_of(range, want)), real(range), &R)) << x;
        EXPECT_NEAR(ft_of(range, R), ft_of(range, want), 2e-6) << x;
        EXPECT_NEAR(R, want, 1e-3 * want) << x;
    }
    // Near FT = 0 the root x -> 2 is a double root of FT(x) - FT; Newton is
    // slow there but still ends close to R = range/2.
    ASSERT_TRUE(radius_from_ft(1e-6f, 20, &R));
    EXPECT_GE(R, 10);
    EXPECT_NEAR(R, 10, 0.05);
}

TEST(RadiusFromFt, NoSphereOutsideTheBranch)
{
    // FT = 1 (x = 0), FT < 0 (x > 2, past the minimum FT(2) = 0) and FT > 1
    // (x < 0) have no sphere: refused, never an infinite, NaN or negative
    // radius.
    for (real ft : {1.0f, -0.5f, -1e-3f, 1.5f}) {
        real R = -7;
        EXPECT_FALSE(radius_from_ft(ft, 20, &R)) << ft;
        EXPECT_EQ(R, -7) << ft;
    }
}

TEST(RfEjectionFactor, FromFtOrAges)
{
    struct Case {
        real age, age_corr, ft;
        rf_ft_status status;
        real want;
    };
    const Case cases[] = {
        {0, 0, 0.8505f, RF_FT_OK, 0.8505f},
        {85.05f, 100, 0, RF_FT_OK, 85.05f / 100},
        {50, 100, 0.8505f, RF_FT_OK, 0.8505f},  // FT wins over the ages
        {0, 0, 0, RF_FT_MISSING, 0},
        {85, 0, 0, RF_ONE_AGE, 0},
        {0, 100, 0, RF_ONE_AGE, 0},
        {-85, -100, 0, RF_AGE_NEGATIVE, 0},
        {85, -100, 0, RF_AGE_NEGATIVE, 0},
        {100, 85, 0, RF_FT_OUT, 0},  // corrected age below the raw age
        {100, 100, 0, RF_FT_OUT, 0},
        {0, 0, 1, RF_FT_OUT, 0},
        {0, 0, -0.5f, RF_FT_OUT, 0},
        {0, 0, 1.5f, RF_FT_OUT, 0},
    };
    for (const Case &k : cases) {
        rf_settings s;
        s.age = k.age;
        s.age_corr = k.age_corr;
        s.ft = k.ft;
        real ft = -1;
        EXPECT_EQ(rf_ejection_factor(s, &ft), k.status) << k.age << " " << k.age_corr << " " << k.ft;
        if (k.status == RF_FT_OK)
            EXPECT_EQ(ft, k.want);
        else
            EXPECT_EQ(ft, -1);
    }
}

namespace {

struct Parsed {
    rf_parse_result result;
    rf_settings set;
    std::string bad;
};

Parsed parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "radfit");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    Parsed p;
    p.result = rf_parse_options(int(argv.size()), argv.data(), &p.set, &p.bad);
    return p;
}

}  // namespace

TEST(RfParseOptions, StrictPairs)
{
    Parsed p = parse({"-age", "85", "-agec", "100", "-range", "20", "-FT", "0.7"});
    ASSERT_EQ(p.result, RF_RUN);
    EXPECT_EQ(p.set.age, 85);
    EXPECT_EQ(p.set.age_corr, 100);
    EXPECT_EQ(p.set.range, 20);
    EXPECT_EQ(p.set.ft, 0.7f);
    p = parse({"-a", "1", "-ac", "2", "-r", "3"});
    EXPECT_EQ(p.set.age + p.set.age_corr + p.set.range, 6);

    struct Case {
        std::vector<std::string> args;
        rf_parse_result result;
    };
    const Case cases[] = {
        {{"-h"}, RF_HELP},
        {{"-FT", "0.8", "-h"}, RF_HELP},
        {{"-r"}, RF_RUN},                    // option without value: ignored
        {{"20", "-r"}, RF_SYNTAX},           // value in option position
        {{"-FT", "0.8", "-r", "20", "20"}, RF_SYNTAX},
        {{"-r", "20", "-FT", "0.8", "-x"}, RF_SYNTAX},
        {{"-R", "20"}, RF_SYNTAX},           // options compare whole
        {{"-FT", "-r", "20"}, RF_BAD_VALUE}, // out of pairs: "-r" is a value
        {{"-FT", "0,85"}, RF_BAD_VALUE},
        {{"-r", "inf"}, RF_BAD_VALUE},
    };
    for (const Case &k : cases)
        EXPECT_EQ(parse(k.args).result, k.result) << k.args[0] << " " << k.args.size();
    EXPECT_EQ(parse({"-FT", "-r", "20"}).bad, "-FT -r");
    // "-h" as a value is a value, not a request for help.
    EXPECT_EQ(parse({"-r", "-h"}).result, RF_BAD_VALUE);
}
