// Alpha production, ejection and the He age equation against the closed
// forms of Farley et al. (1996) and Ketcham et al. (2011) and the worked
// numbers of the physics sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/alpha.h"

using namespace models;

TEST(Alpha, AtomsPerGramFromConcentrations)
{
    // U = Th = 10 ppm: 238U, 235U and 232Th atoms per gram of the sheet.
    const Parents N = parents_from_ppm(10, 10, 0);
    EXPECT_NEAR(N[U238], 2.51177629e16, 1e8);
    EXPECT_NEAR(N[U235], 1.82253138e14, 1e6);
    EXPECT_NEAR(N[Th232], 2.59532461e16, 1e8);
    EXPECT_EQ(N[Sm147], 0);
    // 147Sm: 14.99 atom % of Sm of atomic weight 150.36.
    EXPECT_DOUBLE_EQ(parents_from_ppm(0, 0, 100)[Sm147], 0.1499 * 100e-6 * 6.02214076e23 / 150.36);
}

TEST(Alpha, RetainedFractionOfASphere)
{
    // f(R) = 1/2 - S/4R, f(50; S 20, R 60) = 0.675; all kept deeper than R - S.
    EXPECT_NEAR(retained_fraction(Geometry::Sphere, 60, 20, 60), 0.4166666667, 1e-10);
    EXPECT_NEAR(retained_fraction(Geometry::Sphere, 50, 20, 60), 0.675, 1e-12);
    EXPECT_EQ(retained_fraction(Geometry::Sphere, 39.9, 20, 60), 1);
    // A stopping distance beyond the radius: nothing stays near the centre.
    EXPECT_EQ(retained_fraction(Geometry::Sphere, 1, 50, 30), 0);
    // Slab: each face within S takes (1 - d/S)/2.
    EXPECT_NEAR(retained_fraction(Geometry::Slab, 10, 5, 10), 0.5, 1e-15);
    EXPECT_NEAR(retained_fraction(Geometry::Slab, 8, 5, 10), 1 - 0.5 * (1 - 2.0 / 5), 1e-15);
    EXPECT_NEAR(retained_fraction(Geometry::Slab, 0, 15, 10), 1 - 2 * 0.5 * (1 - 10.0 / 15), 1e-15);
}

// The exact cell means, summed over cells that tile the grain, give the
// whole-grain FT of the closed forms; a fine midpoint quadrature of the
// point function gives the same mean over one cell.
TEST(Alpha, CellMeansTileToTheClosedFormFT)
{
    struct Case {
        Geometry geometry;
        double S, R;
    } cases[] = {{Geometry::Sphere, 20, 60}, {Geometry::Sphere, 18.81, 35}, {Geometry::Sphere, 45, 30},
                 {Geometry::Sphere, 70, 30}, {Geometry::Slab, 20, 60}, {Geometry::Slab, 25, 10}};
    for (const Case &c : cases) {
        for (int cells : {1, 7, 64}) {
            double sum = 0;
            for (int j = 0; j < cells; ++j) {
                const double a = c.R * j / cells, b = c.R * (j + 1) / cells;
                const double volume = c.geometry == Geometry::Sphere ? (b * b * b - a * a * a) / (c.R * c.R * c.R)
                                                                     : (b - a) / c.R;
                sum += volume * retained_in_cell(c.geometry, a, b, c.S, c.R);
            }
            EXPECT_NEAR(sum, ft_uniform(c.geometry, c.S, c.R), 1e-13) << c.S << " " << c.R << " " << cells;
        }
        const double a = 0.3 * c.R, b = 0.95 * c.R;
        double num = 0, den = 0;
        const int n = 200000;
        for (int k = 0; k < n; ++k) {
            const double r = a + (b - a) * (k + 0.5) / n;
            const double w = c.geometry == Geometry::Sphere ? r * r : 1;
            num += w * retained_fraction(c.geometry, r, c.S, c.R);
            den += w;
        }
        EXPECT_NEAR(retained_in_cell(c.geometry, a, b, c.S, c.R), num / den, 1e-9);
    }
    EXPECT_NEAR(ft_uniform(Geometry::Sphere, 20, 60), 0.7523148148, 1e-10);
    EXPECT_EQ(ft_uniform(Geometry::Sphere, 120, 60), 0);
    // Slab beyond S = 2L: the fraction kept is L/S.
    EXPECT_NEAR(ft_uniform(Geometry::Slab, 40, 10), 0.25, 1e-15);
}

TEST(Alpha, KetchamFTOfA60MicronSphere)
{
    const double apatite[] = {0.7668007178, 0.7304977523, 0.7250622513, 0.9259353379};
    const double zircon[] = {0.8067129713, 0.7760766016, 0.7714363496, 0.9405312066};
    std::array<double, kIsotopes> fa{}, fz{};
    for (int i = 0; i < kIsotopes; ++i) {
        const Isotope iso = static_cast<Isotope>(i);
        fa[i] = ft_chain(Geometry::Sphere, chain_stops(Mineral::Apatite, Stopping::Ketcham2011, iso), 60);
        fz[i] = ft_chain(Geometry::Sphere, chain_stops(Mineral::Zircon, Stopping::Ketcham2011, iso), 60);
        EXPECT_NEAR(fa[i], apatite[i], 1e-10);
        EXPECT_NEAR(fz[i], zircon[i], 1e-10);
    }
    // U = Th = 10 ppm: production-weighted FT.
    const Parents N = parents_from_ppm(10, 10, 0);
    EXPECT_NEAR(ft_weighted(N, fa), 0.7576514911, 1e-10);
    EXPECT_NEAR(ft_weighted(N, fz), 0.7989816533, 1e-10);
}

// Per-alpha distances: each chain's mean is Farley et al.'s published chain
// mean, and the zircon 238U chain reproduces their per-alpha values.
TEST(Alpha, FarleyPerAlphaDistances)
{
    const double means[2][3] = {{19.68, 22.83, 22.46}, {16.97, 19.64, 19.32}};
    const Mineral minerals[2] = {Mineral::Apatite, Mineral::Zircon};
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 3; ++i) {
            const ChainStops s = chain_stops(minerals[m], Stopping::Farley1996, static_cast<Isotope>(i));
            double mean = 0, shares = 0;
            for (std::size_t k = 0; k < s.distance_um.size(); ++k) {
                mean += s.share[k] * s.distance_um[k];
                shares += s.share[k];
            }
            EXPECT_NEAR(mean, means[m][i], 1e-12);
            EXPECT_NEAR(shares, 1, 1e-15);
            // A spread of distances keeps more alphas than their mean would
            // (FT is convex in S): FT above the chain-mean FT, within 1 %.
            const double ft_mean = ft_uniform(Geometry::Sphere, means[m][i], 60);
            EXPECT_GT(ft_chain(Geometry::Sphere, s, 60), ft_mean);
            EXPECT_LT(ft_chain(Geometry::Sphere, s, 60), ft_mean * 1.01);
        }
    const double published[] = {11.78, 14.09, 13.73, 14.13, 17.32, 19.69, 28.56, 16.48};
    const ChainStops z = chain_stops(Mineral::Zircon, Stopping::Farley1996, U238);
    ASSERT_EQ(z.distance_um.size(), 8u);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(z.distance_um[k], published[k], 0.04) << k;
    // Sm: no Farley value, the Ketcham et al. distance.
    EXPECT_EQ(chain_stops(Mineral::Apatite, Stopping::Farley1996, Sm147).distance_um[0], 5.93);
}

TEST(Alpha, HeAgeEquation)
{
    // U = 100, Th = 50 ppm closed for 50 Myr, then with apatite R = 60
    // ejection: the raw age of the ejected He.
    const Parents N = parents_from_ppm(100, 50, 0);
    const std::array<double, kIsotopes> all{1, 1, 1, 1};
    const double He = he_ingrown(N, 50, all);
    EXPECT_NEAR(He, 1.8218557460e16, 1e7);
    EXPECT_NEAR(he_age(N, He), 50, 1e-10);
    std::array<double, kIsotopes> ft{};
    for (int i = 0; i < kIsotopes; ++i)
        ft[i] = ft_chain(Geometry::Sphere, chain_stops(Mineral::Apatite, Stopping::Ketcham2011,
                                                        static_cast<Isotope>(i)), 60);
    const double ejected = he_ingrown(N, 50, ft);
    EXPECT_NEAR(ejected, 1.3866135656e16, 1e7);
    EXPECT_NEAR(he_age(N, ejected), 38.09432332, 1e-8);
    // Old and young ages, and Sm alone, solve to 1e-12.
    const Parents sm = parents_from_ppm(0, 0, 200);
    for (double t : {1e-3, 4000.0})
        for (const Parents &p : {N, sm})
            EXPECT_NEAR(he_age(p, he_ingrown(p, t, all)), t, 1e-11 * t);
    EXPECT_EQ(he_age(N, 0), 0);
    // No number in, no age out: NaN, never a plausible 0 or a huge age.
    EXPECT_TRUE(std::isnan(he_age(N, std::nan(""))));
    EXPECT_TRUE(std::isnan(he_age(N, std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(he_age(parents_from_ppm(0, 0, 0), He)));
}
