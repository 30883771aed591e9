// Grain geometry: volumes and ejecting surfaces against closed forms, the
// inside tests at the surface and across broken faces, and depths.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/geometry.h"

namespace {

constexpr double kPi = std::numbers::pi;
const double kRt2 = std::sqrt(2.0), kRt3 = std::sqrt(3.0);

Grain make(GrainShape shape, GrainEnds ends, double W, double L, double H, double a = 90,
           double b = 90, double g = 90)
{
    GrainSpec s;
    s.shape = shape;
    s.ends = ends;
    s.W = W;
    s.L = L;
    s.H = H;
    s.alpha = a;
    s.beta = b;
    s.gamma = g;
    Grain grain;
    std::string err;
    EXPECT_TRUE(Grain::build(s, &grain, &err)) << err;
    return grain;
}

struct Measure {
    const char *name;
    Grain grain;
    double volume, surface;
};

// Prism with a section of area `area`, perimeter `per`, and `roofs` 45-degree
// roofs of volume `vroof` each, total length H, `flat` natural flat ends.
Measure prism(const char *name, Grain g, double area, double per, double r, double vroof,
              double H, int roofs, int flat)
{
    const double body = H - roofs * r;
    return {name, g, area * body + roofs * vroof,
            per * body + flat * area + roofs * kRt2 * area};
}

}  // namespace

TEST(Geometry, VolumesAndSurfacesMatchClosedForms)
{
    using S = GrainShape;
    using E = GrainEnds;
    // Tetragonal 100 x 200: roof height 50, a ridge roof of volume
    // W^2 L/4 - W^3/12 (the integral of the distance to the rectangle's edge).
    const double W = 100, L = 200, H = 400;
    const double rect = W * L, rper = 2 * (W + L), rr = W / 2;
    const double rroof = W * W * L / 4 - W * W * W / 12;
    // Regular hexagon of circumradius 50: tangential, so roof = area r / 3.
    const double R = 50, hex = 1.5 * kRt3 * R * R, hr = kRt3 * R / 2;
    // General hexagon, 120 x 80 (across corners x across flats).
    const double gW = 120, gL = 80, ghex = gW * gL - gL * gL / (2 * kRt3), gper = 2 * gW + 2 * gL / kRt3;
    // Rhombus of side 100 at 120 degrees: tangential too.
    const double rh = 100 * 100 * std::sin(2 * kPi / 3), rhr = 100 * std::sin(2 * kPi / 3) / 2;
    // Triclinic a, b, c with alpha, beta, gamma.
    const double ta = 100, tb = 150, tc = 200, al = 100 * kPi / 180, be = 110 * kPi / 180,
                 ga = 95 * kPi / 180;
    const double tv = ta * tb * tc *
                      std::sqrt(1 - std::pow(std::cos(al), 2) - std::pow(std::cos(be), 2) -
                                std::pow(std::cos(ga), 2) + 2 * std::cos(al) * std::cos(be) * std::cos(ga));
    const double tab = ta * tb * std::sin(ga), tside = 2 * (tb * tc * std::sin(al) + tc * ta * std::sin(be));

    const Measure cases[] = {
        {"sphere", make(S::Sphere, E::None, 50, 0, 0), 4 * kPi * 125000 / 3, 4 * kPi * 2500},
        {"cylinder", make(S::Cylinder, E::None, 40, 0, 120), kPi * 1600 * 120, 2 * kPi * 40 * 120 + 2 * kPi * 1600},
        {"cylinder 1bf", make(S::Cylinder, E::OneBroken, 40, 0, 120), kPi * 1600 * 120, 2 * kPi * 40 * 120 + kPi * 1600},
        {"cylinder 2bf", make(S::Cylinder, E::TwoBroken, 40, 0, 120), kPi * 1600 * 120, 2 * kPi * 40 * 120},
        prism("tetragonal", make(S::TetragonalPrism, E::None, W, L, H), rect, rper, rr, rroof, H, 0, 2),
        prism("tetragonal 1py", make(S::TetragonalPrism, E::OnePyramid, W, L, H), rect, rper, rr, rroof, H, 1, 1),
        prism("tetragonal 2py", make(S::TetragonalPrism, E::TwoPyramids, W, L, H), rect, rper, rr, rroof, H, 2, 0),
        prism("tetragonal 1bf", make(S::TetragonalPrism, E::OneBroken, W, L, H), rect, rper, rr, rroof, H, 0, 1),
        prism("tetragonal 2bf", make(S::TetragonalPrism, E::TwoBroken, W, L, H), rect, rper, rr, rroof, H, 0, 0),
        prism("tetragonal 1py+1bf", make(S::TetragonalPrism, E::PyramidAndBroken, W, L, H), rect, rper, rr, rroof, H, 1, 0),
        prism("square bipyramid", make(S::TetragonalPrism, E::TwoPyramids, 100, 100, 100), 1e4, 400, 50, 1e4 * 50 / 3, 100, 2, 0),
        prism("regular hexagon", make(S::HexagonalPrism, E::None, R, 0, 200), hex, 6 * R, hr, 0, 200, 0, 2),
        prism("regular hexagon 2py", make(S::HexagonalPrism, E::TwoPyramids, R, 0, 200), hex, 6 * R, hr, hex * hr / 3, 200, 2, 0),
        prism("regular hexagon as W L", make(S::HexagonalPrism, E::OnePyramid, 2 * R, kRt3 * R, 200), hex, 6 * R, hr, hex * hr / 3, 200, 1, 1),
        prism("general hexagon", make(S::HexagonalPrism, E::None, gW, gL, 300), ghex, gper, 40, 0, 300, 0, 2),
        prism("rhombic monoclinic 2py", make(S::Monoclinic, E::TwoPyramids, 100, 100, 400, 90, 90, 120), rh, 400, rhr, rh * rhr / 3, 400, 2, 0),
        prism("monoclinic 1bf", make(S::Monoclinic, E::OneBroken, 100, 60, 400, 90, 90, 130), 6000 * std::sin(130 * kPi / 180), 320, 0, 0, 400, 0, 1),
        {"triclinic", make(S::Triclinic, E::None, ta, tb, tc, 100, 110, 95), tv, tside + 2 * tab},
        {"triclinic 1bf", make(S::Triclinic, E::OneBroken, ta, tb, tc, 100, 110, 95), tv, tside + tab},
        {"triclinic 2bf", make(S::Triclinic, E::TwoBroken, ta, tb, tc, 100, 110, 95), tv, tside},
    };
    for (const Measure &c : cases) {
        EXPECT_NEAR(c.grain.volume(), c.volume, 1e-9 * c.volume) << c.name;
        EXPECT_NEAR(c.grain.surface(), c.surface, 1e-9 * c.surface) << c.name;
    }
    // The design's own figures.
    const Grain bipyr = make(S::TetragonalPrism, E::TwoPyramids, 100, 100, 300);
    EXPECT_NEAR(bipyr.volume(), 2333333.33, 0.01);
    EXPECT_NEAR(bipyr.surface(), 108284.27, 0.01);
    // A regular hexagon of circumradius R has the area 3 sqrt(3)/2 R^2.
    EXPECT_NEAR(make(S::HexagonalPrism, E::None, 50, 0, 200).volume(), 1.5 * kRt3 * 50 * 50 * 200, 0.1);
}

TEST(Geometry, EllipsoidSurfaceMatchesLegendreForms)
{
    struct Case {
        double a, b, c;   // semi-axes
        double area;
    } cases[] = {
        {50, 50, 50, 4 * kPi * 2500},
        // Prolate spheroid a = b < c.
        {30, 30, 60, [] {
             const double e = std::sqrt(1 - 900.0 / 3600);
             return 2 * kPi * 900 * (1 + 60 / (30 * e) * std::asin(e));
         }()},
        // Oblate spheroid a = b > c.
        {60, 60, 20, [] {
             const double e = std::sqrt(1 - 400.0 / 3600);
             return 2 * kPi * 3600 * (1 + (1 - e * e) / e * std::atanh(e));
         }()},
        // Triaxial, a >= b >= c, through incomplete elliptic integrals.
        {80, 50, 30, [] {
             const double a = 80, b = 50, c = 30;
             const double phi = std::acos(c / a);
             const double k = std::sqrt(a * a * (b * b - c * c) / (b * b * (a * a - c * c)));
             return 2 * kPi * c * c + 2 * kPi * a * b / std::sin(phi) *
                                          (std::ellint_2(k, phi) * std::pow(std::sin(phi), 2) +
                                           std::ellint_1(k, phi) * std::pow(std::cos(phi), 2));
         }()},
    };
    for (const Case &c : cases) {
        // The axes in every order: the area does not depend on it.
        const Grain g1 = make(GrainShape::Ellipsoid, GrainEnds::None, 2 * c.a, 2 * c.b, 2 * c.c);
        const Grain g2 = make(GrainShape::Ellipsoid, GrainEnds::None, 2 * c.c, 2 * c.a, 2 * c.b);
        EXPECT_NEAR(g1.surface(), c.area, 1e-9 * c.area) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(g2.surface(), c.area, 1e-9 * c.area);
        EXPECT_NEAR(g1.volume(), 4 * kPi * c.a * c.b * c.c / 3, 1e-6);
    }
}

TEST(Geometry, ImpossibleGrainsAreRefused)
{
    using S = GrainShape;
    using E = GrainEnds;
    struct Case {
        S shape;
        E ends;
        double W, L, H, a, b, g;
        const char *what;
    } cases[] = {
        {S::Sphere, E::None, 0, 0, 0, 90, 90, 90, "positive"},
        {S::Ellipsoid, E::None, 10, 0, 10, 90, 90, 90, "positive"},
        {S::Cylinder, E::None, 10, 0, 0, 90, 90, 90, "positive"},
        {S::TetragonalPrism, E::None, 100, 200, 0, 90, 90, 90, "positive"},
        {S::TetragonalPrism, E::TwoPyramids, 100, 200, 99, 90, 90, 90, "taller"},
        {S::TetragonalPrism, E::OnePyramid, 100, 200, 49, 90, 90, 90, "taller"},
        {S::HexagonalPrism, E::TwoPyramids, 50, 0, 86, 90, 90, 90, "taller"},
        {S::HexagonalPrism, E::None, 50, 87, 100, 90, 90, 90, "sqrt(3)"},
        {S::Monoclinic, E::None, 50, 50, 100, 90, 90, 180, "angle"},
        {S::Triclinic, E::None, 50, 50, 50, 120, 120, 120, "angles"},
        {S::Triclinic, E::None, 50, 50, 50, 90, 170, 100, "angles"},
        {S::Cylinder, E::OnePyramid, 50, 0, 100, 90, 90, 90, "no pyramids"},
        {S::Triclinic, E::TwoPyramids, 50, 50, 100, 90, 90, 90, "no pyramids"},
        {S::Sphere, E::OneBroken, 50, 0, 0, 90, 90, 90, "no pyramids nor broken"},
    };
    for (const Case &c : cases) {
        GrainSpec s{c.shape, c.ends, c.W, c.L, c.H, c.a, c.b, c.g};
        Grain g;
        std::string err;
        EXPECT_FALSE(Grain::build(s, &g, &err)) << c.what;
        EXPECT_NE(err.find(c.what), std::string::npos) << err;
    }
    // A bipyramid without prism body is still a grain (H = 2 r exactly).
    EXPECT_NEAR(make(GrainShape::TetragonalPrism, GrainEnds::TwoPyramids, 100, 100, 100).volume(),
                2 * 1e4 * 50 / 3, 1e-6);
}

TEST(Geometry, SurfaceCountsAsInsideAndBrokenFacesContinueTheCrystal)
{
    using S = GrainShape;
    using E = GrainEnds;
    const Grain box = make(S::TetragonalPrism, E::None, 100, 200, 300);
    EXPECT_TRUE(box.contains({50, 100, 300}));    // a corner
    EXPECT_TRUE(box.contains({0, 0, 0}));         // the middle of an end face
    EXPECT_FALSE(box.contains({50.001, 0, 150}));
    EXPECT_FALSE(box.retains({0, 0, -0.001}));

    // One broken end at z = 0: the crystal is twice as long.
    const Grain one = make(S::TetragonalPrism, E::OneBroken, 100, 200, 300);
    EXPECT_FALSE(one.contains({0, 0, -10}));
    EXPECT_TRUE(one.retains({40, -90, -10}));
    EXPECT_TRUE(one.retains({40, -90, -300}));
    EXPECT_FALSE(one.retains({40, -90, -300.01}));
    EXPECT_FALSE(one.retains({50.01, 0, -10}));
    EXPECT_FALSE(one.retains({0, 0, 300.01}));
    // Two broken ends: an endless prism.
    const Grain two = make(S::TetragonalPrism, E::TwoBroken, 100, 200, 300);
    EXPECT_TRUE(two.retains({49, 99, -1e6}));
    EXPECT_TRUE(two.retains({49, 99, 1e6}));
    EXPECT_FALSE(two.retains({51, 0, 10}));
    // A pyramid on top of a broken fragment: the continued crystal ends in a
    // pyramid at each end (apex of the lower one at z = -300).
    const Grain pb = make(S::TetragonalPrism, E::PyramidAndBroken, 100, 100, 300);
    EXPECT_TRUE(pb.retains({0, 0, -299}));
    EXPECT_FALSE(pb.retains({40, 40, -299}));
    EXPECT_TRUE(pb.retains({40, 40, -255}));   // 5 below the roof's base plane at -250, 10 from its edge

    // Cylinder with one broken end, and an endless one.
    const Grain c1 = make(S::Cylinder, E::OneBroken, 40, 0, 120);
    EXPECT_TRUE(c1.retains({0, 39, -119}));
    EXPECT_FALSE(c1.retains({0, 39, -121}));
    EXPECT_FALSE(c1.contains({0, 0, -1}));
    const Grain c2 = make(S::Cylinder, E::TwoBroken, 40, 0, 120);
    EXPECT_TRUE(c2.retains({0, 39, 1e5}));
    EXPECT_FALSE(c2.retains({0, 41, 10}));

    // Triclinic broken at its (a, b) face: the crystal goes on along -c.
    const double ca = std::cos(100 * kPi / 180), cb = std::cos(110 * kPi / 180), cg = std::cos(95 * kPi / 180);
    const double sg = std::sin(95 * kPi / 180), cy = (ca - cb * cg) / sg;
    const Vec3 a{100, 0, 0}, b{150 * cg, 150 * sg, 0}, c{200 * cb, 200 * cy, 200 * std::sqrt(1 - cb * cb - cy * cy)};
    const Grain t1 = make(S::Triclinic, E::OneBroken, 100, 150, 200, 100, 110, 95);
    const Vec3 mid = 0.5 * (a + b);
    EXPECT_TRUE(t1.contains(mid + 0.5 * c));
    EXPECT_FALSE(t1.contains(mid - 0.5 * c));
    EXPECT_TRUE(t1.retains(mid - 0.5 * c));
    EXPECT_TRUE(t1.retains(mid - 0.99 * c));
    EXPECT_FALSE(t1.retains(mid - 1.01 * c));
    const Grain t2 = make(S::Triclinic, E::TwoBroken, 100, 150, 200, 100, 110, 95);
    EXPECT_TRUE(t2.retains(mid - 7.0 * c));
    EXPECT_FALSE(t2.retains(mid + 0.6 * a));
}

TEST(Geometry, DepthBelowTheNaturalSurface)
{
    using S = GrainShape;
    using E = GrainEnds;
    EXPECT_DOUBLE_EQ(make(S::Sphere, E::None, 50, 0, 0).depth({0, 30, 0}), 20);
    EXPECT_DOUBLE_EQ(make(S::Cylinder, E::None, 40, 0, 120).depth({0, 0, 5}), 5);
    EXPECT_DOUBLE_EQ(make(S::Cylinder, E::OneBroken, 40, 0, 120).depth({0, 0, 5}), 40);
    EXPECT_DOUBLE_EQ(make(S::Cylinder, E::OneBroken, 40, 0, 120).depth({0, 0, 110}), 10);
    EXPECT_DOUBLE_EQ(make(S::Cylinder, E::TwoBroken, 40, 0, 120).depth({10, 0, 119}), 30);
    EXPECT_NEAR(make(S::TetragonalPrism, E::None, 100, 200, 300).depth({0, 0, 2}), 2, 1e-12);
    EXPECT_NEAR(make(S::TetragonalPrism, E::OneBroken, 100, 200, 300).depth({0, 0, 2}), 50, 1e-12);
    // Under a 45-degree roof the depth is the distance to the roof face.
    EXPECT_NEAR(make(S::TetragonalPrism, E::TwoPyramids, 100, 100, 300).depth({0, 0, 290}), 10 / kRt2, 1e-12);

    // Ellipsoids: equal axes give the sphere; points on the axes near a tip
    // (within the tip's radius of curvature) are nearest to that tip.
    EXPECT_NEAR(make(S::Ellipsoid, E::None, 200, 200, 200).depth({30, 40, 0}), 50, 1e-9);
    const Grain pro = make(S::Ellipsoid, E::None, 60, 60, 120);
    EXPECT_NEAR(pro.depth({0, 0, 0}), 30, 1e-9);
    EXPECT_NEAR(pro.depth({0, 0, 50}), 10, 1e-9);
    EXPECT_NEAR(pro.depth({10, 0, 0}), 20, 1e-9);
    const Grain tri = make(S::Ellipsoid, E::None, 100, 80, 60);
    EXPECT_NEAR(tri.depth({0, 0, 0}), 30, 1e-9);
    EXPECT_NEAR(tri.depth({45, 0, 0}), 5, 1e-9);
    EXPECT_NEAR(tri.depth({0, 0, -20}), 10, 1e-9);
    // A general point: no surface point is nearer, and one is that near.
    const Vec3 p{20, -15, 12};
    double best = 1e9;
    for (int i = 0; i <= 2000; ++i) {
        const double th = kPi * i / 2000;
        for (int j = 0; j < 4000; ++j) {
            const double ph = 2 * kPi * j / 4000;
            const Vec3 s{50 * std::sin(th) * std::cos(ph), 40 * std::sin(th) * std::sin(ph), 30 * std::cos(th)};
            best = std::min(best, norm(s - p));
        }
    }
    EXPECT_NEAR(tri.depth(p), best, 2e-3);
    EXPECT_LE(tri.depth(p), best + 1e-9);
}
