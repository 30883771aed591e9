// Annealing laws, kinetic parameters, c-axis projection and the cohort
// recursion against the published figures and the physics sheet's worked
// numbers; fission-track ages and lengths against published results.
#include <gtest/gtest.h>

#include <cmath>

#include "model_fixtures.h"
#include "models/damage.h"
#include "models/fission_track.h"
#include "models/lengths.h"
#include "models/sample_model.h"

using namespace models;

namespace {
constexpr double kSecPerMyr = 3.15576e13;
double K(double celsius) { return celsius + 273.15; }
}  // namespace

TEST(AnnealingLaws, PublishedReducedLengths)
{
    // 1 Myr at 100 C.
    EXPECT_NEAR(kKetcham1999.reduced_length(1, K(100)), 0.8757101462242018, 1e-12);
    EXPECT_NEAR(kKetcham2007.reduced_length(1, K(100)), 0.8759898250381366, 1e-12);
    // Ketcham 2007, laboratory (1 h at 300 C) and geological (10 Myr at 100
    // C) anneals, and their lengths in an apatite of rmr0 = 0.83.
    const double lab = kKetcham2007.reduced_length(3600 / kSecPerMyr, K(300));
    EXPECT_NEAR(lab, 0.909801069, 1e-9);
    EXPECT_NEAR(fc_mr_to_lr(lab, 0.83, kappa_of(FtLaw::Ketcham2007, 0.83)), 0.8531542438, 1e-9);
    const double geo = kKetcham2007.reduced_length(10, K(100));
    EXPECT_NEAR(geo, 0.8411140987, 1e-9);
    EXPECT_NEAR(fc_mr_to_lr(geo, 0.83, 0.21), 0.5639483349, 1e-9);
    // 10 Myr at 80 C, from the law's equation written out here: g = C0 + C1
    // (ln t - C2)/(ln(1/T) - C3) with t in seconds, r = 1/(1 + g^(1/alpha)).
    const double g80 = 0.39528 + 0.01073 * (std::log(10 * kSecPerMyr) + 65.12969) / (std::log(1 / K(80)) + 7.91715);
    const double r80 = 1 / (1 + std::pow(g80, 1 / 0.04672));
    EXPECT_NEAR(kKetcham2007.reduced_length(10, K(80)), r80, 1e-13);
    EXPECT_NEAR(fc_mr_to_lr(r80, 0.83, 0.21), std::pow((r80 - 0.83) / 0.17, 0.21), 1e-13);
    EXPECT_GT(fc_mr_to_lr(r80, 0.83, 0.21), 0.5639483349) << "cooler anneals less";
    // Ketcham 1999, 1 h at 300 C, kappa = 1 - rmr0.
    const double k99 = kKetcham1999.reduced_length(3600 / kSecPerMyr, K(300));
    EXPECT_NEAR(k99, 0.9086349624, 1e-9);
    EXPECT_NEAR(fc_mr_to_lr(k99, 0.83, kappa_of(FtLaw::Ketcham1999, 0.83)), 0.877159052, 1e-9);
    // Zircon (Guenthner et al. 2013, C0 = 6.24534).
    EXPECT_NEAR(kGuenthner2013.reduced_length(1, K(300)), 0.5980184806, 1e-9);
    EXPECT_NEAR(kGuenthner2013.reduced_length(10, K(250)), 0.6941818805, 1e-9);
}

TEST(AnnealingLaws, EquivalentTimeAndInverse)
{
    // 1 Myr at 50 C anneals as much as 0.0015478 Myr at 100 C.
    const double r50 = kKetcham2007.reduced_length(1, K(50));
    EXPECT_NEAR(kKetcham2007.equivalent_time(r50, K(100)), 0.001547806515500087, 1e-15);
    for (const AnnealingLaw *law : {&kKetcham2007, &kKetcham1999, &kGuenthner2013})
        for (double r : {0.3, 0.62, 0.85, 0.97})
            EXPECT_NEAR(law->r_of_g(law->g_of_r(r)), r, 1e-12);
    // The kappa cap and the two laws' exponents.
    EXPECT_DOUBLE_EQ(kappa_of(FtLaw::Ketcham2007, 0.83), 1.04 - 0.83);
    EXPECT_DOUBLE_EQ(kappa_of(FtLaw::Ketcham1999, 0.83), 1 - 0.83);
    EXPECT_EQ(kappa_of(FtLaw::Ketcham2007, 0.01), 1.0);
}

TEST(KineticParameters, Rmr0AndL0FromDpar)
{
    struct Case {
        FtLaw law;
        double dpar, rmr0;
    } cases[] = {
        {FtLaw::Ketcham1999, 1.65, 0.84},   // clamped at and below 1.75 um
        {FtLaw::Ketcham1999, 2.0, 0.8121760141},
        {FtLaw::Ketcham1999, 5.0, 0.0},
        {FtLaw::Ketcham2007, 1.65, 0.8370204541},   // the formula holds down to 1.60
        {FtLaw::Ketcham2007, 1.60, 0.84},
        {FtLaw::Ketcham2007, 1.2, 0.84},
        {FtLaw::Ketcham2007, 2.0, 0.8149557135},
        {FtLaw::Ketcham2007, 4.58, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(rmr0_from_dpar(c.law, c.dpar), c.rmr0, 1e-10) << c.dpar;
    EXPECT_NEAR(l0_projected_from_dpar(2.0), 16.51, 1e-12);
    EXPECT_NEAR(l0_unprojected_from_dpar(2.0), 16.196, 1e-12);
}

TEST(TrackLengths, CAxisProjection)
{
    EXPECT_NEAR(c_axis_projected(15, 35), 15.4057, 5e-5);
    EXPECT_NEAR(c_axis_projected(15, 35), 15.405678663328, 1e-9);
    EXPECT_NEAR(c_axis_projected(10, 80), 12.757107477641, 1e-9);
    EXPECT_NEAR(c_axis_projected(11, 30), 12.118408915725, 1e-9);
    EXPECT_NEAR(c_axis_projected(6, 80), 12.069435991100, 1e-9);   // accelerated length reduction
}

// Along the c axis a track is its own projection; across it, the ellipse
// has l_a = l, so l_c = (l + 10.879)/1.632 (for tracks long enough to stay
// off the line of accelerated reduction: l_c above 12.96 um). In between,
// the track's end lies on the ellipse of its l_c.
TEST(TrackLengths, CAxisProjectionAtEveryAngle)
{
    const struct {
        double l, theta, lc;
    } ends[] = {
        {8, 0, 8}, {14, 0, 14}, {16.5, 0, 16.5},
        {12, 90, 22.879 / 1.632}, {14, 90, 24.879 / 1.632}, {16.5, 90, 27.379 / 1.632},
    };
    for (const auto &c : ends)
        EXPECT_NEAR(c_axis_projected(c.l, c.theta), c.lc, 1e-9) << c.l << " um at " << c.theta << " degrees";
    for (double l : {13.0, 15.0, 17.0})
        for (double theta = 0; theta <= 90; theta += 7.5) {
            const double lc = c_axis_projected(l, theta), la = 1.632 * lc - 10.879;
            const double x = l * std::cos(theta * M_PI / 180), y = l * std::sin(theta * M_PI / 180);
            EXPECT_NEAR((x / lc) * (x / lc) + (y / la) * (y / la), 1, 1e-9) << l << " um at " << theta << " degrees";
            EXPECT_GE(lc, l - 1e-9);    // projecting lengthens a track
        }
}

TEST(TrackLengths, DensityAndSpreadLaws)
{
    EXPECT_NEAR(reduced_sd_projected(0.9), 0.045532, 1e-12);
    EXPECT_NEAR(reduced_sd_unprojected(0.9), 0.064557, 1e-12);
    EXPECT_NEAR(unprojected_reduced_length(FtLaw::Ketcham1999, 0.9), 0.86481, 1e-12);
    EXPECT_NEAR(unprojected_reduced_length(FtLaw::Ketcham2007, 0.9), 0.855508, 1e-12);
    // Ketcham et al. (2000) eq. 7: both branches, continuous where they
    // meet, nothing below the total-annealing length.
    EXPECT_NEAR(track_density(0.80), 1.6 * 0.80 - 0.6, 1e-15);
    EXPECT_NEAR(track_density(0.60), 9.205 * 0.36 - 9.157 * 0.6 + 2.269, 1e-14);
    EXPECT_NEAR(track_density(0.7567 - 1e-12), track_density(0.7567), 1e-4);
    EXPECT_EQ(track_density(0.549), 0);
    EXPECT_EQ(track_density(1.0), 1.0);
}

// Two steps, 10 Myr at 110 C then 10 Myr at 60 C: the chronological
// recursion of the first cohort gives the sheet's 0.8179315190.
TEST(Cohorts, ChronologicalOrder)
{
    Steps steps;
    steps.age_start = {20, 10};
    steps.age_end = {10, 0};
    steps.dt = {10, 10};
    steps.T_K = {K(110), K(60)};
    DecayIncrements decay;
    decay_increments(steps, &decay);
    CohortAnnealing c;
    c.run(steps, decay, kKetcham2007, 0.5, nullptr, CohortOrigin::StepStart);
    EXPECT_NEAR(c.final_r()[0], 0.8179315190, 1e-10);
    EXPECT_NEAR(c.final_r()[1], kKetcham2007.reduced_length(10, K(60)), 1e-13);
    // Formed in the middle of its step, a cohort anneals over half of it.
    c.run(steps, decay, kKetcham2007, 0.5, nullptr, CohortOrigin::StepMiddle);
    EXPECT_NEAR(c.final_r()[1], kKetcham2007.reduced_length(5, K(60)), 1e-13);
}

namespace {

// Example H of the sheet: 60 cells of 1 Myr from 120 C at 60 Ma to 20 C at
// present, mid-cell temperatures.
Steps example_h()
{
    Steps s;
    for (int i = 0; i < 60; ++i) {
        s.age_start.push_back(60 - i);
        s.age_end.push_back(59 - i);
        s.dt.push_back(1);
        s.T_K.push_back(K(120 - 100 * (i + 0.5) / 60));
    }
    return s;
}

// The same cohorts by the reverse recursion of Ketcham-lineage codes
// (youngest cell first), written out from the law.
std::vector<double> reverse_recursion(const Steps &s)
{
    const std::size_t n = s.size();
    std::vector<double> r(n);
    double teq = 0;
    for (std::size_t i = n; i-- > 0;) {
        r[i] = kKetcham2007.reduced_length(s.dt[i] + teq, s.T_K[i]);
        if (i > 0)
            teq = kKetcham2007.equivalent_time(r[i], s.T_K[i - 1]);
    }
    return r;
}

}  // namespace

TEST(Cohorts, ExampleHAgainstTheReverseRecursion)
{
    const Steps s = example_h();
    const std::vector<double> reverse = reverse_recursion(s);
    EXPECT_NEAR(reverse[0], 0.8079339896, 1e-9);
    EXPECT_NEAR(reverse[2], 0.8162510888, 1e-9);
    EXPECT_NEAR(reverse[59], 0.9641286639, 1e-9);
    DecayIncrements decay;
    decay_increments(s, &decay);
    CohortAnnealing c;
    c.run(s, decay, kKetcham2007, 0.01, nullptr, CohortOrigin::StepStart);
    double largest = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        largest = std::max(largest, std::fabs(c.final_r()[i] - reverse[i]));
    EXPECT_NEAR(largest, 3.137e-4, 5e-7);
    // The youngest cohort sees one cell only: both orders agree.
    EXPECT_NEAR(c.final_r()[59], reverse[59], 1e-13);
}

// The damage sums: along Example H, each step's sum is the cohorts' decays
// weighted by the density of their present length, recomputed here cohort
// by cohort by the chronological recursion.
TEST(Cohorts, DamageSumsAreTheAnnealedDecays)
{
    const Steps s = example_h();
    DecayIncrements decay;
    decay_increments(s, &decay);
    const DamageConversion apatite{DamageConversion::Kind::ApatiteRdaam, 0.83, 0.21, 0};
    CohortAnnealing c;
    const DamageDensity density(kKetcham2007, apatite);
    c.run(s, decay, kKetcham2007, apatite.lowest_r(), &density);
    EXPECT_NEAR(apatite.lowest_r(), 0.8398646294, 1e-10);
    for (std::size_t n : {std::size_t{0}, std::size_t{30}, std::size_t{59}}) {
        double sum = 0;
        for (std::size_t k = 0; k <= n; ++k) {
            // Formed in the middle of step k.
            double r = kKetcham2007.reduced_length(s.dt[k] / 2, s.T_K[k]);
            for (std::size_t m = k + 1; m <= n; ++m)
                r = kKetcham2007.reduced_length(kKetcham2007.equivalent_time(r, s.T_K[m]) + s.dt[m], s.T_K[m]);
            const double rlr = r < 0.83 ? 0 : std::pow((r - 0.83) / 0.17, 0.21);
            sum += decay[k][U238] * track_density(rlr);
        }
        EXPECT_NEAR(c.dose()[n][U238], sum, 1e-9 * sum) << n;   // the density is tabulated to 1e-10
    }
}

// Isothermal apatite, 100 Myr, Ketcham 2007, rmr0 = 0.857357: unnormalised
// AFT ages 91.247 / 74.342 / 21.641 / 0.423 Ma at 0 / 50 / 75 / 100 C, with
// cells of 1 Myr held at constant temperature, tracks formed at the start of
// each cell (within 1 %).
TEST(FissionTrackAge, PublishedIsothermalAges)
{
    const double T[] = {0, 50, 75, 100}, age[] = {91.247, 74.342, 21.641, 0.423};
    ModelSettings settings;
    settings.normalise_aft = false;
    settings.cohort_origin = CohortOrigin::StepStart;
    settings.resolution.steps.max_fraction = 0.01;   // 1 Myr cells
    SampleModel m;
    std::string why;
    ASSERT_TRUE(m.prepare(fixtures::sample({fixtures::aft(0.857357)}), settings, &why)) << why;
    for (int i = 0; i < 4; ++i) {
        std::vector<Prediction> p;
        m.predict(fixtures::path({-100, 0}, {T[i], T[i]}), &p);
        EXPECT_NEAR(p[0].age_Ma, age[i], 0.01 * age[i]) << T[i];
    }
}

// Fish Canyon apatite (rmr0 = 0.7917, projected l0 = 16.38 um) held 28 Myr
// at 20 C: mean c-axis projected length 15.376 um (1 Myr cells).
TEST(FissionTrackLengths, FishCanyonMeanLength)
{
    Datum d = fixtures::aft(0.7917);
    d.has_l0 = true;
    d.l0_um = 16.38;
    d.lengths.has_angles = true;
    d.lengths.tracks = {{15.0, 30.0}};
    ModelSettings settings;
    settings.resolution.steps.max_fraction = 1.0 / 28;
    SampleModel m;
    std::string why;
    ASSERT_TRUE(m.prepare(fixtures::sample({d}), settings, &why)) << why;
    std::vector<Prediction> p;
    m.predict(fixtures::path({-28, 0}, {20, 20}), &p);
    EXPECT_NEAR(p[0].mtl_um, 15.376, 0.05);
    EXPECT_TRUE(m.projected_lengths(0));
}

// The predicted distribution is a probability density: it integrates to 1
// over the observable lengths, and its mean and spread are the reported
// ones. Checked along a path with a reheating, both projected and not.
TEST(FissionTrackLengths, DistributionIsNormalisedAndItsMomentsAreReported)
{
    for (bool projected : {true, false}) {
        Datum d = fixtures::aft(0.83);
        d.lengths.has_angles = projected;
        d.lengths.tracks = {{14.0, 40.0}, {12.5, 70.0}};
        SampleModel m;
        std::string why;
        ASSERT_TRUE(m.prepare(fixtures::sample({d}), ModelSettings{}, &why)) << why;
        std::vector<Prediction> p;
        m.predict(fixtures::path({-80, -50, -30, 0}, {110, 40, 85, 15}), &p);
        const LengthDistribution &f = m.lengths(0);
        double mass = 0, first = 0, second = 0;
        const double h = 1e-3;
        for (double l = kShortestTrack + h / 2; l < 30; l += h) {
            const double w = f.density(l) * h;
            mass += w;
            first += w * l;
            second += w * l * l;
        }
        EXPECT_NEAR(mass, 1, 1e-6);
        // The closed-form distribution function is the density's integral.
        double below = 0;
        const int cells = 10000;        // up to 12.18 um
        for (int j = 0; j < cells; ++j)
            below += f.density(kShortestTrack + (j + 0.5) * h) * h;
        EXPECT_NEAR(f.cdf(kShortestTrack + cells * h), below, 1e-6);
        EXPECT_EQ(f.cdf(kShortestTrack), 0);
        EXPECT_NEAR(f.cdf(40), 1, 1e-15);
        EXPECT_NEAR(first, p[0].mtl_um, 1e-5);
        EXPECT_NEAR(std::sqrt(second - first * first), p[0].mtl_sd_um, 1e-5);
        EXPECT_EQ(f.density(kShortestTrack - 0.01), 0);
    }
}

// The length log-likelihood of the sheet: Example H's cohorts by the reverse
// recursion, densities by the printed 0.765 branch switch, weights by
// production times density, projected l0 = 16.51: ln L of {12.5, 13.5, 14.0,
// 14.5, 15.0} is -7.629006688 (truncation changes nothing there), mean
// 14.29238138 and SD 1.383806453 um.
TEST(FissionTrackLengths, ExampleHLogLikelihood)
{
    const Steps s = example_h();
    const std::vector<double> rmr = reverse_recursion(s);
    std::vector<LengthComponent> parts;
    const double l0 = 16.51, lambda = 1.55125e-4;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double r = fc_mr_to_lr(rmr[i], 0.83, 0.21);
        if (r < 0.55)
            continue;
        const double rho = r >= 0.765 ? 1.6 * r - 0.6 : 9.205 * r * r - 9.157 * r + 2.269;
        const double production = (std::exp(lambda * s.age_start[i]) - std::exp(lambda * s.age_end[i])) / lambda;
        parts.push_back({production * rho, r * l0, l0 * reduced_sd_projected(r)});
    }
    ASSERT_EQ(parts.size(), 51u);
    LengthDistribution f;
    f.assign(parts, 2.15);
    EXPECT_NEAR(f.loglik({12.5, 13.5, 14.0, 14.5, 15.0}), -7.629006688, 1e-8);
    EXPECT_NEAR(f.mean(), 14.29238138, 1e-7);
    EXPECT_NEAR(f.sd(), 1.383806453, 1e-8);
    EXPECT_EQ(f.loglik({12.5, 1.0}), -INFINITY);
}

// The tabulated damage density follows the law and the conversion it is
// made of, across the whole range of states, both branches and the cut.
TEST(Cohorts, TabulatedDamageDensityIsTheExactOne)
{
    const DamageConversion apatite{DamageConversion::Kind::ApatiteRdaam, 0.83, 0.21, 0};
    const DamageConversion zircon{DamageConversion::Kind::ZirconRdaam, 0, 0, 0.2};
    for (auto [law, conversion] : {std::pair{&kKetcham2007, apatite}, std::pair{&kGuenthner2013, zircon}}) {
        const DamageDensity table(*law, conversion);
        const double end = table.last_state();
        double worst = 0;
        for (int k = 0; k <= 200000; ++k) {
            // From well before the table (fresh cohorts) to past its end.
            const double s = end - 1.3 * (end - (law->g_of_r(0.999999) - law->fc.C0) / law->fc.C1) * k / 200000 + 0.01;
            worst = std::max(worst, std::fabs(table(s) - table.exact(s)));
        }
        EXPECT_LT(worst, 1e-10);
        EXPECT_EQ(table(end + 1e-9), 0);
        EXPECT_GT(table(end - 1e-6), 0.0);
    }
}
