// Split-R-hat and the effective sample size on sequences whose answers are
// known: independent draws, chains stuck apart, and an autoregressive
// process whose autocorrelation time is (1 + phi)/(1 - phi).
#include <gtest/gtest.h>

#include <cmath>

#include "inversion/diagnostics.h"
#include "inversion/rng.h"

using namespace inversion;

namespace {

std::vector<std::vector<double>> ar1(double phi, int chains, int n, double shift = 0)
{
    std::vector<std::vector<double>> out;
    for (int c = 0; c < chains; ++c) {
        Rng rng(99, c);
        std::vector<double> x(n);
        double v = rng.normal() / std::sqrt(1 - phi * phi);
        for (int i = 0; i < n; ++i) {
            v = phi * v + rng.normal();
            x[i] = v + shift * c;
        }
        out.push_back(x);
    }
    return out;
}

}  // namespace

TEST(Diagnostics, IndependentDraws)
{
    const auto v = ar1(0, 4, 20000);
    EXPECT_NEAR(split_rhat(v), 1, 0.005);
    EXPECT_NEAR(effective_sample_size(v), 80000, 0.1 * 80000);
}

TEST(Diagnostics, AutocorrelatedDraws)
{
    // tau = (1 + 0.9)/(1 - 0.9) = 19: ESS about 80000/19.
    const auto v = ar1(0.9, 4, 20000);
    EXPECT_NEAR(effective_sample_size(v), 80000 / 19.0, 0.15 * 80000 / 19.0);
    EXPECT_LT(split_rhat(v), 1.02);
}

TEST(Diagnostics, ChainsThatDisagree)
{
    // Means 0, 3, 6, 9 with unit spread: far from mixed.
    const auto v = ar1(0, 4, 5000, 3);
    EXPECT_GT(split_rhat(v), 2);
    EXPECT_LT(effective_sample_size(v), 100);
    // A constant has no spread to compare.
    EXPECT_TRUE(std::isnan(split_rhat({{1, 1, 1, 1}, {1, 1, 1, 1}})));
    EXPECT_TRUE(std::isnan(effective_sample_size({{1, 1, 1, 1}, {1, 1, 1, 1}})));
}
