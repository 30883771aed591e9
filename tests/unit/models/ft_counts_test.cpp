// Fission-track count statistics against the physics sheet's worked sample
// and the pyFTracks "Miller" figures; the count likelihoods against their
// zero-count limits and against the pooled-age Gaussian as counts grow; and
// the checks that refuse, drop or warn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/constants.h"
#include "models/ft_counts.h"

using namespace models;

namespace {

// zeta = 350 +- 10 yr cm^2, rho_d = 1.2e6 /cm^2, Nd = 4000.
FtCounts detector(std::vector<double> Ns, std::vector<double> Ni, double zeta = 350, double rho_d = 1.2e6)
{
    FtCounts c;
    c.method = FtCounts::Method::ExternalDetector;
    c.zeta = zeta;
    c.zeta_sd = 10;
    c.rho_d_cm2 = rho_d;
    c.Nd = 4000;
    for (std::size_t j = 0; j < Ns.size(); ++j)
        c.grains.push_back({Ns[j], Ni[j], 0, 0});
    return c;
}

const FtCounts &worked() { static const FtCounts c = detector({40, 22, 65, 12, 38}, {80, 25, 140, 40, 45}); return c; }

// The same Ns by LA-ICP-MS: U in ppm, area in cm^2, zeta 6e-3 Myr ppm cm^2.
FtCounts laser(std::vector<double> Ns, std::vector<double> U, std::vector<double> area)
{
    FtCounts c;
    c.method = FtCounts::Method::LaIcpMs;
    c.zeta = 6.0e-3;
    c.zeta_sd = 0;
    for (std::size_t j = 0; j < Ns.size(); ++j)
        c.grains.push_back({Ns[j], 0, area[j], U[j]});
    return c;
}

const FtCounts &worked_laser()
{
    static const FtCounts c = laser({40, 22, 65, 12, 38}, {12, 8, 20, 5, 14}, {1.0e-4, 0.8e-4, 1.1e-4, 0.9e-4, 0.7e-4});
    return c;
}

// pyFTracks' 20-grain "Miller" data, zeta 350, rho_d 1.304e6.
const FtCounts &miller()
{
    static const FtCounts c = detector(
        {31, 19, 56, 67, 88, 6, 18, 40, 36, 54, 35, 52, 51, 47, 27, 36, 64, 68, 61, 30},
        {41, 22, 63, 71, 90, 7, 14, 41, 49, 79, 52, 76, 74, 66, 39, 44, 86, 90, 91, 41}, 350, 1.304e6);
    return c;
}

}  // namespace

TEST(FtCounts, ExternalDetectorAges)
{
    const double age[] = {104.1540471, 182.200719, 96.77002273, 62.69414554, 174.9380452};
    const double sd[] = {20.45409585, 53.5933038, 14.8641398, 20.73647696, 38.96225635};
    const std::vector<CountAge> grains = grain_ages(worked());
    ASSERT_EQ(grains.size(), 5u);
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(grains[j].age_Ma, age[j], 1e-9 * age[j]) << j;
        EXPECT_NEAR(grains[j].sd_Ma, sd[j], 1e-9 * sd[j]) << j;
        EXPECT_TRUE(std::isnan(grains[j].limit_Ma));
    }
    const CountAge pooled = pooled_age(worked());
    EXPECT_NEAR(pooled.age_Ma, 111.6636464, 1e-7);
    EXPECT_NEAR(pooled.sd_Ma, 11.02383596, 1e-8);
    const ChiSquare chi = chi_square(worked());
    EXPECT_NEAR(chi.x2, 11.50750192, 1e-8);
    EXPECT_EQ(chi.dof, 4);
    EXPECT_NEAR(chi.p, 0.02141523034, 1e-11);
}

TEST(FtCounts, CentralAgeAndDispersion)
{
    const CentralAge c = central_age(worked());
    EXPECT_TRUE(c.defined);
    EXPECT_TRUE(c.converged);
    EXPECT_NEAR(c.age_Ma, 115.7387235, 1e-7);
    EXPECT_NEAR(c.sd_Ma, 17.84190984, 1e-8);
    EXPECT_NEAR(c.dispersion, 0.2512610948, 1e-10);
    EXPECT_NEAR(c.theta, 0.357373588, 1e-9);
    CentralAgeOptions tight;
    tight.tolerance = 1e-13;
    EXPECT_EQ(central_age(worked(), tight).iterations, 53);
    // IsoplotR's and pyFTracks' 30 rounds stop short of the fixed point.
    CentralAgeOptions thirty;
    thirty.fixed_iterations = 30;
    const CentralAge c30 = central_age(worked(), thirty);
    EXPECT_EQ(c30.iterations, 30);
    EXPECT_NEAR(c30.age_Ma, 115.738723, 1e-6);
    EXPECT_NEAR(c30.dispersion, 0.2512610679, 1e-10);

    // No spontaneous track: no central age; LA-ICP-MS counts have none here.
    EXPECT_FALSE(central_age(detector({0, 0}, {10, 12})).defined);
    EXPECT_FALSE(central_age(worked_laser()).defined);
}

TEST(FtCounts, MillerFiguresOfPyFTracks)
{
    EXPECT_NEAR(pooled_age(miller()).age_Ma, 175.56729987574315, 2e-12);
    EXPECT_NEAR(grain_ages(miller())[0].age_Ma, 170.27277726, 1e-8);
    CentralAgeOptions thirty;
    thirty.fixed_iterations = 30;
    const CentralAge c30 = central_age(miller(), thirty);
    EXPECT_NEAR(c30.age_Ma, 175.5672998835018, 2e-12);
    EXPECT_NEAR(c30.dispersion, 5.1979e-5, 5e-10);
    const ChiSquare chi = chi_square(miller());
    EXPECT_NEAR(chi.x2, 10.8365822, 1e-7);
    EXPECT_NEAR(chi.p, 0.9292129985, 1e-10);
    // Underdispersed: iterated to the end, sigma decays towards 0 and is
    // reported as 0; the age is the pooled one.
    const CentralAge c = central_age(miller());
    EXPECT_TRUE(c.converged);
    EXPECT_EQ(c.dispersion, 0.0);
    EXPECT_NEAR(c.age_Ma, 175.56729987574315, 1e-9);
}

TEST(FtCounts, LaserAblationAges)
{
    const double age[] = {99.23230408, 102.3088338, 88.03252996, 79.50766903, 115.2894235};
    const std::vector<CountAge> grains = grain_ages(worked_laser());
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(grains[j].age_Ma, age[j], 1e-9 * age[j]) << j;
        // U taken as exact, zeta's sd 0: only the spontaneous count's error.
        EXPECT_NEAR(grains[j].sd_Ma, grains[j].age_Ma / std::sqrt(worked_laser().grains[j].Ns), 1e-12) << j;
    }
    EXPECT_NEAR(pooled_age(worked_laser()).age_Ma, 96.35129633, 1e-8);
    // Poisson dispersion: sum (Ns - e)^2/e, e = 177 Omega P / sum Omega P.
    const double OP[] = {12e-4, 6.4e-4, 22e-4, 4.5e-4, 9.8e-4}, Ns[] = {40, 22, 65, 12, 38};
    double x2 = 0;
    for (int j = 0; j < 5; ++j) {
        const double e = 177 * OP[j] / 54.7e-4;
        x2 += (Ns[j] - e) * (Ns[j] - e) / e;
    }
    EXPECT_NEAR(chi_square(worked_laser()).x2, x2, 1e-12);
}

TEST(FtCounts, CountLikelihoodsAtWorkedAges)
{
    const CountLikelihood binomial(worked());
    const double pooled = pooled_age(worked()).age_Ma, central = central_age(worked()).age_Ma;
    EXPECT_NEAR(binomial(pooled), -17.74044215, 1e-8);
    EXPECT_NEAR(binomial(central), -17.81603687, 1e-8);
    EXPECT_NEAR(binomial(0.9 * central), -18.02146683, 1e-8);
    // The binomial peaks at the pooled age, not at the central one.
    EXPECT_GT(binomial(pooled), binomial(pooled * (1 + 1e-4)));
    EXPECT_GT(binomial(pooled), binomial(pooled * (1 - 1e-4)));

    const CountLikelihood poisson(worked_laser());
    const double la = pooled_age(worked_laser()).age_Ma;
    EXPECT_NEAR(poisson(la), -14.30915417, 1e-8);
    EXPECT_NEAR(poisson(0.9 * la), -15.27126907, 1e-8);
    EXPECT_GT(poisson(la), poisson(la * (1 + 1e-4)));
    EXPECT_GT(poisson(la), poisson(la * (1 - 1e-4)));

    // A model age of 0 makes spontaneous tracks impossible.
    EXPECT_EQ(binomial(0), -INFINITY);
    EXPECT_EQ(poisson(-1), -INFINITY);
}

TEST(FtCounts, CountLikelihoodTendsToThePooledAgeGaussian)
{
    // Counts scaled by k: the log-likelihood about the pooled age t_p tends
    // to -z^2/2 with z = (t - t_p)/sigma, sigma the pooled age's counting
    // error (1 - e^(-lambda t_p))/lambda sqrt(1/sum Ns + 1/sum Ni), the
    // derivative of t in ln(Ns/Ni) times the binomial sd of the log-ratio
    // (sqrt(1/sum Ns) for LA-ICP-MS). The gap falls as 1/sqrt(k).
    const double lambda = kLambda[U238];
    for (bool la : {false, true}) {
        double previous = INFINITY;
        for (double k : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
            FtCounts c = la ? worked_laser() : worked();
            for (FtGrainCount &g : c.grains) {
                g.Ns *= k;
                g.Ni *= k;
                g.area_cm2 *= k;
            }
            const double S = 177 * k, I = 330 * k;
            const double tp = pooled_age(c).age_Ma;
            const double sigma = -std::expm1(-lambda * tp) / lambda * std::sqrt(1 / S + (la ? 0 : 1 / I));
            const CountLikelihood lnL(c);
            double gap = 0;
            for (double z : {-2.0, -1.0, 1.0, 2.0})
                gap = std::max(gap, std::fabs(lnL(tp + z * sigma) - lnL(tp) + z * z / 2));
            EXPECT_LT(gap, previous / 2.5) << k << (la ? " LA" : " EDM");
            previous = gap;
        }
        EXPECT_LT(previous, 5e-3) << (la ? " LA" : " EDM");
    }
}

TEST(FtCounts, ZeroCountsGiveOneSidedLimits)
{
    // At the limit age the chance of the observed zero is 5 %: a single
    // grain's likelihood there is ln 0.05.
    const FtCounts none = detector({0}, {20}), all = detector({15}, {0});
    const CountAge a = grain_ages(none)[0], b = grain_ages(all)[0];
    EXPECT_EQ(a.age_Ma, 0.0);
    EXPECT_EQ(a.sd_Ma, INFINITY);
    EXPECT_NEAR(CountLikelihood(none)(a.limit_Ma), std::log(0.05), 1e-12);
    EXPECT_EQ(pooled_age(none).limit_Ma, a.limit_Ma);
    EXPECT_EQ(b.age_Ma, INFINITY);
    EXPECT_NEAR(CountLikelihood(all)(b.limit_Ma), std::log(0.05), 1e-12);
    const FtCounts dark = laser({0}, {10}, {1e-4});
    const CountAge c = grain_ages(dark)[0];
    EXPECT_EQ(c.age_Ma, 0.0);
    EXPECT_NEAR(CountLikelihood(dark)(c.limit_Ma), std::log(0.05), 1e-12);

    // IsoplotR's alternative: 0.5 added to both counts.
    const double lambda = kLambda[U238];
    const double half = std::log1p(lambda * 0.5 * 350e-6 * 1.2e6 * 0.5 / 20.5) / lambda;
    EXPECT_NEAR(grain_ages(none, ZeroCount::AddHalf)[0].age_Ma, half, 1e-12);
    EXPECT_NEAR(grain_ages(dark, ZeroCount::AddHalf)[0].limit_Ma, c.limit_Ma, 1e-12) << "LA keeps the limit";
}

TEST(FtCounts, ChecksRefuseDropAndWarn)
{
    auto edm = [](auto change) {
        FtCounts c = detector({10, 0, 5}, {20, 0, 9});
        change(c);
        return c;
    };
    struct Case {
        const char *what;
        FtCounts counts;
        bool ok;
        const char *says;          // part of the error or of a warning
        std::size_t kept;
    } table[] = {
        {"dropped grain", edm([](FtCounts &) {}), true, "grain 2: no track", 2},
        {"no method", edm([](FtCounts &c) { c.method = FtCounts::Method::None; }), false, "no track counts", 0},
        {"zeta 0", edm([](FtCounts &c) { c.zeta = 0; }), false, "zeta must be above 0", 0},
        {"zeta sd", edm([](FtCounts &c) { c.zeta_sd = -1; }), false, "sd of zeta", 0},
        {"rho_d", edm([](FtCounts &c) { c.rho_d_cm2 = 0; }), false, "rho_d must be above 0", 0},
        {"Nd fraction", edm([](FtCounts &c) { c.Nd = 10.5; }), false, "Nd must be a whole number", 0},
        {"Nd 0", edm([](FtCounts &c) { c.Nd = 0; }), true, "dosimeter", 2},
        {"Ns fraction", edm([](FtCounts &c) { c.grains[2].Ns = 4.5; }), false, "grain 3: Ns must be a whole", 0},
        {"Ni negative", edm([](FtCounts &c) { c.grains[0].Ni = -1; }), false, "grain 1: Ni must be", 0},
        {"Ns NaN", edm([](FtCounts &c) { c.grains[0].Ns = NAN; }), false, "grain 1: Ns", 0},
        {"no induced", edm([](FtCounts &c) { c.grains[0].Ni = c.grains[2].Ni = 0; }), false, "no induced track", 0},
        {"no spontaneous", edm([](FtCounts &c) { c.grains[0].Ns = c.grains[2].Ns = 0; }), true, "no spontaneous", 2},
        {"odd zeta", edm([](FtCounts &c) { c.zeta = 120; }), true, "outside 200-500", 2},
        {"nothing left", detector({0}, {0}), false, "no grain with tracks", 0},
        {"LA fine", worked_laser(), true, "", 5},
        {"LA area", laser({3}, {10}, {0}), false, "grain 1: the counted area", 0},
        {"LA U", laser({3}, {-1}, {1e-4}), false, "grain 1: U must be", 0},
        {"LA tracks no U", laser({3}, {0}, {1e-4}), false, "no U", 0},
        {"LA empty grain", laser({3, 0}, {10, 0}, {1e-4, 1e-4}), true, "grain 2: no track and no U", 1},
    };
    for (const Case &c : table) {
        FtCounts usable;
        const DataCheck check = check_counts(c.counts, &usable);
        EXPECT_EQ(check.ok, c.ok) << c.what;
        std::string all = check.error;
        for (const std::string &w : check.warnings)
            all += "|" + w;
        EXPECT_NE(all.find(c.says), std::string::npos) << c.what << ": " << all;
        if (c.ok)
            EXPECT_EQ(usable.grains.size(), c.kept) << c.what;
        else
            EXPECT_TRUE(check.warnings.empty()) << c.what;
    }
}
