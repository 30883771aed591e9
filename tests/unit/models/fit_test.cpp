// Fit statistics of a path: z-scores of ages and mean lengths, the
// Kolmogorov-Smirnov distance of a length set and its p-value, and the
// verdict, against hand calculations and the published tables of the
// Kolmogorov distribution.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "models/fit.h"
#include "models/fission_track.h"
#include "models/lengths.h"

using namespace models;

namespace {

// One Gaussian component, N(14, 1): the truncation at 2.18 um lies 11.8
// sigma below the mean and changes nothing a double can hold.
LengthDistribution gaussian_14_1()
{
    LengthDistribution f;
    f.assign({{1.0, 14.0, 1.0}}, kShortestTrack);
    return f;
}

}  // namespace

TEST(Fit, ZScoresOfAnAgeAndOfTheMeanLength)
{
    // Normal table: P(|Z| >= 1.959963985) = 0.05, P(|Z| >= 2.575829304) =
    // 0.01, P(|Z| >= 1) = 0.3173105079.
    EXPECT_NEAR(two_sided_p(1.959963985), 0.05, 1e-10);
    EXPECT_NEAR(two_sided_p(-2.575829304), 0.01, 1e-10);
    EXPECT_NEAR(two_sided_p(1), 0.3173105079, 1e-10);
    EXPECT_EQ(two_sided_p(0), 1);

    // 55 Ma predicted for 50 +- 3 Ma with a model error of 4 Ma: sigma 5, z 1.
    const ZFit age = age_fit(55, 50, 3, 4);
    EXPECT_DOUBLE_EQ(age.sigma, 5);
    EXPECT_DOUBLE_EQ(age.z, 1);
    EXPECT_NEAR(age.p, 0.3173105079, 1e-10);
    EXPECT_DOUBLE_EQ(age_fit(45, 50, 5, 0).z, -1);

    // Lengths 13, 14.5, 15.5 against N(14, 1): mean 14 + 1/3, standard error
    // 1/sqrt(3), z = 1/sqrt(3), p = erfc(1/sqrt(6)) = 0.5637028617.
    const LengthDistribution f = gaussian_14_1();
    const ZFit mtl = mean_length_fit({13, 14.5, 15.5}, f);
    EXPECT_NEAR(mtl.observed, 14 + 1.0 / 3, 1e-12);
    EXPECT_NEAR(mtl.predicted, 14, 1e-12);
    EXPECT_NEAR(mtl.sigma, 1 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(mtl.z, 1 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(mtl.p, 0.5637028617, 1e-9);

    // A path that leaves no track: no predicted mean, p = 0.
    LengthDistribution none;
    none.assign({}, kShortestTrack);
    ASSERT_TRUE(none.empty());
    const ZFit lost = mean_length_fit({13, 14}, none);
    EXPECT_TRUE(std::isnan(lost.predicted) && std::isnan(lost.z));
    EXPECT_EQ(lost.p, 0);
}

TEST(Fit, KolmogorovSmirnovDistanceByHand)
{
    // Sorted 13, 14.5, 15.5 against N(14, 1): F = Phi(-1), Phi(0.5), Phi(1.5)
    // = 0.1586552539, 0.6914624613, 0.9331927987; the largest gap is
    // F(14.5) - 1/3 = 0.3581291280 (the others: 1/3 - 0.1587, 0.1587 - 0,
    // 2/3 - 0.6915 < 0, 1 - 0.9332, 0.9332 - 2/3).
    const LengthDistribution f = gaussian_14_1();
    EXPECT_NEAR(f.cdf(13), 0.1586552539, 1e-10);
    EXPECT_NEAR(f.cdf(14.5), 0.6914624613, 1e-10);
    EXPECT_NEAR(ks_distance({15.5, 13, 14.5}, f), 0.6914624613 - 1.0 / 3, 1e-10);
    // A single length at the median: the gap is 1/2 on both sides.
    EXPECT_NEAR(ks_distance({14}, f), 0.5, 1e-12);
    // No track left: every observed length lies beyond a distribution of 0.
    LengthDistribution none;
    none.assign({}, kShortestTrack);
    EXPECT_EQ(ks_distance({12, 14}, none), 1);
    EXPECT_EQ(kolmogorov_p(1, 2), 0);
}

TEST(Fit, KolmogorovPValuesAgainstPublishedTables)
{
    // Critical values of the two-sided statistic (Miller 1956, J. Am. Stat.
    // Assoc. 51:111, given to 5 decimals): P(D_n >= d) = alpha.
    const struct {
        std::size_t n;
        double d, alpha;
    } table[] = {
        {5, 0.56328, 0.05}, {10, 0.40925, 0.05}, {20, 0.29408, 0.05}, {30, 0.24170, 0.05},
        {40, 0.21012, 0.05}, {10, 0.48893, 0.01}, {20, 0.35241, 0.01},
    };
    // The table's rounding of d moves p by less than 3e-5.
    for (const auto &c : table)
        EXPECT_NEAR(kolmogorov_p(c.d, c.n), c.alpha, 3e-5) << c.n << " " << c.d;
    // Marsaglia, Tsang and Wang's own example: P(D_10 < 0.274) = 0.6284796154565043.
    EXPECT_NEAR(kolmogorov_p(0.274, 10), 1 - 0.6284796154565043, 1e-13);
    // Closed forms: one length, P(D_1 >= d) = 2 (1 - d) on [1/2, 1]; for d of
    // at least 1 - 1/n, P(D_n >= d) = 2 (1 - d)^n; never below 1/(2n).
    EXPECT_NEAR(kolmogorov_p(0.8, 1), 0.4, 1e-14);
    EXPECT_NEAR(kolmogorov_p(0.9, 5), 2 * std::pow(0.1, 5), 1e-15);
    EXPECT_EQ(kolmogorov_p(0.05, 10), 1);
    EXPECT_EQ(kolmogorov_p(0.3, 0), 1);
    // Beyond 10000 lengths, Kolmogorov's limit: the 5 % and 1 % points of
    // sqrt(n) D are 1.35810 and 1.62762.
    for (std::size_t n : {10001u, 50000u}) {
        const double scale = std::sqrt(double(n)) + 0.12 + 0.11 / std::sqrt(double(n));
        EXPECT_NEAR(kolmogorov_p(1.35810 / scale, n), 0.05, 1e-5);
        EXPECT_NEAR(kolmogorov_p(1.62762 / scale, n), 0.01, 1e-5);
    }
}

// Where the exact distribution hands over to the closed tail form (n of 100
// or more, n d^2 = 3.76), p stays continuous; it never rises with d.
TEST(Fit, KolmogorovPIsContinuousAndFalls)
{
    for (std::size_t n : {3u, 20u, 60u, 100u, 500u}) {
        double last = 1;
        for (double d = 0.005; d < 1; d += 0.005) {
            const double p = kolmogorov_p(d, n);
            EXPECT_LE(p, last) << n << " " << d;
            last = p;
        }
    }
    for (std::size_t n : {100u, 500u}) {
        const double d = std::sqrt(3.76 / double(n));
        EXPECT_NEAR(kolmogorov_p(d * (1 + 1e-12), n) / kolmogorov_p(d, n), 1, 1e-3) << n;
    }
}

TEST(Fit, VerdictOfAPath)
{
    EXPECT_EQ(verdict_of({0.9, 0.5}), Verdict::Good);
    EXPECT_EQ(verdict_of({0.9, 0.4999}), Verdict::Acceptable);
    EXPECT_EQ(verdict_of({0.05, 0.7}), Verdict::Acceptable);
    EXPECT_EQ(verdict_of({0.7, 0.0499, 1}), Verdict::Poor);
    EXPECT_EQ(verdict_of({}), Verdict::None);
    EXPECT_STREQ(verdict_name(Verdict::Good), "good");
    EXPECT_STREQ(verdict_name(Verdict::Acceptable), "acceptable");
    EXPECT_STREQ(verdict_name(Verdict::Poor), "poor");
    EXPECT_STREQ(verdict_name(Verdict::None), "");
}
