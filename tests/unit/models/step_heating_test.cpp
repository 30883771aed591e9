// 4He/3He step heating against the physics sheet's worked experiment (a 60
// um sphere, D0 = 50 cm^2/s, Ea = 138 kJ/mol, 21 steps of 30 min from 220
// to 420 C, then fusion), the limits of the ratio evolution, the exactness
// of the modal history, the cold limit FT, the finite-volume solver, and
// the projection of cell means.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "models/damage.h"
#include "models/diffusivity.h"
#include "models/he.h"
#include "models/step_heating.h"

using namespace models;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadius = 60;
const ArrheniusParams kLab{50, 138};

double K(double celsius) { return celsius + kKelvin; }

// The sheet prints 10 significant digits: half a unit of the last.
double digits10(double value) { return 5e-10 * std::fabs(value) * 1.0000001; }

std::vector<HeatingStep> schedule()
{
    std::vector<HeatingStep> s;
    for (int k = 0; k < 21; ++k) {
        HeatingStep h;
        h.T_C = 220 + 10 * k;
        h.duration_min = 30;
        s.push_back(h);
    }
    HeatingStep fusion;
    fusion.fusion = true;
    s.push_back(fusion);
    return s;
}

std::vector<double> lab_times()
{
    return lab_tau(schedule(), kRadius, [](double T) { return arrhenius_D(kLab, T); });
}

RatioEvolution evolve(const SphereProfile &he4)
{
    RatioEvolution r;
    ratio_evolution(he4, schedule(), lab_times(), 1, &r);
    return r;
}

// R at steps 1, 5, 10, 15, 21 and fusion.
void expect_ratios(const SphereProfile &he4, const double (&R)[6], const char *what)
{
    const RatioEvolution r = evolve(he4);
    ASSERT_EQ(r.ratio.size(), 22u);
    const int at[] = {0, 4, 9, 14, 20, 21};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(r.ratio[at[i]], R[i], digits10(R[i])) << what << " step " << at[i] + 1;
}

// Production of 1 (uniform, or with ejection) held 10 Myr at T_C.
SphereProfile held(double T_C, const SphereProfile &produced, double *retained = nullptr)
{
    SphereHeSeries he(kRadius);
    he.step(arrhenius_D(kLab, K(T_C)), 10, produced);
    if (retained)
        *retained = he.bulk();
    return he.profile();
}

const SphereProfile kUniform{1, {}, 0};

SphereProfile ejection() { return ejection_profile(18.81 / kRadius, kDefaultModes); }

}  // namespace

TEST(StepHeating, LabTimesAndTheUniformThreeHe)
{
    const std::vector<double> tau = lab_times();
    ASSERT_EQ(tau.size(), 21u);
    const double t[] = {6.042431e-6, 1.573835e-4, 2.672223e-3, 2.869242e-2, 3.198073e-1};
    const double x[] = {0.008302999748, 0.0419952735, 0.1669730951, 0.4873256428, 0.9741139939};
    const int at[] = {0, 4, 9, 14, 20};
    const RatioEvolution r = evolve(kUniform);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(tau[at[i]] / t[i], 1, 1e-6) << at[i];
        EXPECT_NEAR(r.f3_cum[at[i]], x[i], digits10(x[i])) << at[i];
        EXPECT_NEAR(r.f3_cum[at[i]], uniform_sphere_loss(tau[at[i]]), 1e-15) << at[i];
    }
    EXPECT_NEAR(r.f3_cum.back(), 1, 1e-15);
    // Uniform 4He degasses as the 3He: R = 1 at every step, exactly.
    for (double R : r.ratio)
        EXPECT_EQ(R, 1.0);
    // The short-time loss meets the series where they switch (its slope
    // there is 3/sqrt(pi tau) - 3).
    const double slope = 3 / std::sqrt(kPi * 0.01) - 3;
    EXPECT_NEAR(uniform_sphere_loss(0.01 * (1 - 1e-9)), uniform_sphere_loss(0.01) - slope * 1e-11, 1e-15);
    EXPECT_NEAR(uniform_sphere_loss(0.01), 0.3085137501, digits10(0.3085137501));
}

TEST(StepHeating, TheUniformPartMustBeSplitOff)
{
    // The uniform profile as 20000 modes alone (c_n = 2(-1)^(n+1)/(n pi))
    // misses 1e-5 of its content, all of it near the rim: step 1 is 0.36 %
    // off. Counting that content as released in the first step, which
    // reaches every mode beyond the last, repairs it.
    SphereProfile modes{0, std::vector<double>(kDefaultModes), 0};
    for (int n = 1; n <= kDefaultModes; ++n)
        modes.c[n - 1] = 2 * (n % 2 ? 1 : -1) / (n * kPi);
    double worst = 0;
    for (double R : evolve(modes).ratio)
        worst = std::max(worst, std::fabs(R - 1));
    EXPECT_NEAR(worst, 3.631e-3, 1e-6);
    modes.tail = 1.0 / 3 - modes.content();
    worst = 0;
    for (double R : evolve(modes).ratio)
        worst = std::max(worst, std::fabs(R - 1));
    EXPECT_LT(worst, 1e-9);
    const double tau1 = lab_times()[0];
    const int n = modes_for_first_step(tau1);
    EXPECT_GE(n * n * kPi * kPi * tau1, 40);
    EXPECT_LT((n - 1) * (n - 1) * kPi * kPi * tau1, 40);
}

TEST(StepHeating, AlphaEjectionProfile)
{
    const SphereProfile e = ejection();
    EXPECT_NEAR(3 * e.content(), 0.7668007178, digits10(0.7668007178));
    EXPECT_NEAR(e.rim, 0.5 - 18.81 / kRadius / 4, 1e-15);
    EXPECT_LT(std::fabs(e.tail), 1e-12);
    expect_ratios(e, {0.5541589284, 0.5879394675, 0.7148119214, 1.046634869, 1.195544697, 1.195694293}, "ejection");

    // The first step tends to C(a)/mean C = f_b/FT as it shortens, the
    // error falling as its depth sqrt(tau_1); late steps tend to the ratio
    // of the first modes' amplitudes over the bulk ratio.
    const double ft = 3 * e.content(), early = e.rim / ft;
    EXPECT_NEAR(early, 0.5498495113, 1e-10);
    double previous = 1;
    for (double tau1 : {1e-6, 1e-8, 1e-10}) {
        const SphereProfile p = ejection_profile(18.81 / kRadius, modes_for_first_step(tau1));
        std::vector<HeatingStep> two(2);
        two[0].T_C = 300;
        two[0].duration_min = 1;
        two[1].fusion = true;
        RatioEvolution r;
        ratio_evolution(p, two, {tau1}, 1, &r);
        const double gap = std::fabs(r.ratio[0] - early);
        EXPECT_LT(gap, previous / 8) << tau1;
        previous = gap;
    }
    const double b1_4 = e.c[0] + e.rim * 2 / kPi, b1_3 = 2 / kPi;
    const double late = b1_4 / b1_3 / ft;
    EXPECT_NEAR(late, 1.195699458, 1e-9);
    std::vector<HeatingStep> long_steps(4);
    for (HeatingStep &h : long_steps)
        h.duration_min = 1;
    long_steps.back().fusion = true;
    RatioEvolution r;
    ratio_evolution(e, long_steps, {1.0, 1.1, 1.2}, 1, &r);
    EXPECT_NEAR(r.ratio[1], late, 1e-12);
}

TEST(StepHeating, ProductionAndDiffusionInTheModes)
{
    double retained = 0;
    const SphereProfile at40 = held(40, kUniform, &retained);
    EXPECT_NEAR(arrhenius_D(kLab, K(40)) * 10 / (kRadius * kRadius), 0.004200328726, 1e-12);
    EXPECT_NEAR(retained, 0.8600401138, digits10(0.8600401138));
    expect_ratios(at40, {0.04055681523, 0.3115085153, 0.8213066089, 1.095949824, 1.138926083, 1.138963818}, "40 C");
    const SphereProfile at60 = held(60, kUniform, &retained);
    EXPECT_NEAR(arrhenius_D(kLab, K(60)) * 10 / (kRadius * kRadius), 0.101193496, 1e-9);
    EXPECT_NEAR(retained, 0.4338941648, digits10(0.4338941648));
    expect_ratios(at60, {0.01272484477, 0.1091752599, 0.4211777083, 1.050546596, 1.457106664, 1.45760482}, "60 C");
    const SphereProfile both = held(40, ejection(), &retained);
    EXPECT_NEAR(retained, 0.6986273814, digits10(0.6986273814));
    expect_ratios(both, {0.02554606761, 0.201780389, 0.6029287273, 1.095207661, 1.285346748, 1.285540641},
                  "ejection and 40 C");

    // Exact per mode whatever the step: 100 steps of 0.1 Myr make the same
    // profile as one of 10 Myr.
    SphereHeSeries fine(kRadius);
    SphereProfile hundredth = kUniform;
    hundredth.rim = 0.01;
    for (int k = 0; k < 100; ++k)
        fine.step(arrhenius_D(kLab, K(40)), 0.1, hundredth);
    EXPECT_NEAR(fine.bulk(), 3 * at40.content(), 1e-13);
    for (int n : {0, 10, 1000, 19999})
        EXPECT_NEAR(fine.profile().c[n], at40.c[n], 1e-13 * std::fabs(at40.c[0])) << n;

    // Two phases of different production at 60 C: 5 Myr of half the
    // uniform production, then 0.5 Myr of a tenth of the ejection profile.
    // Mode by mode, c_n = p1 (1 - e^-x1)/x1 e^-x2 + p2 (1 - e^-x2)/x2, also
    // for modes that relaxed within the first step but not the second.
    const double D60 = arrhenius_D(kLab, K(60));
    SphereProfile half = kUniform, tenth = ejection();
    half.rim = 0.5;
    tenth.rim /= 10;
    for (double &c : tenth.c)
        c /= 10;
    SphereHeSeries two(kRadius);
    two.step(D60, 5, half);
    two.step(D60, 0.5, tenth);
    for (int n : {1, 5, 12, 20, 28, 40, 500}) {
        const double uniform = 2 * (n % 2 ? 1 : -1) / (n * kPi);
        const double k = n * n * kPi * kPi * D60 / (kRadius * kRadius);
        const double p1 = 0.5 * uniform, p2 = tenth.c[n - 1] + tenth.rim * uniform;
        const double c = p1 * -std::expm1(-k * 5) / (k * 5) * std::exp(-k * 0.5)
                         + p2 * -std::expm1(-k * 0.5) / (k * 0.5);
        EXPECT_NEAR(two.profile().c[n - 1], c, 1e-15 * std::fabs(uniform)) << n;
    }
}

TEST(StepHeating, ParentsColdLimitAndTheFiniteVolumeSolver)
{
    // A 100-Myr history in 100 steps at 70 C: the modal He against the
    // finite-volume solver (its error is ~1e-5 at 256 cells). Held with no
    // diffusion at all, the bulk He is FT times the He made, less what the
    // N modes cannot hold of the uniform part of the production (its rim
    // value f_b): 2 f_b/pi^2 times the sum of 1/n^2 beyond N.
    const Parents N = parents_from_ppm(30, 15, 100);
    Steps steps;
    for (int k = 0; k < 100; ++k) {
        steps.age_start.push_back(100 - k);
        steps.age_end.push_back(99 - k);
        steps.dt.push_back(1);
        steps.T_K.push_back(K(70));
    }
    DecayIncrements decay;
    decay_increments(steps, &decay);
    const ArrheniusParams slow{0.6, 130};
    const double D = arrhenius_D(slow, K(70));
    SphereHeSeries series(kRadius, 4000), cold(kRadius, 4000);
    series.set_parents(N, Mineral::Apatite, Stopping::Ketcham2011);
    cold.set_parents(N, Mineral::Apatite, Stopping::Farley1996);
    HeSolver fv(Geometry::Sphere, kRadius, 256, 2.5);
    fv.set_parents(0, N, Mineral::Apatite, Stopping::Ketcham2011);
    double made = 0, kept = 0, rim = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        series.step(D, 1, decay[k]);
        cold.step(0, 1, decay[k]);
        fv.step(&D, 1, decay[k]);
        for (int i = 0; i < kIsotopes; ++i) {
            const double a = kAlphas[i] * N[i] * decay[k][i];
            made += a;
            const ChainStops stops = chain_stops(Mineral::Apatite, Stopping::Farley1996, Isotope(i));
            kept += a * ft_chain(Geometry::Sphere, stops, kRadius);
            for (std::size_t j = 0; j < stops.share.size(); ++j)
                rim += a * stops.share[j] * (0.5 - stops.distance_um[j] / (4 * kRadius));
        }
    }
    const double M = 4000, beyond = 1 / M - 1 / (2 * M * M) + 1 / (6 * M * M * M);
    EXPECT_NEAR(cold.bulk() / kept, 1 - 3 * rim * 2 / (kPi * kPi) * beyond / kept, 1e-11);
    EXPECT_LT(series.bulk(), 0.9 * kept) << "70 C loses He";
    EXPECT_NEAR(series.bulk() / fv.bulk(), 1, 1e-4);
    EXPECT_GT(made, kept);
}

TEST(StepHeating, ProjectionOfCellMeans)
{
    // The 40 C profile's exact cell means on cells that shrink towards the
    // rim as the He solver's do (x_j = tanh(2.5 j/n)/tanh 2.5), projected
    // back: the ratios approach the modal ones about fourfold as the cells
    // double.
    const SphereProfile exact = held(40, kUniform);
    const RatioEvolution reference = evolve(exact);
    const int modes = modes_for_first_step(lab_times()[0]);
    double previous = 1;
    for (int cells : {32, 64, 128}) {
        std::vector<double> faces(cells + 1), means(cells);
        for (int j = 0; j <= cells; ++j)
            faces[j] = std::tanh(2.5 * j / cells) / std::tanh(2.5);
        // integral of x^2 C over a cell = sum c_n [sin(w x)/w^2 - x cos(w x)/w].
        for (int j = 0; j < cells; ++j) {
            const double a = faces[j], b = faces[j + 1];
            double sum = 0;
            for (std::size_t n = 0; n < exact.c.size(); ++n) {
                const double w = (n + 1) * kPi;
                auto F = [&](double x) { return std::sin(w * x) / (w * w) - x * std::cos(w * x) / w; };
                sum += exact.c[n] * (F(b) - F(a));
            }
            means[j] = 3 * sum / (b * b * b - a * a * a);
        }
        const SphereProfile p = project_cells(faces, means, modes);
        RatioEvolution r;
        ratio_evolution(p, schedule(), lab_times(), 1, &r);
        double gap = 0;
        for (std::size_t k = 0; k < r.ratio.size(); ++k)
            gap = std::max(gap, std::fabs(r.ratio[k] - reference.ratio[k]));
        EXPECT_LT(gap, previous / 3) << cells;
        previous = gap;
        if (cells == 64) {
            EXPECT_LT(gap, 2e-3);
        }
    }
}

TEST(StepHeating, ObservedRatiosAndTheirLikelihood)
{
    // Three steps and fusion; the bulk 4He/3He is 8/4 = 2.
    std::vector<HeatingStep> s(4);
    const double he3[] = {1, 2, 0, 1}, he4[] = {0.5, 4, 1, 2.5};
    for (int k = 0; k < 4; ++k) {
        s[k].T_C = 200 + 50 * k;
        s[k].duration_min = 20;
        s[k].he3 = he3[k];
        s[k].he4 = he4[k];
        s[k].he3_sd = 0.1 * he3[k];
        s[k].he4_sd = 0.05 * he4[k];
        s[k].line = k + 2;
    }
    s[3].fusion = true;
    const ObservedRatios o = observed_ratios(s);
    EXPECT_NEAR(o.ratio[0], 0.25, 1e-15);
    EXPECT_NEAR(o.ratio[1], 1.0, 1e-15);
    EXPECT_FALSE(o.used[2]);
    EXPECT_NEAR(o.ratio[3], 1.25, 1e-15);
    EXPECT_NEAR(o.sd[1], std::hypot(0.1, 0.05), 1e-15);
    EXPECT_NEAR(o.f3_cum[1], 0.75, 1e-15);
    RatioEvolution p;
    p.ratio = {0.3, 1.0, 7.0, 1.25};
    const double s0 = 0.25 * std::hypot(0.1, 0.05), s1 = std::hypot(0.1, 0.05), s3 = 1.25 * std::hypot(0.1, 0.05);
    const double expected = -0.5 * (std::log(2 * kPi * s0 * s0) + 0.05 * 0.05 / (s0 * s0))
                            - 0.5 * std::log(2 * kPi * s1 * s1) - 0.5 * std::log(2 * kPi * s3 * s3);
    EXPECT_NEAR(ratio_loglik(p, o), expected, 1e-12);

    const DataCheck fine = check_heating_steps(s);
    EXPECT_TRUE(fine.ok);
    ASSERT_EQ(fine.warnings.size(), 1u);
    EXPECT_NE(fine.warnings[0].find("line 4: no 3He"), std::string::npos);
}

TEST(StepHeating, ChecksOfTheSteps)
{
    auto steps = [](auto change) {
        std::vector<HeatingStep> s(3);
        for (int k = 0; k < 3; ++k) {
            s[k].T_C = 300 + 100 * k;
            s[k].duration_min = 30;
            s[k].he3 = s[k].he4 = 10;
            s[k].he3_sd = s[k].he4_sd = 0.2;
            s[k].line = k + 2;
        }
        s[2].fusion = true;
        change(s);
        return s;
    };
    using V = std::vector<HeatingStep>;
    struct Case {
        const char *what;
        V s;
        bool ok;
        const char *says;
    } table[] = {
        {"fine", steps([](V &) {}), true, ""},
        {"empty", V{}, false, "no heating step"},
        {"fusion first", steps([](V &s) { s[0].fusion = true; }), false, "line 2: the fusion step must be the last"},
        {"negative", steps([](V &s) { s[1].he4 = -1; }), false, "line 3: amounts"},
        {"negative sd", steps([](V &s) { s[1].he3_sd = -0.1; }), false, "line 3: amounts"},
        {"no duration", steps([](V &s) { s[0].duration_min = 0; }), false, "line 2: the duration"},
        {"below 0 K", steps([](V &s) { s[1].T_C = -300; }), false, "line 3: the temperature"},
        {"no 3He", steps([](V &s) { s[0].he3 = s[1].he3 = s[2].he3 = 0; }), false, "no 3He in any step"},
        {"no 4He", steps([](V &s) { s[0].he4 = s[1].he4 = s[2].he4 = 0; }), false, "no 4He in any step"},
        {"no error", steps([](V &s) { s[1].he3_sd = s[1].he4_sd = 0; }), false, "line 3: the ratio needs an error"},
        {"falling T", steps([](V &s) { s[1].T_C = 250; }), true, "do not increase"},
        {"tiny step", steps([](V &s) { s[0].he3 = 1e-4; }), true, "line 2: 5e-06 of the 3He"},
    };
    for (const Case &c : table) {
        const DataCheck check = check_heating_steps(c.s);
        EXPECT_EQ(check.ok, c.ok) << c.what;
        std::string all = check.error;
        for (const std::string &w : check.warnings)
            all += "|" + w;
        EXPECT_NE(all.find(c.says), std::string::npos) << c.what << ": " << all;
    }
}
