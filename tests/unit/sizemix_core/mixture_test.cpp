#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <numbers>
#include <string>
#include <vector>

#include "sizemix_core.h"

#include "../scratch_file.h"
#include "../sphere_release.h"

namespace {

// The sphere's release function every 0.02 up to seta 2, from its series.
ReleaseTable sphere_table()
{
    std::vector<real> s, f;
    sphere_release_rows(s, f);
    ReleaseTable t;
    std::string msg;
    release_set_rows(t, s.data(), f.data(), 101, msg);
    t.iquad = 1;
    return t;
}

double phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Rows (seta, f) of a curve written by mix_write_curve.
std::vector<std::pair<double, double>> write_rows(Mixture &m, MixCurve &c)
{
    FILE *fp = std::tmpfile();
    c = mix_write_curve(m, fp);
    std::rewind(fp);
    char head[16] = {0};
    EXPECT_NE(std::fgets(head, sizeof head, fp), nullptr);
    EXPECT_STREQ(head, "0.   0.\n");
    std::vector<std::pair<double, double>> rows;
    double a, b;
    while (std::fscanf(fp, "%lf %lf", &a, &b) == 2)
        rows.push_back({a, b});
    std::fclose(fp);
    return rows;
}

// A size distribution over the release table t, not yet set up.
Mixture distribution(ReleaseTable &t, int mode, real mean, double sig)
{
    Mixture m;
    m.rel = &t;
    m.modmix = mode;
    m.mean = mean;
    m.sig = static_cast<real>(sig);
    return m;
}

} // namespace

TEST(SizemixDistribution, MassInsideTheWindow)
{
    // For a lognormal, the a^3-weighted mass inside ln a in mean +/- 3 sigma
    // is sqrt(2 pi) sigma exp(3 mean + 4.5 sigma^2) (Phi(3 - 3 sigma) - Phi(-3 - 3 sigma)):
    // 0.982 of the whole for sigma 0.3, 0.933 for sigma 0.5.
    ReleaseTable t = sphere_table();
    for (double sig : {0.3, 0.5}) {
        Mixture m = distribution(t, MIX_LOGNORM, 2, sig);
        std::string msg;
        ASSERT_EQ(mix_set_distribution(m, msg), 0) << msg;
        double whole = std::sqrt(2 * std::numbers::pi) * sig * std::exp(3 * 2 + 4.5 * sig * sig);
        double share = phi(3 - 3 * sig) - phi(-3 - 3 * sig);
        EXPECT_NEAR(m.gmass / whole, share, 1e-4) << sig;
        EXPECT_NEAR(m.amean, std::exp(2 + 2.5 * sig * sig), 1e-4 * m.amean);
    }
    // Gaussian 10, 2: amean = mean (mean^2 + 3 sig^2)/(mean^2 + sig^2) = 1120/104.
    Mixture g = distribution(t, MIX_GAUSS, 10, 2);
    std::string msg;
    ASSERT_EQ(mix_set_distribution(g, msg), 0);
    EXPECT_NEAR(g.amean, 1120.0 / 104.0, 1e-5);
    EXPECT_FLOAT_EQ(g.xa, 4);
    EXPECT_FLOAT_EQ(g.xb, 16);
    // The window is cut at size 0.
    g.mean = 2;
    ASSERT_EQ(mix_set_distribution(g, msg), 0);
    EXPECT_EQ(g.xa, 0);
}

TEST(SizemixDistribution, BroadLognormalReachesOneAndEnds)
{
    // Normalised by the window's own mass, a fully degassed grain releases
    // exactly 1, so even a broad distribution reaches 0.99; its curve is a
    // valid release file (at least two rows above 0.95, increasing).
    ReleaseTable t = sphere_table();
    for (double sig : {0.5, 0.8}) {
        Mixture m = distribution(t, MIX_LOGNORM, 2, sig);
        std::string msg;
        ASSERT_EQ(mix_set_distribution(m, msg), 0);
        EXPECT_EQ(mix_fraction(m, 1e6f), 1.0f) << sig;
        MixCurve c;
        auto rows = write_rows(m, c);
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(rows.back().second, 0.99) << sig;
        EXPECT_GE(c.ntail, 2);
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_GT(rows[i].first, rows[i - 1].first);
            EXPECT_GT(rows[i].second, rows[i - 1].second + 0.0001 - 1e-6);
        }
        std::vector<real> s{0}, f{0};
        for (auto &r : rows) {
            s.push_back(static_cast<real>(r.first));
            f.push_back(static_cast<real>(r.second));
        }
        ReleaseTable back;
        EXPECT_EQ(release_set_rows(back, s.data(), f.data(), static_cast<int>(s.size()), msg), REL_OK) << msg;
    }
}

TEST(SizemixDomains, FarApartDomainsStillEnd)
{
    // Two domains 1e6 apart with equal weights: the large one releases its
    // gas at a seta a million times larger. Points that add too little are
    // skipped and the spacing grows with each skip, so the run gets there: it
    // ends at 0.99 with a curve that readers can extrapolate.
    ReleaseTable t = sphere_table();
    Mixture m;
    m.rel = &t;
    m.modmix = MIX_LIST;
    m.pdom_size = {1, 1e6f};
    m.pdom_weight = {0.5f, 0.5f};
    m.amean = 1 / (0.5f / 1 + 0.5f / 1e6f);
    MixCurve c;
    auto rows = write_rows(m, c);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(c.last_f, 0.99f);
    EXPECT_GE(c.ntail, 2);
    // By then the large domain's own seta, seta*amean/1e6, is well into its tail.
    EXPECT_GT(rows.back().first * m.amean / 1e6, 1.5);
}

TEST(SizemixDomains, ReadingAndNormalising)
{
    struct { const char *text; int status; const char *msg_start; } cases[] = {
        {"2 1\n4 3\n", 0, ""},
        {"2\n4\n", 0, ""},
        {"1 2 3\n", 1, "Syntax error in "},
        {"\n2 1\n", 1, "Syntax error in "},
        {"0 1\n", 1, "Invalid domain in "},
        {"-2\n", 1, "Invalid domain in "},
        {"2 -1\n3 2\n", 1, "Invalid domain in "},
        {"2 0\n3 0\n", 1, "Domain weights cannot be normalised in "},
        {"1e13\n", 1, "Invalid domain in "},     // a^3 beyond single precision
        {"a b\n", 1, "Domain list file is empty: "},
    };
    for (auto &c : cases) {
        ScratchFile file(c.text);
        const char *name = file.path();
        Mixture m;
        std::string msg;
        EXPECT_EQ(mix_read_domains(m, name, msg), c.status) << c.text;
        EXPECT_EQ(msg.rfind(c.msg_start, 0), 0u) << c.text << " -> " << msg;
        if (c.status == 0) {
            double sum = 0;
            for (real w : m.pdom_weight)
                sum += w;
            EXPECT_NEAR(sum, 1, 1e-6);
        }
    }
    // A value that is no finite real in a row: refused, named with its line.
    for (const char *v : {"nan", "inf", "1e39"}) {
        ScratchFile file(std::string("2 1\n4 ") + v + "\n6 1\n");
        Mixture m;
        std::string msg;
        EXPECT_EQ(mix_read_domains(m, file.path(), msg), 1) << v;
        EXPECT_EQ(msg, std::string("Domain list file ") + file.path() + ", line 2: invalid value " + v
                           + " (NaN, infinite or beyond the float range)\n");
    }
    // Domains after a word are not read, and the warning says so: the same
    // mixture as the first two domains alone.
    {
        ScratchFile file("2 1\n4 3\nextra domains:\n6 1\n8 1\n");
        Mixture m;
        std::string msg, warning;
        ASSERT_EQ(mix_read_domains(m, file.path(), msg, &warning), 0) << msg;
        EXPECT_EQ(m.pdom_size.size(), 2u);
        EXPECT_NEAR(m.amean, 3.2, 1e-5);
        EXPECT_EQ(warning, std::string("Warning: Domain list file ") + file.path()
                               + ", line 3: the data end at \"extra\", which is not a number; "
                                 "2 lines of numbers after it are ignored\n");
    }
    // Two columns: weights 1 and 3 on sizes 2 and 4: amean = 1/(0.25/2 + 0.75/4) = 3.2.
    // One column: weights 8 and 64 (a^3): amean = 1/((8/72)/2 + (64/72)/4) = 72/20 = 3.6.
    for (auto [text, amean] : {std::pair{"2 1\n4 3\n", 3.2}, std::pair{"2\n4\n", 3.6}}) {
        ScratchFile file(text);
        const char *name = file.path();
        Mixture m;
        std::string msg;
        ASSERT_EQ(mix_read_domains(m, name, msg), 0);
        EXPECT_NEAR(m.amean, amean, 1e-5);
    }
}
