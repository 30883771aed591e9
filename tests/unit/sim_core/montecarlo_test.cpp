// The Monte Carlo against exact values: closed forms for spheres and boxes,
// the broken-face identities, the design's reference figures, an exact
// quadrature of the set covariogram, and the zoned sphere. Every comparison
// allows 5 standard deviations of the estimate; the seed is fixed, so each
// test is deterministic and still fails on a real fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "sim/montecarlo.h"
#include "sim/results.h"

#include "../gauss_legendre.h"

namespace {

constexpr double kPi = std::numbers::pi;

GrainSpec spec(GrainShape shape, GrainEnds ends, double W, double L, double H, double a = 90,
               double b = 90, double g = 90)
{
    return GrainSpec{shape, ends, W, L, H, a, b, g};
}

struct Estimate {
    double ft, sigma;
};

McGrain mc_grain(const GrainSpec &s, std::vector<Zone> zones = {})
{
    McGrain g;
    std::string err;
    EXPECT_TRUE(Grain::build(s, &g.body, &err)) << err;
    g.zonation = Zonation(std::move(zones));
    return g;
}

Estimate run(const GrainSpec &s, double S, long long events = 400000, std::vector<Zone> zones = {},
             GrainTally *tally = nullptr)
{
    std::vector<McGrain> grains{mc_grain(s, std::move(zones))};
    McSettings set;
    set.seed = 12345;
    set.threads = 2;
    set.events = events;
    std::vector<GrainTally> t;
    std::string err;
    EXPECT_TRUE(run_monte_carlo(grains, &S, 1, set, nullptr, &t, &err)) << err;
    if (tally)
        *tally = t[0];
    const double ft = static_cast<double>(t[0].retained[0]) / static_cast<double>(t[0].events);
    return {ft, std::sqrt(ft * (1 - ft) / static_cast<double>(events))};
}

// 5 sigma, and the rounding of a figure quoted to 5 decimals.
#define EXPECT_FT(est, exact, what) \
    EXPECT_NEAR((est).ft, (exact), 5 * (est).sigma + 5e-6) << (what)

double box_ft(double a, double b, double c, double S)
{
    return 1 - S / 2 * (1 / a + 1 / b + 1 / c) +
           2 / (3 * kPi) * S * S * (1 / (a * b) + 1 / (b * c) + 1 / (c * a)) -
           S * S * S / (4 * kPi * a * b * c);
}

// The same with c endless.
double bar_ft(double a, double b, double S)
{
    return 1 - S / 2 * (1 / a + 1 / b) + 2 / (3 * kPi) * S * S / (a * b);
}

// FT of a sphere of radius R with parents zoned by depth, from the retained
// fraction at radius r (1 inside R - S, else 1/2 + (R^2 - r^2 - S^2)/(4 r S))
// integrated exactly over r^2 dr between the zone boundaries.
double zoned_sphere_ft(double R, double S, const std::vector<Zone> &zones)
{
    std::vector<double> cuts{0, R};
    if (R - S > 0)
        cuts.push_back(R - S);
    for (const Zone &z : zones)
        if (z.size > 0 && z.size < R)
            cuts.push_back(R - z.size);
    std::sort(cuts.begin(), cuts.end());
    const Zonation zon(zones);
    auto F = [&](double r) { return r * r * r / 6 + (R * R - S * S) * r * r / (8 * S) - r * r * r * r / (16 * S); };
    double num = 0, den = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double r0 = cuts[i], r1 = cuts[i + 1];
        const double c = zon.ratio(R - 0.5 * (r0 + r1));
        const double vol = (r1 * r1 * r1 - r0 * r0 * r0) / 3;
        num += c * (r1 <= R - S ? vol : F(r1) - F(r0));
        den += c * vol;
    }
    return num / den;
}

// Exact FT of a convex polytope K: the mean over directions u of
// V(K and K - S u) / V(K), by Gauss-Legendre quadrature over u_z in [0, 1]
// and phi in [0, phi_max] (the body is symmetric under z -> -z and under the
// reflections that make [0, phi_max] a fundamental domain of phi).
double covariogram_ft(const std::vector<HalfSpace> &K, double S, double phi_max, int nz, int nphi)
{
    PolytopeMeasure m;
    EXPECT_TRUE(polytope_measure(K.data(), static_cast<int>(K.size()), &m));
    const double V = m.volume;
    std::vector<double> zx, zw, px, pw;
    gauss_legendre(nz, 0, 1, &zx, &zw);
    gauss_legendre(nphi, 0, phi_max, &px, &pw);
    double sum = 0;
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < nphi; ++j) {
            const double s = std::sqrt(1 - zx[i] * zx[i]);
            const Vec3 u{s * std::cos(px[j]), s * std::sin(px[j]), zx[i]};
            std::vector<HalfSpace> both = K;
            for (const HalfSpace &h : K)
                both.push_back({h.n, h.b - S * dot(h.n, u)});
            PolytopeMeasure mi;
            const double vi = polytope_measure(both.data(), static_cast<int>(both.size()), &mi) ? mi.volume : 0;
            sum += zw[i] * pw[j] * vi;
        }
    return sum / (phi_max * V);
}

}  // namespace

TEST(MonteCarlo, SphereMatchesTheAnalyticFormula)
{
    struct Case {
        double R, S;
    } cases[] = {{50, 20}, {100, 20}, {50, 50}, {30, 45}, {50, 95}, {50, 99.5}, {50, 100}};
    for (const Case &c : cases) {
        const double exact = 1 - 3 * c.S / (4 * c.R) + std::pow(c.S / c.R, 3) / 16;
        EXPECT_NEAR(sphere_ft(c.S, c.R), exact, 1e-15);
        EXPECT_FT(run(spec(GrainShape::Sphere, GrainEnds::None, c.R, 0, 0), c.S), exact, c.S);
        // An ellipsoid with equal axes is the same sphere.
        EXPECT_FT(run(spec(GrainShape::Ellipsoid, GrainEnds::None, 2 * c.R, 2 * c.R, 2 * c.R), c.S),
                  exact, c.S);
    }
    EXPECT_EQ(run(spec(GrainShape::Sphere, GrainEnds::None, 50, 0, 0), 100).ft, 0.0);
    // The design's figures.
    EXPECT_FT(run(spec(GrainShape::Sphere, GrainEnds::None, 50, 0, 0), 20), 0.70400, "sphere 50");
    EXPECT_FT(run(spec(GrainShape::Ellipsoid, GrainEnds::None, 200, 200, 200), 20), 0.85050, "ellipsoid");
}

TEST(MonteCarlo, BoxesMatchTheBoxFormula)
{
    using S = GrainShape;
    using E = GrainEnds;
    struct Case {
        GrainSpec g;
        double a, b, c, S;
    } cases[] = {
        {spec(S::TetragonalPrism, E::None, 100, 200, 300), 100, 200, 300, 20},
        {spec(S::TetragonalPrism, E::None, 60, 80, 100), 60, 80, 100, 50},
        {spec(S::TetragonalPrism, E::None, 100, 100, 100), 100, 100, 100, 100},
        // Right angles make a monoclinic or a triclinic grain a box.
        {spec(S::Monoclinic, E::None, 100, 200, 300, 90, 90, 90), 100, 200, 300, 20},
        {spec(S::Triclinic, E::None, 100, 200, 300, 90, 90, 90), 100, 200, 300, 20},
    };
    for (const Case &c : cases)
        EXPECT_FT(run(c.g, c.S), box_ft(c.a, c.b, c.c, c.S), c.a + c.b + c.c + c.S);
    EXPECT_NEAR(box_ft(100, 200, 300, 20), 0.82505, 5e-6);   // the design's default grain
}

TEST(MonteCarlo, BrokenFacesGiveTheLongerCrystal)
{
    using S = GrainShape;
    using E = GrainEnds;
    // One broken end: the crystal twice as long; two: an endless prism.
    EXPECT_FT(run(spec(S::TetragonalPrism, E::OneBroken, 100, 200, 300), 20), box_ft(100, 200, 600, 20), "1bf");
    EXPECT_NEAR(box_ft(100, 200, 600, 20), 0.83965, 5e-6);
    EXPECT_FT(run(spec(S::TetragonalPrism, E::TwoBroken, 100, 200, 300), 20), bar_ft(100, 200, 20), "2bf");
    EXPECT_FT(run(spec(S::TetragonalPrism, E::TwoBroken, 100, 200, 30), 25), bar_ft(100, 200, 25), "thin 2bf");
    EXPECT_FT(run(spec(S::Triclinic, E::OneBroken, 100, 200, 300, 90, 90, 90), 20), box_ft(100, 200, 600, 20), "tri 1bf");
    EXPECT_FT(run(spec(S::Triclinic, E::TwoBroken, 100, 200, 300, 90, 90, 90), 20), bar_ft(100, 200, 20), "tri 2bf");
    // Half of the 2-pyramid crystal of the design (FT 0.77943) with one broken end.
    EXPECT_FT(run(spec(S::TetragonalPrism, E::PyramidAndBroken, 100, 100, 150), 20), 0.77943, "1py+1bf");
    // Half of the design's cylinder 40 x 120 (FT 0.68621), and an endless one.
    EXPECT_FT(run(spec(S::Cylinder, E::OneBroken, 40, 0, 60), 20), 0.68621, "cylinder 1bf");
    EXPECT_FT(run(spec(S::Cylinder, E::TwoBroken, 50, 0, 200), 20), 0.80101, "cylinder 2bf");
    EXPECT_FT(run(spec(S::Cylinder, E::TwoBroken, 50, 0, 20), 20), 0.80101, "short cylinder 2bf");
    // An oblique triclinic fragment and the whole crystal twice as long.
    const Estimate half = run(spec(S::Triclinic, E::OneBroken, 100, 150, 200, 100, 110, 95), 30);
    const Estimate whole = run(spec(S::Triclinic, E::None, 100, 150, 400, 100, 110, 95), 30, 400001);
    EXPECT_NEAR(half.ft, whole.ft, 5 * std::hypot(half.sigma, whole.sigma));
}

TEST(MonteCarlo, DesignReferenceShapes)
{
    using S = GrainShape;
    using E = GrainEnds;
    EXPECT_FT(run(spec(S::Cylinder, E::None, 40, 0, 120), 20), 0.68621, "cylinder");
    EXPECT_FT(run(spec(S::HexagonalPrism, E::None, 50, 0, 200), 20), 0.73632, "hexagonal");
    EXPECT_FT(run(spec(S::TetragonalPrism, E::TwoPyramids, 100, 100, 300), 20), 0.77943, "2py");
}

TEST(MonteCarlo, PolytopesMatchTheirSetCovariogram)
{
    // The quadrature reproduces the box formula...
    const std::vector<HalfSpace> box{{{1, 0, 0}, 50},  {{-1, 0, 0}, 50}, {{0, 1, 0}, 100},
                                     {{0, -1, 0}, 100}, {{0, 0, 1}, 150}, {{0, 0, -1}, 150}};
    EXPECT_NEAR(covariogram_ft(box, 20, kPi / 2, 24, 24), box_ft(100, 200, 300, 20), 1e-4);
    // ...and gives the exact FT of a regular hexagonal prism of circumradius
    // 40 and length 250 with two pyramids (its own half-spaces: six sides at
    // the inradius r, twelve roof faces at 45 degrees from z = r to 250 - r).
    const double R = 40, H = 250, r = std::sqrt(3.0) * R / 2, s2 = std::sqrt(0.5);
    std::vector<HalfSpace> hex;
    for (int k = 0; k < 6; ++k) {
        const double t = kPi / 6 + k * kPi / 3;
        const Vec3 m{std::cos(t), std::sin(t), 0};
        hex.push_back({m, r});
        hex.push_back({{s2 * m.x, s2 * m.y, s2}, s2 * (r + H - r)});
        hex.push_back({{s2 * m.x, s2 * m.y, -s2}, s2 * (r - r)});
    }
    const double exact = covariogram_ft(hex, 20, kPi / 6, 24, 16);
    EXPECT_FT(run(spec(GrainShape::HexagonalPrism, GrainEnds::TwoPyramids, R, 0, H), 20), exact, exact);
}

TEST(MonteCarlo, ZonedSphereMatchesTheRadialIntegral)
{
    const std::vector<Zone> design{{10, 0.5}};
    EXPECT_NEAR(zoned_sphere_ft(50, 20, design), 0.76538, 5e-6);
    GrainTally t;
    EXPECT_FT(run(spec(GrainShape::Sphere, GrainEnds::None, 50, 0, 0), 20, 400000, design, &t), 0.76538, "zoned");
    // The grain's mean concentration: 1 - 0.5 (1 - (40/50)^3).
    const McGrain g = mc_grain(spec(GrainShape::Sphere, GrainEnds::None, 50, 0, 0), design);
    const double cbar = 1 - 0.5 * (1 - 0.512);
    const double p = cbar / 1.0;   // acceptance probability among points inside
    EXPECT_NEAR(mean_ratio(g, t), cbar, 5 * std::sqrt(p * (1 - p) / static_cast<double>(t.inside)));

    // Ratios above 1, a depleted rim, and a zone listed out of order (empty).
    const std::vector<Zone> zones{{5, 0.0}, {15, 3.0}, {12, 9.0}, {30, 0.25}};
    const double exact = zoned_sphere_ft(60, 25, zones);
    EXPECT_FT(run(spec(GrainShape::Sphere, GrainEnds::None, 60, 0, 0), 25, 400000, zones), exact, exact);
    // The same zoning in an ellipsoid with equal axes.
    EXPECT_FT(run(spec(GrainShape::Ellipsoid, GrainEnds::None, 120, 120, 120), 25, 400000, zones), exact, "ellipsoid");
}

TEST(MonteCarlo, ResultsDoNotDependOnTheNumberOfThreads)
{
    std::vector<McGrain> grains{mc_grain(spec(GrainShape::TetragonalPrism, GrainEnds::OnePyramid, 80, 90, 200)),
                                mc_grain(spec(GrainShape::Sphere, GrainEnds::None, 40, 0, 0), {{8, 0.3}})};
    const double S[3] = {18, 20, 22};
    std::vector<std::vector<GrainTally>> runs;
    for (int threads : {1, 2, 5}) {
        McSettings set;
        set.seed = 7;
        set.threads = threads;
        set.events = 3 * kBlockEvents + 17;
        std::vector<GrainTally> t;
        std::string err;
        ASSERT_TRUE(run_monte_carlo(grains, S, 3, set, nullptr, &t, &err)) << err;
        runs.push_back(t);
    }
    for (size_t r = 1; r < runs.size(); ++r)
        for (size_t g = 0; g < grains.size(); ++g) {
            EXPECT_EQ(runs[r][g].events, 3 * kBlockEvents + 17);
            EXPECT_EQ(runs[r][g].inside, runs[0][g].inside);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(runs[r][g].retained[c], runs[0][g].retained[c]);
        }
    // A longer stopping distance never keeps more alphas from the same starts.
    EXPECT_GT(runs[0][0].retained[0], runs[0][0].retained[1]);
    EXPECT_GT(runs[0][0].retained[1], runs[0][0].retained[2]);

    // Another seed draws other numbers.
    McSettings set;
    set.seed = 8;
    set.threads = 2;
    set.events = 3 * kBlockEvents + 17;
    std::vector<GrainTally> t;
    std::string err;
    ASSERT_TRUE(run_monte_carlo(grains, S, 3, set, nullptr, &t, &err));
    EXPECT_NE(t[0].retained[0], runs[0][0].retained[0]);
}

TEST(MonteCarlo, ProgressStepsAndEnd)
{
    for (int ngrains : {1, 3}) {
        std::vector<McGrain> grains(ngrains, mc_grain(spec(GrainShape::Sphere, GrainEnds::None, 30, 0, 0)));
        McSettings set;
        set.seed = 1;
        set.threads = 2;
        set.events = 100000;
        set.nimp = 7;
        std::vector<long long> shown;
        const double S = 10;
        std::vector<GrainTally> t;
        std::string err;
        ASSERT_TRUE(run_monte_carlo(grains, &S, 1, set,
                                    [&](long long n, double u) {
                                        shown.push_back(n);
                                        EXPECT_TRUE(u >= 0 && u < 1);
                                    },
                                    &t, &err));
        // Every ceil(100000/7) = 14286 events, then the total.
        std::vector<long long> want;
        for (long long n = 14286; n < 100000; n += 14286)
            want.push_back(n);
        want.push_back(100000);
        EXPECT_EQ(shown, want) << ngrains << " grains";
    }
    // More progress lines asked for than events: one per event.
    std::vector<McGrain> one{mc_grain(spec(GrainShape::Sphere, GrainEnds::None, 30, 0, 0))};
    McSettings set;
    set.events = 3;
    set.nimp = 100;
    std::vector<long long> shown;
    const double S = 10;
    std::vector<GrainTally> t;
    std::string err;
    ASSERT_TRUE(run_monte_carlo(one, &S, 1, set, [&](long long n, double) { shown.push_back(n); }, &t, &err));
    EXPECT_EQ(shown, (std::vector<long long>{1, 2, 3}));
    // Counts of reports whose rounding up would overflow: still one report
    // per event at most, never a step of 0 (which would report forever).
    for (long long nimp : {std::numeric_limits<long long>::max(), 1LL << 62, 5001LL}) {
        set.events = 5000;
        set.nimp = nimp;
        shown.clear();
        ASSERT_TRUE(run_monte_carlo(one, &S, 1, set, [&](long long n, double) { shown.push_back(n); }, &t, &err));
        ASSERT_EQ(shown.size(), 5000u) << nimp;
        for (size_t i = 0; i < shown.size(); ++i)
            ASSERT_EQ(shown[i], static_cast<long long>(i) + 1) << nimp;
    }
    // Ten events in three reports: every ceil(10/3) = 4 events, then the end.
    set.events = 10;
    set.nimp = 3;
    shown.clear();
    ASSERT_TRUE(run_monte_carlo(one, &S, 1, set, [&](long long n, double) { shown.push_back(n); }, &t, &err));
    EXPECT_EQ(shown, (std::vector<long long>{4, 8, 10}));
}

TEST(MonteCarlo, ZonesNotDeeperThanOneBeforeAreEmpty)
{
    // Zones go from the surface inwards: a zone whose size does not pass the
    // deepest zone before it covers no depth. (Each zone has a ratio of its
    // own, none of them 1, the ratio below the zones.)
    struct Case {
        std::vector<Zone> zones;
        std::vector<size_t> empty;
    } cases[] = {
        {{}, {}},
        {{{10, 0.5}, {20, 0.7}, {30, 2}}, {}},
        {{{10, 0.5}, {5, 2}}, {1}},
        {{{10, 0.5}, {5, 2}, {8, 1.5}, {12, 0.9}}, {1, 2}},     // 8 is deeper than 5, not than 10
        {{{10, 0.5}, {10, 2}}, {1}},
    };
    for (const Case &c : cases) {
        const Zonation z(c.zones);
        EXPECT_EQ(z.empty_zones(), c.empty) << c.zones.size() << " zones";
        // An empty zone's ratio is met at no depth.
        for (size_t i : z.empty_zones())
            for (double d = 0; d < 40; d += 0.25)
                EXPECT_NE(z.ratio(d), c.zones[i].ratio) << "zone " << i + 1 << " at depth " << d;
    }
}

TEST(MonteCarlo, GrainWithoutParentsIsAnError)
{
    std::vector<McGrain> grains{mc_grain(spec(GrainShape::Sphere, GrainEnds::None, 30, 0, 0)),
                                mc_grain(spec(GrainShape::Sphere, GrainEnds::None, 30, 0, 0), {{40, 0.0}})};
    McSettings set;
    set.threads = 2;
    set.events = 10;
    const double S = 10;
    std::vector<GrainTally> t;
    std::string err;
    EXPECT_FALSE(run_monte_carlo(grains, &S, 1, set, nullptr, &t, &err));
    EXPECT_NE(err.find("grain 2"), std::string::npos) << err;
}

TEST(Results, EquivalentSphereAndWeightedTotals)
{
    // The radius of the sphere with a given FT inverts the sphere formula,
    // up to S = 2R.
    for (double x : {0.01, 0.2, 0.5, 1.0, 1.5, 1.9, 1.999}) {
        const double R = 40, S = x * R;
        EXPECT_NEAR(sphere_radius_for_ft(sphere_ft(S, R), S), R, 1e-6 * R) << x;
    }
    EXPECT_TRUE(std::isinf(sphere_radius_for_ft(1.0, 20)));
    EXPECT_EQ(sphere_radius_for_ft(0.0, 20), 10);

    // Two grains and two chains, from given counts.
    std::vector<McGrain> grains{mc_grain(spec(GrainShape::TetragonalPrism, GrainEnds::None, 100, 100, 100)),
                                mc_grain(spec(GrainShape::TetragonalPrism, GrainEnds::None, 100, 100, 300), {{10, 0.5}})};
    std::vector<GrainTally> t(2);
    t[0].events = t[0].inside = 1000;
    t[0].retained[0] = 800;
    t[0].retained[1] = 700;
    t[1].events = 1000;
    t[1].inside = 1250;   // mean ratio 0.8
    t[1].retained[0] = 900;
    t[1].retained[1] = 850;
    AlphaSet a;
    a.n = 2;
    a.S[0] = 20;
    a.S[1] = 25;
    a.weight[0] = 0.75;
    a.weight[1] = 0.25;
    const RunSummary s = summarize(grains, t, a, 3.2);
    const double w0 = 1e6, w1 = 3e6 * 0.8;
    const double f0 = (w0 * 0.8 + w1 * 0.9) / (w0 + w1), f1 = (w0 * 0.7 + w1 * 0.85) / (w0 + w1);
    EXPECT_NEAR(s.ft_chain[0], f0, 1e-12);
    EXPECT_NEAR(s.ft_chain[1], f1, 1e-12);
    EXPECT_NEAR(s.ft, 0.75 * f0 + 0.25 * f1, 1e-12);
    EXPECT_NEAR(s.ft_grain[1], 0.75 * 0.9 + 0.25 * 0.85, 1e-12);
    EXPECT_NEAR(s.r_sph, 0.75 * sphere_radius_for_ft(f0, 20) + 0.25 * sphere_radius_for_ft(f1, 25), 1e-9);
    EXPECT_NEAR(s.he_range, 21.25, 1e-12);
    EXPECT_NEAR(s.mass, 4e6 * 3.2e-6, 1e-12);
    EXPECT_NEAR(s.r_sv, 3 * 4e6 / (6e4 + 1.4e5), 1e-9);
}
