#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/common/history.h"
#include "trapage.h"

#include "../scratch_file.h"

namespace {

double arrhenius(double d0, double e, double T)
{
    return d0 * 1e12 * 3.156e13 * std::exp(-e / (8.314 * T));
}

// A history loaded from a scratch file and a run set up on it.
class TrapageRun : public ::testing::Test {
protected:
    void start(const std::string &history, real eU)
    {
        const auto path = scratch_path("trapage_test.hst");
        std::ofstream(path) << history;
        HistStatus st = hist_load(path.c_str());
        std::filesystem::remove(path);
        ASSERT_EQ(st.status, 0) << st.message;
        tr_.set.eU = eU;
        std::string msg;
        ASSERT_EQ(trapage_setup(tr_, &msg), 0) << msg;
    }
    void TearDown() override { hist_free(); }
    Trapage tr_;
};

}  // namespace

TEST_F(TrapageRun, AnnealingTableSpansTheHistoryAndInterpolatesLinearly)
{
    start("-90 70\n0 70\n", 0);
    EXPECT_EQ(tr_.anneal_tm[0], -90.0f);
    EXPECT_NEAR(tr_.anneal_tm[N_ANNEAL - 1], 0, 1e-4);
    EXPECT_EQ(tr_.anneal_fr[0], 1.0f);
    // The fission-track age is the duration times the fraction left today.
    EXPECT_FLOAT_EQ(tr_.aft, 90 * tr_.anneal_fr[N_ANNEAL - 1]);
    // Grid points, a midpoint, and a time beyond the table (extrapolated).
    for (int i : {0, 1, 150, 298}) {
        EXPECT_FLOAT_EQ(trapage_get_anneal(tr_, tr_.anneal_tm[i]), tr_.anneal_fr[i]) << i;
        const real mid = (tr_.anneal_tm[i] + tr_.anneal_tm[i + 1]) / 2;
        EXPECT_NEAR(trapage_get_anneal(tr_, mid), (tr_.anneal_fr[i] + tr_.anneal_fr[i + 1]) / 2, 1e-6) << i;
    }
    const real slope = (tr_.anneal_fr[299] - tr_.anneal_fr[298]) / (tr_.anneal_tm[299] - tr_.anneal_tm[298]);
    EXPECT_NEAR(trapage_get_anneal(tr_, 3), tr_.anneal_fr[299] + (3 - tr_.anneal_tm[299]) * slope, 1e-5);
}

TEST_F(TrapageRun, WithoutUraniumThePlainArrheniusLawApplies)
{
    start("-100 80\n0 80\n", 0);
    for (real t : {-100.0f, -50.0f, 0.0f}) {
        const double want = arrhenius(0.0536, 147650, 353.15);
        EXPECT_NEAR(trapage_diffusivity(tr_, t, 353.15f), want, 2e-4 * want) << t;
    }
}

TEST_F(TrapageRun, DamageLowersTheDiffusivityAlongAnIsothermalRun)
{
    const real eU = 40, T = 353.15f;
    start("-100 80\n0 80\n", eU);
    const double free = arrhenius(1.8e-5, 109250, T);
    // No damage at the start of the history.
    EXPECT_NEAR(trapage_diffusivity(tr_, -100, T), free, 2e-4 * free);
    real previous = trapage_diffusivity(tr_, -100, T);
    for (real t = -95; t <= 0; t += 5) {
        const real d = trapage_diffusivity(tr_, t, T);
        EXPECT_LT(d, previous) << "t=" << t;
        previous = d;
        // D = D_free / (1 + ct * damage * exp(Eb/RT)), damage = eU (t - ti) fr(t).
        const double damage = eU * (t + 100) * trapage_get_anneal(tr_, t);
        const double want = free / (1 + 2.6e-5 * damage * std::exp(31350 / (8.314 * T)));
        EXPECT_NEAR(d, want, 3e-4 * want) << "t=" << t;
    }
}
