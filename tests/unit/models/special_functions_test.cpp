// The special functions against published tables and closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "models/special_functions.h"

using namespace models;

TEST(SpecialFunctions, ExponentialIntegralE2)
{
    // Abramowitz and Stegun (1964) Table 5.1, E2(x) to 9 decimals, on both
    // sides of x = 1 where the series gives way to the continued fraction.
    struct Case {
        double x, e2;
    } table[] = {{0.5, 0.326643862}, {1.0, 0.148495507}, {2.0, 0.037534262}, {5.0, 0.000996469}};
    for (const Case &c : table)
        EXPECT_NEAR(scaled_e2(c.x) * std::exp(-c.x), c.e2, 6e-10) << c.x;

    // Below 1, E2 = e^-x - x E1 is well conditioned, with E1 from its
    // convergent series -gamma - ln x - sum (-x)^k/(k k!).
    for (double x : {0.01, 0.2, 0.7, 0.999}) {
        double e1 = -std::numbers::egamma - std::log(x), term = 1;
        for (int k = 1; k < 60; ++k) {
            term *= -x / k;
            e1 -= term / k;
        }
        EXPECT_NEAR(scaled_e2(x), (std::exp(-x) - x * e1) * std::exp(x), 1e-14) << x;
    }

    // Far out, e^x E2(x) = (1/x) sum over k of (-1)^k (k + 1)! / x^k, an
    // asymptotic series whose smallest term at x = 700 is far below 1e-16.
    for (double x : {150.0, 700.0}) {
        double sum = 0, term = 1 / x;
        for (int k = 0; k < 25; ++k) {
            sum += term;
            term *= -(k + 2) / x;
        }
        EXPECT_NEAR(scaled_e2(x) / sum, 1, 2e-15) << x;
    }
}

TEST(SpecialFunctions, LogGammaAndTheChiSquareTail)
{
    double log_factorial = 0;
    for (int n = 1; n <= 30; ++n) {
        log_factorial += std::log(n);
        EXPECT_NEAR(log_gamma(n + 1.0), log_factorial, 1e-13 * log_factorial + 1e-15) << n;
    }
    EXPECT_NEAR(log_gamma(0.5), 0.5 * std::log(std::numbers::pi), 1e-15);

    // Q(a, x) in closed form for a = 1/2, 1, 2, 3 on either side of the
    // switch between series and continued fraction (x = a + 1).
    for (double x : {0.05, 0.9, 1.7, 2.5, 4.2, 9.0, 30.0}) {
        EXPECT_NEAR(gamma_q(0.5, x), std::erfc(std::sqrt(x)), 1e-15) << x;
        EXPECT_NEAR(gamma_q(1, x), std::exp(-x), 1e-15) << x;
        EXPECT_NEAR(gamma_q(2, x), std::exp(-x) * (1 + x), 1e-15) << x;
        EXPECT_NEAR(gamma_q(3, x), std::exp(-x) * (1 + x + x * x / 2), 1e-15) << x;
    }
    EXPECT_EQ(gamma_q(2.5, 0), 1.0);

    // Galbraith's statistics of the sheet's counts: 4 and 19 degrees of
    // freedom. Even degrees in closed form, e^(-x/2) sum of (x/2)^k/k!.
    EXPECT_NEAR(chi_square_upper_tail(11.50750192, 4), 0.02141523034, 1e-11);
    EXPECT_NEAR(chi_square_upper_tail(11.50750192, 4), std::exp(-11.50750192 / 2) * (1 + 11.50750192 / 2), 1e-15);
    // (X2 is given to 8 digits: its rounding moves P by up to 1e-9.)
    EXPECT_NEAR(chi_square_upper_tail(10.8365822, 19), 0.9292129985, 1e-9);
    EXPECT_NEAR(chi_square_upper_tail(3.84145882069, 1), 0.05, 1e-12);   // the 95 % point of chi2(1)
    EXPECT_EQ(chi_square_upper_tail(0, 0), 1.0);
}
