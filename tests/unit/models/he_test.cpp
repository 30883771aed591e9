// The He solver against the closed forms of diffusion in a sphere and a slab
// (Crank 1975), the convergence figures of the physics sheet, and the cold
// limit in which the bulk He is FT times the He produced.
#include <gtest/gtest.h>

#include <cmath>

#include "model_fixtures.h"
#include "models/he.h"
#include "models/sample_model.h"

using namespace models;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fractional loss from a uniform initial content, no production, x = D t/a^2.
double loss_sphere(double x)
{
    double s = 0;
    for (int n = 1; n <= 2000; ++n)
        s += std::exp(-n * n * kPi * kPi * x) / (n * n);
    return 1 - 6 / (kPi * kPi) * s;
}

double loss_slab(double x)   // half-width a
{
    double s = 0;
    for (int n = 0; n <= 2000; ++n) {
        const double m = 2 * n + 1;
        s += 8 / (m * m * kPi * kPi) * std::exp(-m * m * kPi * kPi * x / 4);
    }
    return 1 - s;
}

double outgas(Geometry g, int cells, int steps, double x)
{
    HeSolver s(g, 1.0, cells);
    s.reset(1.0);
    const std::vector<double> none(cells, 0.0);
    for (int k = 0; k < steps; ++k)
        s.step(1.0, x / steps, none);
    return 1 - s.bulk();
}

}  // namespace

TEST(HeSolver, FractionalLossFollowsTheSeriesSolution)
{
    for (double x : {0.01, 0.1}) {
        EXPECT_NEAR(outgas(Geometry::Sphere, 256, 400, x), loss_sphere(x), 2e-5) << x;
        EXPECT_NEAR(outgas(Geometry::Slab, 256, 400, x), loss_slab(x), 2e-5) << x;
    }
    EXPECT_NEAR(loss_sphere(0.01), 0.3085137501, 1e-10);
    // Second order in space: the error falls about fourfold when the cells
    // double (steps fine enough not to matter).
    const double e1 = std::fabs(outgas(Geometry::Sphere, 32, 4000, 0.1) - loss_sphere(0.1));
    const double e2 = std::fabs(outgas(Geometry::Sphere, 64, 4000, 0.1) - loss_sphere(0.1));
    EXPECT_GT(e1 / e2, 3.0);
    EXPECT_LT(e1 / e2, 5.0);
}

TEST(HeSolver, SteadyStateOfConstantProduction)
{
    // Production A = 1 with D = a = 1: mean content A a^2/(15 D) in a
    // sphere, A a^2/(3 D) in a slab of half-width a.
    for (auto [g, expected] : {std::pair{Geometry::Sphere, 1.0 / 15}, std::pair{Geometry::Slab, 1.0 / 3}}) {
        HeSolver s(g, 1.0, 128);
        s.reset();
        const double dt = 0.005;
        const std::vector<double> produced(128, dt);
        for (int k = 0; k < 2000; ++k)
            s.step(1.0, dt, produced);
        EXPECT_NEAR(s.bulk(), expected, 1e-4 * expected);
    }
}

// The Arrhenius test case of the physics sheet: D0 = 50 cm2/s, Ea = 138
// kJ/mol, apatite R = 60 um, U = Th = 10 ppm, 120 -> 20 C over 100 Myr;
// raw age 26.82402415 Ma (N = 512, 0.02 Myr steps, error ~ 1e-6).
TEST(HeSolver, ConvergesOnTheReferenceAge)
{
    const Path path = fixtures::path({-100, 0}, {120, 20});
    const Sample sample = fixtures::sample({fixtures::arrhenius(60, 10, 10, 50, 138)});
    auto age = [&](const Resolution &r) {
        SampleModel m;
        std::string why;
        ModelSettings settings;
        settings.resolution = r;
        EXPECT_TRUE(m.prepare(sample, settings, &why)) << why;
        std::vector<Prediction> p;
        m.predict(path, &p);
        return p[0].age_Ma;
    };
    const double reference = 26.82402415;
    const Resolution base;
    EXPECT_NEAR(age(base), reference, 1e-3 * reference);
    const double fine = age(base.refined(8));
    EXPECT_NEAR(fine, reference, 2e-5 * reference);
    // Errors fall as the square of the resolution.
    const double e1 = age(base) - fine, e2 = age(base.refined(2)) - fine;
    EXPECT_GT(std::fabs(e1 / e2), 3.0);
}

// No diffusion: every cell keeps what it produces, and the bulk He is the
// He of a closed grain with each chain's alphas counted by its FT; the raw
// age solves sum a_i FT_i N_i (e^(l t) - 1) = sum a_i N_i (e^(l t') - 1).
TEST(HeSolver, ColdGrainKeepsFTTimesItsHe)
{
    for (Geometry g : {Geometry::Sphere, Geometry::Slab}) {
        for (double radius : {20.0, 60.0}) {
            Datum d = fixtures::arrhenius(radius, 12, 30, 1e-30, 100);
            d.Sm_ppm = 150;
            d.geometry = g;
            const Path path = fixtures::path({-300, 0}, {0, 0});
            SampleModel m;
            std::string why;
            ASSERT_TRUE(m.prepare(fixtures::sample({d}), ModelSettings{}, &why)) << why;
            std::vector<Prediction> p;
            m.predict(path, &p);
            const Parents N = parents_from_ppm(12, 30, 150);
            std::array<double, kIsotopes> ft{};
            for (int i = 0; i < kIsotopes; ++i)
                ft[i] = ft_uniform(g, chain_stops(Mineral::Apatite, Stopping::Ketcham2011,
                                                  static_cast<Isotope>(i)).distance_um[0], radius);
            EXPECT_NEAR(p[0].age_Ma, he_age(N, he_ingrown(N, 300, ft)), 1e-9 * 300) << radius;
        }
    }
}
