// Release curves of the four shapes against closed forms computed here in
// double precision, and the option parsing of the tool.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "curve.h"

namespace {

constexpr double pi = std::numbers::pi;

// Sphere, short times: f = 6/sqrt(pi)*sqrt(Dt/a^2) - 3*Dt/a^2 (exponentially
// small corrections in exp(-a^2/(Dt))), with Dt/a^2 = (seta/pi)^2.
double sphere_short(double seta)
{
    const double tau = seta * seta / (pi * pi);
    return 6 / std::sqrt(pi) * std::sqrt(tau) - 3 * tau;
}

// Sphere, long-time series: 1 - 6/pi^2 sum exp(-n^2 pi^2 Dt/a^2)/n^2.
double sphere_long(double seta)
{
    double s = 0;
    for (int n = 1; n <= 2000; ++n)
        s += std::exp(-double(n) * n * seta * seta) / (double(n) * n);
    return 1 - 6 / (pi * pi) * s;
}

// Fraction released by an infinite sheet of full thickness L, written with
// r = a/L and seta: Dt/L^2 = (r*seta/pi)^2. Short times: 4*sqrt(Dt/(pi L^2))
// (first correction ~ exp(-L^2/(4 Dt))); long times: the odd-mode series.
double sheet(double r, double seta)
{
    const double eta = r * r * seta * seta;     // pi^2 Dt/L^2
    if (eta < 0.5)
        return 4 * std::sqrt(eta / (pi * pi) / pi);
    double s = 0;
    for (int k = 1; k <= 401; k += 2)
        s += std::exp(-double(k) * k * eta) / (double(k) * k);
    return 1 - 8 / (pi * pi) * s;
}

// Separation of variables: the gas left in a box or bar is the product of
// what is left along each axis.
double product_shape(const std::vector<double> &ratios, double seta)
{
    double left = 1;
    for (double r : ratios)
        left *= 1 - sheet(r, seta);
    return 1 - left;
}

// a/L of each axis from S/V = 3/a: a box Lx = rx*Lz, Ly = ry*Lz has
// a/Lz = 1.5/(1/rx + 1/ry + 1); a bar with Ly = ry*Lx has a/Lx = 1.5*ry/(ry + 1).
std::vector<double> box_ratios(double rx, double ry)
{
    const double alz = 1.5 / (1 / rx + 1 / ry + 1);
    return {alz / rx, alz / ry, alz};
}

std::vector<double> bar_ratios(double ry)
{
    return {1.5 * ry / (ry + 1), 1.5 / (ry + 1)};
}

fc_shape_par shape(int typ, real rx = 1, real ry = 1)
{
    fc_shape_par p;
    EXPECT_TRUE(fc_shape_setup(typ, rx, ry, &p));
    return p;
}

// The series are cut when their remainder estimate falls below 1e-3 of the
// short-time size of f; the true remainder of these slowly decaying series
// is up to about twice the estimate, hence a relative 0.25 %, plus a few
// single-precision units.
double tolerance(double f)
{
    return 2.5e-3 * f + 1e-6;
}

}  // namespace

TEST(Sphere, FollowsTheShortAndLongTimeSolutions)
{
    const fc_shape_par p = shape(FC_SPHERE);
    for (int i = 1; i <= 200; ++i) {
        const double x = 0.01 * i;
        const double f = fc_fraction(p, real(x));
        const double want = x <= 0.6 ? sphere_short(x) : sphere_long(x);
        EXPECT_NEAR(f, want, tolerance(want)) << "seta " << x;
    }
    // Where the two closed forms overlap they agree, so the switch above is
    // not hiding anything.
    EXPECT_NEAR(sphere_short(0.6), sphere_long(0.6), 1e-9);
}

TEST(Sphere, GivesTheReferenceFigures)
{
    const fc_shape_par p = shape(FC_SPHERE);
    struct { real x; double f; } ref[] = {{0.5f, 0.462770}, {1.0f, 0.773564}, {2.0f, 0.988865}};
    for (auto &r : ref)
        EXPECT_NEAR(fc_fraction(p, r.x), r.f, 5e-7) << r.x;
}

TEST(ProductShapes, FollowTheProductOfSheets)
{
    struct Case { const char *what; int typ; double rx, ry; std::vector<double> ratios; };
    const Case cases[] = {
        {"sheet: a/L = 1.5", FC_SHEET, 1, 1, {1.5}},
        {"cube", FC_PARA, 1, 1, box_ratios(1, 1)},
        {"flat plate 4 x 3 x 1", FC_PARA, 4, 3, box_ratios(4, 3)},
        {"needle 0.2 x 0.3 x 1", FC_PARA, 0.2, 0.3, box_ratios(0.2, 0.3)},
        {"square bar", FC_BAR, 1, 1, bar_ratios(1)},
        {"bar 1 x 3", FC_BAR, 1, 3, bar_ratios(3)},
        {"bar 1 x 0.25", FC_BAR, 1, 0.25, bar_ratios(0.25)},
    };
    for (const Case &c : cases) {
        const fc_shape_par p = shape(c.typ, real(c.rx), real(c.ry));
        for (int i = 1; i <= 100; ++i) {
            const double x = 0.03 * i;
            const double want = product_shape(c.ratios, x);
            EXPECT_NEAR(fc_fraction(p, real(x)), want, tolerance(want)) << c.what << " seta " << x;
        }
    }
}

TEST(ProductShapes, SheetGivesItsReferenceFigure)
{
    EXPECT_NEAR(fc_fraction(shape(FC_SHEET), 1.0f), 0.914567, 5e-7);
    const fc_shape_par cube = shape(FC_PARA);
    EXPECT_FLOAT_EQ(cube.alx, 0.5f);
    EXPECT_FLOAT_EQ(cube.aly, 0.5f);
    EXPECT_FLOAT_EQ(cube.alz, 0.5f);
}

namespace {

double largest_gap(const fc_shape_par &p, const std::vector<double> &ratios)
{
    double gap = 0;
    for (int i = 1; i <= 100; ++i) {
        const double x = 0.02 * i;
        gap = std::max(gap, std::fabs(fc_fraction(p, real(x)) - product_shape(ratios, x)));
    }
    return gap;
}

}  // namespace

TEST(ProductShapes, TendToTheSheetWhenTheOtherSidesGrow)
{
    // A box much wider than thick, and a bar much wider than thick, lose
    // their gas through the two large faces: the curve of a sheet of the
    // same S/V (a/L = 1.5). What is left is the release through the far
    // sides, about 0.72*(a/L_side)*seta each, and the series tolerance.
    double box_gap = 1, bar_gap = 1;
    for (double r : {10.0, 100.0, 1e4}) {
        const double box = largest_gap(shape(FC_PARA, real(r), real(r)), {1.5});
        const double bar = largest_gap(shape(FC_BAR, 1, real(1 / r)), {1.5});
        EXPECT_LT(box, box_gap) << "rx = ry = " << r;
        EXPECT_LT(bar, bar_gap) << "ry = 1/" << r;
        box_gap = box;
        bar_gap = bar;
    }
    EXPECT_LT(box_gap, 3e-3);
    EXPECT_LT(bar_gap, 3e-3);
}

TEST(AllShapes, RiseMonotonicallyFromZeroToOne)
{
    const fc_shape_par shapes[] = {shape(FC_SPHERE), shape(FC_PARA, 2, 0.5f), shape(FC_SHEET),
                                   shape(FC_BAR, 1, 2)};
    for (const fc_shape_par &p : shapes) {
        double prev = 0;
        for (int i = 1; i <= 500; ++i) {
            const real f = fc_fraction(p, real(0.01 * i));
            EXPECT_GE(f, prev) << "shape " << p.typ << " seta " << 0.01 * i;
            EXPECT_LE(f, 1.0f);
            prev = f;
        }
        EXPECT_GT(fc_fraction(p, 0.01f), 0.0f);
        EXPECT_LT(fc_fraction(p, 0.01f), 0.02f);
        EXPECT_GT(prev, 0.9999) << "shape " << p.typ;
    }
}

TEST(TailLaw, ContinuesTheCurveThroughItsLastPoint)
{
    // Beyond the table only the slowest mode is left: 1 - f ~ c*exp(-k2 x^2)
    // with k2 the sum of (a/L)^2 of the axes (1 for the sphere), and c taken
    // through the last point. Compared here with the same law through the
    // closed-form curve; as setamax grows c tends to the weight of the first
    // mode, 6/pi^2 or (8/pi^2)^n.
    struct Case { fc_shape_par p; double k2; std::vector<double> ratios; double mode; };
    const Case cases[] = {
        {shape(FC_SPHERE), 1, {}, 6 / (pi * pi)},
        {shape(FC_SHEET), 2.25, {1.5}, 8 / (pi * pi)},
        {shape(FC_PARA), 0.75, box_ratios(1, 1), std::pow(8 / (pi * pi), 3)},
        {shape(FC_BAR, 1, 3), 1.125 * 1.125 + 0.375 * 0.375, bar_ratios(3), std::pow(8 / (pi * pi), 2)},
    };
    for (const Case &c : cases) {
        const real xmax = real(std::sqrt(6 / c.k2));
        const double f = c.ratios.empty() ? sphere_long(xmax) : product_shape(c.ratios, xmax);
        const double want = (1 - f) * std::exp(double(xmax) * xmax * c.k2);
        const fc_tail t = fc_tail_law(c.p, xmax, fc_fraction(c.p, xmax));
        EXPECT_FLOAT_EQ(t.k2, real(c.k2)) << c.p.typ;
        // 1 - f is about 0.002 here: single-precision f leaves it 3e-5 wide.
        EXPECT_NEAR(t.c, want, 1e-4 * want) << c.p.typ;
        EXPECT_NEAR(t.c, c.mode, 0.01 * c.mode) << c.p.typ;
    }
    // A curve that has reached 1 in single precision leaves nothing to fit:
    // c is 0, not 0 times an overflowing exponential.
    EXPECT_EQ(fc_tail_law(shape(FC_SPHERE), 1e20f, 1.0f).c, 0.0f);
    EXPECT_EQ(fc_tail_law(shape(FC_PARA), 40.0f, 1.0f).c, 0.0f);
}

namespace {

fc_parse_result parse(std::vector<std::string> args, fc_settings *s)
{
    std::vector<const char *> argv{"fraccurve"};
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    return fc_parse_options(int(argv.size()), argv.data(), s);
}

}  // namespace

TEST(Options, AreReadLeftToRight)
{
    struct Case {
        std::vector<std::string> args;
        fc_parse_result result;
        real setamax; int n; int typ; real rx, ry; const char *out;
    };
    const Case cases[] = {
        {{}, FC_RUN, 2.0f, 100, FC_SPHERE, 1, 1, ""},
        {{"-m", "3.5", "-n", "7", "-rx", "2", "-ry", "0.5", "-o", "c.rel"}, FC_RUN, 3.5f, 7, FC_SPHERE, 2, 0.5f, "c.rel"},
        {{"-t", "spherical"}, FC_RUN, 2.0f, 100, FC_SPHERE, 1, 1, ""},
        {{"-t", "rectangle"}, FC_RUN, 2.0f, 100, FC_PARA, 1, 1, ""},
        {{"-t", "parall"}, FC_RUN, 2.0f, 100, FC_PARA, 1, 1, ""},
        {{"-t", "sheet", "-t", "ba"}, FC_RUN, 2.0f, 100, FC_SHEET, 1, 1, ""},
        {{"-t", "bar", "-t", "SPH"}, FC_RUN, 2.0f, 100, FC_BAR, 1, 1, ""},
        {{"-x", "-n", "5"}, FC_RUN, 2.0f, 5, FC_SPHERE, 1, 1, ""},
        {{"-rxx", "3", "-n", "4"}, FC_RUN, 2.0f, 4, FC_SPHERE, 1, 1, ""},
        {{"-n", "4", "-m"}, FC_RUN, 2.0f, 4, FC_SPHERE, 1, 1, ""},
        {{"-n", "12abc"}, FC_INVALID, 2.0f, 100, FC_SPHERE, 1, 1, ""},
        {{"-n", "2.5"}, FC_INVALID, 2.0f, 100, FC_SPHERE, 1, 1, ""},
        {{"-m", "nan"}, FC_INVALID, 2.0f, 100, FC_SPHERE, 1, 1, ""},
        {{"-rx", "1e39"}, FC_INVALID, 2.0f, 100, FC_SPHERE, 1, 1, ""},
        {{"-m", "abc", "-h"}, FC_HELP, 2.0f, 100, FC_SPHERE, 1, 1, ""},
        {{"-n", "5", "-h", "-n", "9"}, FC_HELP, 2.0f, 5, FC_SPHERE, 1, 1, ""},
        {{"-o", "-h"}, FC_RUN, 2.0f, 100, FC_SPHERE, 1, 1, "-h"},
    };
    for (const Case &c : cases) {
        fc_settings s;
        std::string line;
        for (const std::string &a : c.args)
            line += a + " ";
        EXPECT_EQ(parse(c.args, &s), c.result) << line;
        EXPECT_EQ(s.setamax, c.setamax) << line;
        EXPECT_EQ(s.nseta, c.n) << line;
        EXPECT_EQ(s.typ, c.typ) << line;
        EXPECT_EQ(s.rhox, c.rx) << line;
        EXPECT_EQ(s.rhoy, c.ry) << line;
        EXPECT_EQ(s.outfile, c.out) << line;
    }
}

TEST(Options, InvalidValuesAreRefused)
{
    struct Case { const char *what; int n; real setamax; int typ; real rx, ry; bool valid; };
    const Case cases[] = {
        {"defaults", 100, 2, FC_SPHERE, 1, 1, true},
        {"N = 0", 0, 2, FC_SPHERE, 1, 1, false},
        {"N < 0", -3, 2, FC_SPHERE, 1, 1, false},
        {"setamax = 0", 100, 0, FC_SPHERE, 1, 1, false},
        {"setamax < 0", 100, -1, FC_SPHERE, 1, 1, false},
        {"rx < 0 for any shape", 100, 2, FC_SPHERE, -1, 1, false},
        {"ry < 0 for any shape", 100, 2, FC_SHEET, 1, -0.5f, false},
        {"rx = 0 unused by the sphere", 100, 2, FC_SPHERE, 0, 0, true},
        {"rx = 0 box", 100, 2, FC_PARA, 0, 1, false},
        {"ry = 0 box", 100, 2, FC_PARA, 1, 0, false},
        {"ry = 0 bar", 100, 2, FC_BAR, 1, 0, false},
        {"rx = 0 bar", 100, 2, FC_BAR, 0, 1, false},
        {"needle box: a square bar", 100, 2, FC_PARA, 1e-30f, 1e-30f, true},
        {"box ratios whose product overflows a real", 100, 2, FC_PARA, 1e20f, 1e20f, false},
        {"very flat box", 100, 2, FC_PARA, 1e3f, 1e3f, true},
    };
    for (const Case &c : cases) {
        fc_settings s;
        s.nseta = c.n;
        s.setamax = c.setamax;
        s.typ = c.typ;
        s.rhox = c.rx;
        s.rhoy = c.ry;
        EXPECT_EQ(fc_settings_valid(s), c.valid) << c.what;
    }
}
