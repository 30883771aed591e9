// The eigenfunction series of diffusion out of a sphere and a sheet, checked
// against closed forms: exact finite sums, the Poisson-summation form of the
// sphere series at small eta, and the method-of-images solutions for the
// concentration.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "m_series.h"

namespace {

constexpr double pi = std::numbers::pi;

// sum of exp(-k^2*eta)/k^2 over k = first, first+step, ..., last, in double.
double finite_sum(double eta, int first, int step, int last)
{
    double s = 0;
    for (int k = first; k <= last; k += step)
        s += std::exp(-double(k) * k * eta) / (double(k) * k);
    return s;
}

}  // namespace

TEST(SumExpRel, StopsOnTheExponentLimitAndAfterEightTerms)
{
    // Each row is a sum whose terms are known exactly: the exponent limit
    // k^2*eta > 80 (strict), and the floor of eight terms when epsi is so
    // large that the remainder test alone would stop at the first term.
    struct Case { const char *what; real epsi; int typ; real eta; double want; };
    const Case cases[] = {
        {"eta 81: even the first term is dropped", 1e-9f, 0, 81, 0.0},
        {"eta 80: only k = 1 (80 is not above 80)", 1e-9f, 0, 80, std::exp(-80.0)},
        {"eta 20, odd k: k = 3 gives 180 > 80", 1e-9f, 1, 20, std::exp(-20.0)},
        {"eta 2, all k: k = 1..6 (k = 7 gives 98)", 1e-12f, 0, 2, finite_sum(2, 1, 1, 6)},
        {"eta 0.5, odd k: k = 1..11 (k = 13 gives 84.5)", 1e-12f, 1, 0.5f, finite_sum(0.5, 1, 2, 11)},
        {"huge epsi, all k: eight terms k = 1..8", 1.0f, 0, 0.01f, finite_sum(0.01, 1, 1, 8)},
        {"huge epsi, odd k: eight terms k = 1..15", 1.0f, 1, 0.01f, finite_sum(0.01, 1, 2, 15)},
    };
    for (const Case &c : cases) {
        const double got = sum_exp_rel(c.epsi, c.typ, c.eta);
        EXPECT_NEAR(got, c.want, 2e-7 * c.want) << c.what;
        if (c.want == 0) {
            EXPECT_EQ(got, 0.0) << c.what;
        }
    }
}

TEST(SumExpRel, ReachesTheClosedFormWithinItsTolerance)
{
    // Poisson summation: sum_{k>=1} exp(-k^2 eta)/k^2
    //   = pi^2/6 - sqrt(pi*eta) + eta/2 + O(exp(-pi^2/eta)),
    // and for odd k: pi^2/8 - sqrt(pi*eta)/2 + O(exp(-pi^2/(4 eta))).
    // The remainder estimate assumes a geometric tail; for these slowly
    // decaying terms the true remainder is at most about twice the estimate,
    // and single-precision accumulation adds a few 1e-7 of the sum.
    for (double eta : {1e-4, 1e-3, 0.01, 0.05}) {
        for (real epsi : {1e-4f, 1e-5f}) {
            const double all = pi * pi / 6 - std::sqrt(pi * eta) + eta / 2;
            const double odd = pi * pi / 8 - std::sqrt(pi * eta) / 2;
            const double got_all = sum_exp_rel(epsi, 0, real(eta));
            const double got_odd = sum_exp_rel(epsi, 1, real(eta));
            EXPECT_NEAR(got_all, all, 2.5 * epsi + 1e-6) << "eta " << eta << " epsi " << epsi;
            EXPECT_NEAR(got_odd, odd, 2.5 * epsi + 1e-6) << "eta " << eta << " epsi " << epsi;
            // Dropping terms can only make the sum smaller.
            EXPECT_LE(got_all, all + 1e-6);
            EXPECT_LE(got_odd, odd + 1e-6);
        }
    }
}

TEST(SumExpRel, EndsAtTheLastTermWhenTheSeriesCannotConverge)
{
    // eta = 0 with epsi = 0: no stopping rule but k <= 999999 applies. The
    // sum of 1/k^2 then stalls in single precision once 1/k^2 falls under
    // half a unit of the running sum (k ~ 4500), i.e. about 2.2e-4 below
    // pi^2/6.
    const double got = sum_exp_rel(0, 0, 0);
    EXPECT_LT(got, pi * pi / 6);
    EXPECT_GT(got, pi * pi / 6 - 5e-4);
}

namespace {

// Method-of-images solutions for a uniform initial concentration 1 and a
// surface held at 0, with the time written through eta as in the series:
// sheet of half-thickness l, eta = pi^2 D t/(4 l^2), u = z/l;
// sphere of radius a, eta = pi^2 D t/a^2, u = r/a.
double sheet_images(double u, double eta)
{
    const double w = 4 * std::sqrt(eta) / pi;   // 2*sqrt(D t)/l
    double c = 1;
    for (int n = 0; n < 50; ++n) {
        const double sign = n % 2 == 0 ? 1 : -1;
        c -= sign * (std::erfc((2 * n + 1 - u) / w) + std::erfc((2 * n + 1 + u) / w));
    }
    return c;
}

double sphere_images(double u, double eta)
{
    const double w = 2 * std::sqrt(eta) / pi;   // 2*sqrt(D t)/a
    if (u == 0) {
        // Limit r -> 0 of (a/r)*[erfc((m-u)/w) - erfc((m+u)/w)].
        double c = 1;
        for (int n = 0; n < 50; ++n) {
            const double m = 2 * n + 1;
            c -= 4 / (std::sqrt(pi) * w) * std::exp(-m * m / (w * w));
        }
        return c;
    }
    double c = 1;
    for (int n = 0; n < 50; ++n) {
        const double m = 2 * n + 1;
        c -= (std::erfc((m - u) / w) - std::erfc((m + u) / w)) / u;
    }
    return c;
}

}  // namespace

TEST(SumExpConc, MatchesTheMethodOfImages)
{
    constexpr int npos = 11;
    for (double eta : {0.02, 0.1, 0.5, 2.0}) {
        std::vector<real> sph(npos), sh(npos);
        ASSERT_EQ(sum_exp_conc(1e-7f, 0, real(eta), npos, sph.data()), 0);
        ASSERT_EQ(sum_exp_conc(1e-7f, 1, real(eta), npos, sh.data()), 0);
        for (int i = 0; i < npos; ++i) {
            const double u = double(i) / (npos - 1);
            EXPECT_NEAR(sph[i], sphere_images(u, eta), 2e-6) << "sphere eta " << eta << " u " << u;
            EXPECT_NEAR(sh[i], sheet_images(u, eta), 2e-6) << "sheet eta " << eta << " u " << u;
        }
        EXPECT_EQ(sph[npos - 1], 0) << "the surface is held at 0";
        EXPECT_EQ(sh[npos - 1], 0);
    }
}

TEST(SumExpConc, GasLeftInsideIsWhatTheReleaseSeriesSays)
{
    // Mass balance: the mean concentration is the fraction not released,
    // 6/pi^2 * S (sphere, volume weight 3u^2) and 8/pi^2 * S_odd (sheet).
    constexpr int npos = 401;
    for (double eta : {0.05, 0.3, 1.0}) {
        std::vector<real> sph(npos), sh(npos);
        ASSERT_EQ(sum_exp_conc(1e-8f, 0, real(eta), npos, sph.data()), 0);
        ASSERT_EQ(sum_exp_conc(1e-8f, 1, real(eta), npos, sh.data()), 0);
        double m_sph = 0, m_sh = 0;   // Simpson's rule on [0, 1]
        for (int i = 0; i < npos; ++i) {
            const double u = double(i) / (npos - 1);
            const double w = (i == 0 || i == npos - 1) ? 1 : (i % 2 == 1 ? 4 : 2);
            m_sph += w * 3 * u * u * sph[i];
            m_sh += w * sh[i];
        }
        m_sph /= 3.0 * (npos - 1);
        m_sh /= 3.0 * (npos - 1);
        EXPECT_NEAR(m_sph, 6 / (pi * pi) * finite_sum(eta, 1, 1, 200), 1e-5) << eta;
        EXPECT_NEAR(m_sh, 8 / (pi * pi) * finite_sum(eta, 1, 2, 201), 1e-5) << eta;
    }
}

TEST(SumExpConc, InitialStateAndBadArguments)
{
    real c[3] = {-1, -1, -1};
    EXPECT_EQ(sum_exp_conc(1e-6f, 0, 0, 3, c), 0);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(c[2], 0);

    real centre = -1;
    EXPECT_EQ(sum_exp_conc(1e-7f, 0, 1.0f, 1, &centre), 0) << "one position: the centre";
    EXPECT_NEAR(centre, sphere_images(0, 1.0), 2e-6);

    real untouched = 7;
    EXPECT_EQ(sum_exp_conc(1e-6f, 0, 1.0f, 0, &untouched), 1);
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(sum_exp_conc(1e-6f, 1, 1.0f, 4, nullptr), 1);
}
