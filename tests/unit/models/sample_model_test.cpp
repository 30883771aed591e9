// The forward model of a whole sample: the resolution it is run at, the
// cold limit, the published RDAAM example, and the sharing of the annealing
// work between the data of a sample.
#include <gtest/gtest.h>

#include <cmath>

#include "model_fixtures.h"
#include "models/fission_track.h"
#include "models/sample_model.h"

using namespace models;

namespace {

std::vector<Prediction> predict(const Sample &s, const Path &path, const ModelSettings &settings = {})
{
    SampleModel m;
    std::string why;
    EXPECT_TRUE(m.prepare(s, settings, &why)) << why;
    std::vector<Prediction> p;
    m.predict(path, &p);
    return p;
}

// Grains of both minerals and every law, sizes and eU from small and clean
// to large and damaged.
Sample varied_grains()
{
    std::vector<Datum> d;
    for (double R : {20.0, 60.0, 100.0})
        for (double U : {3.0, 40.0, 200.0})
            d.push_back(fixtures::he(System::AHe, HeLaw::Rdaam, R, U, U / 2, 100));
    d.push_back(fixtures::he(System::ZHe, HeLaw::Zrdaam, 50, 300, 100));
    d.push_back(fixtures::he(System::ZHe, HeLaw::Zrdaam, 40, 2500, 600));
    Datum slab = fixtures::arrhenius(40, 10, 10, 50, 138);
    slab.geometry = Geometry::Slab;
    d.push_back(slab);
    Datum farley = fixtures::he(System::AHe, HeLaw::Rdaam, 45, 20, 10);
    farley.stopping = Stopping::Farley1996;
    d.push_back(farley);
    return fixtures::sample(d);
}

}  // namespace

// The default resolution is fine enough that halving the steps and the
// cells changes no He age by more than 0.1 %, on histories that cool, that
// reheat, that quench from a long hot stay, that sit in the partial
// retention zone for long, and that hold at one temperature.
TEST(Resolution, RefiningByTwoChangesNoAgeByMoreThanATenthOfAPercent)
{
    const Path paths[] = {
        fixtures::path({-100, 0}, {120, 20}),
        fixtures::path({-100, -60, -20, 0}, {100, 30, 90, 15}),
        fixtures::path({-50, -10, -9, 0}, {150, 150, 20, 20}),
        fixtures::path({-500, 0}, {60, 20}),
        fixtures::path({-80, 0}, {70, 70}),
        fixtures::path({-200, -150, -100, -99.5, 0}, {180, 60, 60, 120, 10}),
    };
    const Sample s = varied_grains();
    ModelSettings fine;
    fine.resolution = Resolution{}.refined(2);
    for (const Path &path : paths) {
        const std::vector<Prediction> a = predict(s, path), b = predict(s, path, fine);
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i].age_Ma, b[i].age_Ma, 1e-3 * b[i].age_Ma)
                << "grain " << s.data[i].grain << ", path from " << path.time()[0] << " Ma";
    }
}

// Held cold, every grain keeps FT of what it makes: the raw age solves
// sum a_i FT_i N_i (e^(l_i t) - 1) = sum a_i N_i (e^(l_i age) - 1), with
// every isotope, Sm included. Damaged apatite and zircon at -40 C lose less
// than 1e-4 of it.
TEST(ColdLimit, RawAgeIsFTTimesTheDuration)
{
    const double duration = 250;
    for (auto [system, law, mineral] : {std::tuple{System::AHe, HeLaw::Rdaam, Mineral::Apatite},
                                        std::tuple{System::ZHe, HeLaw::Zrdaam, Mineral::Zircon}}) {
        for (double R : {30.0, 80.0}) {
            const Datum d = fixtures::he(system, law, R, 25, 60, 300);
            const std::vector<Prediction> p = predict(fixtures::sample({d}), fixtures::path({-duration, 0}, {-40, -40}));
            const Parents N = parents_from_ppm(25, 60, 300);
            std::array<double, kIsotopes> ft{};
            for (int i = 0; i < kIsotopes; ++i)
                ft[i] = ft_uniform(Geometry::Sphere,
                                   chain_stops(mineral, Stopping::Ketcham2011, static_cast<Isotope>(i)).distance_um[0], R);
            const double expected = he_age(N, he_ingrown(N, duration, ft));
            EXPECT_NEAR(p[0].age_Ma, expected, 1e-4 * expected) << R;
            EXPECT_LT(p[0].age_Ma, expected);
            // The reported FT is the production-weighted one.
            EXPECT_NEAR(p[0].ft, ft_weighted(N, ft), 1e-14);
            EXPECT_NEAR(p[0].age_Ma, p[0].ft * duration, 0.01 * duration);
        }
    }
}

// RDAAM example of the physics sheet: U = 28 ppm, Th = 0, R = 60 um, 120 ->
// 20 C over 100 Myr. Raw age 27.0805261 Ma at its finest setting, whose
// conventions differ from ours only in the density of the most annealed
// cohorts; 19.91479622 Ma without damage (D0 = 0.6071 cm2/s, 122.3 kJ/mol).
TEST(Rdaam, PublishedExampleAge)
{
    const Path path = fixtures::path({-100, 0}, {120, 20});
    const std::vector<Prediction> p = predict(
        fixtures::sample({fixtures::he(System::AHe, HeLaw::Rdaam, 60, 28, 0), fixtures::arrhenius(60, 28, 0, 0.6071, 122.3)}),
        path);
    EXPECT_NEAR(p[0].age_Ma, 27.0805261, 1e-3 * 27.0805261);
    EXPECT_NEAR(p[1].age_Ma, 19.91479622, 1e-4 * 19.91479622);
    // Counting every alpha instead of 238U-equivalent decays makes the
    // grain far more retentive (43.3 Ma in the sheet).
    EXPECT_GT(p[0].age_Ma, p[1].age_Ma);
}

// The annealing of a path is shared by every datum of a mineral: a grain's
// prediction does not depend on what else is in the sample (another AFT
// datum lowers how far the shared cohorts are followed, for instance).
TEST(SharedAnnealing, PredictionsDoNotDependOnTheRestOfTheSample)
{
    const Path path = fixtures::path({-90, -40, 0}, {130, 60, 10});
    const Datum rdaam = fixtures::he(System::AHe, HeLaw::Rdaam, 55, 35, 20, 50);
    const Datum zircon = fixtures::he(System::ZHe, HeLaw::Zrdaam, 60, 500, 200);
    Datum ft = fixtures::aft(0.84);
    ft.lengths.tracks = {{13.0, 0}, {14.5, 0}};
    Datum resistant = fixtures::aft(0.1);
    resistant.grain = "aft2";
    Datum k99 = fixtures::aft(0.8, FtLaw::Ketcham1999);
    k99.grain = "aft3";
    const std::vector<Prediction> all = predict(fixtures::sample({rdaam, zircon, ft, resistant, k99}), path);
    const Datum alone[] = {rdaam, zircon, ft, resistant, k99};
    for (std::size_t i = 0; i < 5; ++i) {
        const Prediction one = predict(fixtures::sample({alone[i]}), path)[0];
        EXPECT_DOUBLE_EQ(all[i].age_Ma, one.age_Ma) << i;
        EXPECT_DOUBLE_EQ(all[i].mtl_um, one.mtl_um) << i;
        EXPECT_DOUBLE_EQ(all[i].loglik, one.loglik) << i;
    }
    // A more resistant apatite keeps more tracks.
    EXPECT_GT(all[3].age_Ma, all[2].age_Ma);
}

// With tracks formed in the middle of each step the pooled age converges
// on the continuous integral of the track density over formation time,
// age = integral of rho(r_lr(tau)) d tau over the 100 Myr (computed here by
// the law and a fine midpoint rule): the default steps are close at 75 C,
// finer ones at 100 C where only the youngest few Myr of tracks survive.
TEST(FissionTrackAge, ConvergesOnTheContinuousIntegral)
{
    const double rmr0 = 0.857357, kappa = 1.04 - rmr0;
    auto continuous = [&](double celsius) {
        const int n = 200000;
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            const double tau = 100.0 * (k + 0.5) / n;
            const double g = 0.39528 + 0.01073 * (std::log(tau * 3.15576e13) + 65.12969)
                                           / (std::log(1 / (celsius + 273.15)) + 7.91715);
            const double rmr = 1 / (1 + std::pow(g, 1 / 0.04672));
            const double r = rmr < rmr0 ? 0 : std::pow((rmr - rmr0) / (1 - rmr0), kappa);
            sum += track_density(r) * 100.0 / n;
        }
        return sum;
    };
    ModelSettings settings;
    settings.normalise_aft = false;
    const Datum d = fixtures::aft(rmr0);
    const double at75 = continuous(75);
    EXPECT_NEAR(predict(fixtures::sample({d}), fixtures::path({-100, 0}, {75, 75}), settings)[0].age_Ma, at75,
                2e-3 * at75);
    settings.resolution.steps.max_fraction = 1e-3;
    const double at100 = continuous(100);
    EXPECT_NEAR(predict(fixtures::sample({d}), fixtures::path({-100, 0}, {100, 100}), settings)[0].age_Ma, at100,
                1e-2 * at100);
    // Normalised by the standard's 0.893.
    settings = {};
    const double plain = predict(fixtures::sample({d}), fixtures::path({-100, 0}, {75, 75}), settings)[0].age_Ma;
    settings.normalise_aft = false;
    EXPECT_NEAR(plain * 0.893, predict(fixtures::sample({d}), fixtures::path({-100, 0}, {75, 75}), settings)[0].age_Ma,
                1e-12 * plain);
}

// Grains stepped together, two to a pair of SIMD lanes and eight to a
// group, give the very numbers each gives alone, for 1 to 11 grains (every
// way a group can end); and a grain predicted alone after a change of its
// radius or eU (predict_datum, the move of a grain parameter) gives the
// numbers of the whole sample predicted with that change.
TEST(SharedAnnealing, GrainsSteppedTogetherGiveTheNumbersOfEachAlone)
{
    const Path path = fixtures::path({-90, -40, 0}, {130, 60, 10});
    std::vector<Datum> grains;
    for (int g = 0; g < 11; ++g) {
        Datum d = fixtures::he(g % 4 == 3 ? System::ZHe : System::AHe, g % 4 == 3 ? HeLaw::Zrdaam : HeLaw::Rdaam,
                               35 + 7 * g, 5 + 13 * g, 3 + 5 * g, 20);
        d.grain = "g" + std::to_string(g);
        grains.push_back(d);
    }
    for (std::size_t n = 1; n <= grains.size(); ++n) {
        const std::vector<Datum> some(grains.begin(), grains.begin() + static_cast<long>(n));
        const std::vector<Prediction> together = predict(fixtures::sample(some), path);
        for (std::size_t i = 0; i < n; ++i) {
            const Prediction alone = predict(fixtures::sample({grains[i]}), path)[0];
            EXPECT_EQ(together[i].age_Ma, alone.age_Ma) << n << " grains, grain " << i;
            EXPECT_EQ(together[i].loglik, alone.loglik) << n << " grains, grain " << i;
        }
    }
    SampleModel m;
    std::string why;
    std::vector<Datum> measured = grains;
    for (Datum &d : measured) {
        d.has_age = true;
        d.age_Ma = 30;
        d.age_sd_Ma = 2;
        d.radius_sd_um = 5;
        d.eU_rsd = 0.2;
    }
    ASSERT_TRUE(m.prepare(fixtures::sample(measured), ModelSettings{}, &why)) << why;
    std::vector<Prediction> p;
    m.predict(path, &p);
    m.keep_last();
    m.set_parameter(9, ParameterKind::Radius, 80);
    m.set_parameter(9, ParameterKind::EUFactor, 0.7);
    Prediction one;
    m.predict_datum(9, &one);
    m.predict(path, &p);
    EXPECT_EQ(one.age_Ma, p[9].age_Ma);
    EXPECT_EQ(one.loglik, p[9].loglik);
    EXPECT_NE(one.age_Ma, predict(fixtures::sample({measured[9]}), path)[0].age_Ma) << "the change counts";
}
