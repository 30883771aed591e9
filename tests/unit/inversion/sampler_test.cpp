// The sampler draws from the right distribution: the prior alone (with no
// data), the prior with boxes against the same prior sampled by rejection,
// and a posterior known in closed form; moves that cannot apply are neither
// made nor counted; a chain saved and loaded continues exactly. Fixed seeds;
// tolerances from the effective sample size of each quantity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "inversion/diagnostics.h"
#include "inversion/run.h"
#include "inversion/sampler.h"

using namespace inversion;

namespace {

Constraints free_prior(int k_min, int k_max)
{
    Constraints c;
    c.start = {-120, -100, 100, 150};
    c.present_mean = 10;
    c.present_sd = 5;
    c.k_min = k_min;
    c.k_max = k_max;
    c.T_low = 0;
    c.T_high = 100;
    return c;
}

SamplerSettings settings_of(long iterations, long thin)
{
    SamplerSettings s;
    s.iterations = iterations;
    s.burnin = iterations / 10;
    s.thin = thin;
    s.seed = 20261212;
    return s;
}

std::vector<ChainResult> sample(const Prior &prior, const SamplerSettings &s, const Likelihood &likelihood, int n)
{
    std::vector<Chain> chains;
    for (int i = 0; i < n; ++i) {
        chains.emplace_back(i, s, prior, likelihood);
        std::string why;
        EXPECT_TRUE(chains.back().start(&why)) << why;
    }
    std::string message;
    EXPECT_TRUE(run_to_end(&chains, 2, nullptr, &message)) << message;
    std::vector<ChainResult> out;
    for (Chain &c : chains)
        out.push_back(c.take_result());
    return out;
}

// A quantity of every kept sample, chain by chain.
template <class F>
std::vector<std::vector<double>> per_chain(const std::vector<ChainResult> &r, F f)
{
    std::vector<std::vector<double>> out;
    for (const ChainResult &c : r) {
        out.emplace_back();
        for (const PathState &p : c.path)
            out.back().push_back(f(p));
    }
    return out;
}

// Mean over all chains, and its standard error from the effective sample
// size (which allows for the autocorrelation of the chains).
struct Estimate {
    double mean, se;
};

Estimate estimate(const std::vector<std::vector<double>> &v)
{
    double sum = 0, sq = 0, n = 0;
    for (const auto &c : v)
        for (double x : c) {
            sum += x;
            sq += x * x;
            n += 1;
        }
    const double mean = sum / n, var = sq / n - mean * mean;
    const double ess = effective_sample_size(v);
    return {mean, std::sqrt(var / ess)};
}

}  // namespace

// With no data the chain samples the prior: the number of free nodes is
// uniform on [k_min, k_max], each free temperature uniform on [T_low,
// T_high], each free time uniform between the start and the present, the
// start uniform in its box, today's temperature Gaussian. Twice: from no
// node, where births and deaths stop at the ends, and with k_min above 0,
// where the moves that cannot apply change the others' shares.
TEST(Sampler, PriorOnlySamplesThePrior)
{
    for (const auto &[k_min, k_max] : {std::pair{0, 6}, std::pair{2, 5}}) {
        const Prior prior(free_prior(k_min, k_max), Structure{});
        SamplerSettings s = settings_of(200000, 5);
        s.prior_only = true;
        const std::vector<ChainResult> r = sample(prior, s, NoLikelihood(), 4);
        const int n = k_max - k_min + 1;
        for (int k = k_min; k <= k_max; ++k) {
            const Estimate f = estimate(per_chain(r, [&](const PathState &p) { return p.k() == k ? 1.0 : 0.0; }));
            EXPECT_NEAR(f.mean, 1.0 / n, 5 * f.se) << "k = " << k << " of " << k_min << ".." << k_max;
            EXPECT_LT(f.se, 0.01);
        }
        // The first of k ordered uniform times has mean 1/(k + 1) of the
        // way: pooled over k with equal weights.
        double first_time = 0;
        for (int k = std::max(1, k_min); k <= k_max; ++k)
            first_time += 1.0 / (k + 1) / (k_max - std::max(1, k_min) + 1);
        std::vector<std::vector<double>> when, T;
        for (const ChainResult &c : r) {
            when.emplace_back();
            T.emplace_back();
            for (const PathState &p : c.path)
                if (p.k() > 0) {
                    when.back().push_back((p.nodes[0].t - p.start.t) / -p.start.t);
                    T.back().push_back(p.nodes[0].T);
                }
        }
        const Estimate tm = estimate(when);
        EXPECT_NEAR(tm.mean, first_time, 5 * tm.se);
        const Estimate mt = estimate(T);
        EXPECT_NEAR(mt.mean, 50, 5 * mt.se);
        std::vector<std::vector<double>> spread = T;
        for (auto &chain : spread)
            for (double &x : chain)
                x = (x - 50) * (x - 50);
        const Estimate vt = estimate(spread);
        EXPECT_NEAR(vt.mean, 100.0 * 100 / 12, 5 * vt.se);
        // Deciles of every node's temperature: the standard error of a
        // decile of a uniform over 100 is below 0.4 with the samples kept.
        std::vector<double> pooled;
        for (const ChainResult &c : r)
            for (const PathState &p : c.path)
                for (const Node &node : p.nodes)
                    pooled.push_back(node.T);
        std::sort(pooled.begin(), pooled.end());
        for (int decile = 1; decile <= 9; ++decile)
            EXPECT_NEAR(pooled[pooled.size() * decile / 10], 10.0 * decile, 2.0) << "decile " << decile;
        const Estimate start_t = estimate(per_chain(r, [](const PathState &p) { return p.start.t; }));
        EXPECT_NEAR(start_t.mean, -110, 5 * start_t.se);
        const Estimate start_T = estimate(per_chain(r, [](const PathState &p) { return p.start.T; }));
        EXPECT_NEAR(start_T.mean, 125, 5 * start_T.se);
        const Estimate present = estimate(per_chain(r, [](const PathState &p) { return p.present.T; }));
        EXPECT_NEAR(present.mean, 10, 5 * present.se);
        const Estimate present_sq =
            estimate(per_chain(r, [](const PathState &p) { return (p.present.T - 10) * (p.present.T - 10); }));
        EXPECT_NEAR(present_sq.mean, 25, 5 * present_sq.se);
        // Every iteration after burn-in made exactly one move: none was
        // counted that could not apply.
        for (const ChainResult &c : r) {
            long tried = 0;
            for (long t : c.tried)
                tried += t;
            EXPECT_EQ(tried, 200000);
            EXPECT_EQ(c.evaluations, 0) << "the prior alone evaluates no likelihood";
            EXPECT_FALSE(c.has_best) << "the prior has no best history";
        }
    }
}

namespace {

// A direct draw of the box-free prior: k uniform, the start uniform in its
// box, k ordered times uniform on (t0, 0), temperatures uniform, today's
// temperature Gaussian.
PathState direct_draw(const Constraints &c, Rng &rng)
{
    PathState s;
    const int k = c.k_min + rng.below(c.k_max - c.k_min + 1);
    s.start = {rng.uniform(c.start.t_min, c.start.t_max), rng.uniform(c.start.T_min, c.start.T_max)};
    for (int i = 0; i < k; ++i)
        s.nodes.push_back({rng.uniform(s.start.t, 0.0), rng.uniform(c.T_low, c.T_high)});
    std::sort(s.nodes.begin(), s.nodes.end(), [](const Node &a, const Node &b) { return a.t < b.t; });
    s.present.T = c.present_mean + c.present_sd * rng.normal();
    return s;
}

// The mean of f over the chains agrees with its mean over the histories
// kept by rejection, within five standard errors of their difference.
template <class F>
void expect_same_mean(const std::vector<ChainResult> &r, const std::vector<PathState> &kept, const std::string &what,
                      F f)
{
    const Estimate chain = estimate(per_chain(r, f));
    double sum = 0, sq = 0;
    for (const PathState &s : kept) {
        sum += f(s);
        sq += f(s) * f(s);
    }
    const double m = sum / kept.size(), se = std::sqrt((sq / kept.size() - m * m) / kept.size());
    EXPECT_NEAR(chain.mean, m, 5 * std::hypot(chain.se, se)) << what;
}

}  // namespace

// With boxes and a rate limit the prior is the box-free prior conditioned on
// them: its k-marginal is no longer uniform. The chain (prior only) against
// the same prior sampled by rejection: the share of each k and the mean
// temperature at three times agree within the errors of both. Every chain
// starts (the boxes are met from the first history).
TEST(Sampler, ConstrainedPriorAgreesWithRejection)
{
    Constraints c = free_prior(0, 4);
    c.boxes = {{-60, -50, 70, 90, "", 3}, {-20, -15, 10, 30, "", 4}};
    c.has_maxrate = true;
    c.maxrate = 4;
    const Prior prior(c, Structure{});
    const std::vector<ChainResult> r = sample(prior, settings_of(200000, 5), NoLikelihood(), 4);
    // Rejection: 400 000 direct draws, kept when they meet the constraints.
    Rng rng(77, 0);
    std::vector<PathState> kept;
    for (int i = 0; i < 400000; ++i) {
        const PathState s = direct_draw(c, rng);
        if (std::isfinite(prior.log_density(s)))
            kept.push_back(s);
    }
    ASSERT_GT(kept.size(), 5000u);
    for (int k = 0; k <= 4; ++k)
        expect_same_mean(r, kept, "share of k = " + std::to_string(k),
                         [k](const PathState &p) { return p.k() == k ? 1.0 : 0.0; });
    for (double t : {-90.0, -40.0, -5.0})
        expect_same_mean(r, kept, "T at " + std::to_string(t), [t](const PathState &p) { return p.temperature_at(t); });
    // Every kept history keeps within the rate limit and meets the boxes.
    for (const ChainResult &chain : r)
        for (const PathState &p : chain.path)
            ASSERT_TRUE(std::isfinite(prior.log_density(p)));
}

// A profile of three samples (0, 500 and 1000 m below the reference) with
// two grain parameters, the prior alone: each node's gradient uniform on its
// range, today's Gaussian, the grain parameters Gaussian about their
// measured values, k and the node temperatures as for one sample.
TEST(Sampler, ProfilePriorWithGrainParameters)
{
    Constraints c = free_prior(0, 4);
    c.has_gradient = true;
    c.G_min = 10;
    c.G_max = 50;
    c.has_present_gradient = true;
    c.present_G_mean = 25;
    c.present_G_sd = 4;
    Structure st;
    st.offsets_m = {0, 500, 1000};
    st.names = {"top", "mid", "low"};
    st.profile = true;
    st.parameters = {{"radius_um:a1", 60, 5, 0, INFINITY}, {"eU_factor:a2", 1, 0.2, 0, INFINITY}};
    const Prior prior(c, st);
    SamplerSettings s = settings_of(200000, 5);
    s.prior_only = true;
    const std::vector<ChainResult> r = sample(prior, s, NoLikelihood(), 4);
    for (int k = 0; k <= 4; ++k) {
        const Estimate f = estimate(per_chain(r, [&](const PathState &p) { return p.k() == k ? 1.0 : 0.0; }));
        EXPECT_NEAR(f.mean, 0.2, 5 * f.se) << "k = " << k;
    }
    // Uniform on [10, 50]: mean 30, variance 40^2/12; the start's and the
    // first free node's.
    for (const auto &[what, f] : {std::pair<const char *, double (*)(const PathState &)>{
                                      "start", [](const PathState &p) { return p.start.G; }},
                                  {"node", [](const PathState &p) { return p.k() ? p.nodes[0].G : NAN; }}}) {
        std::vector<std::vector<double>> v = per_chain(r, f);
        for (auto &chain : v)
            chain.erase(std::remove_if(chain.begin(), chain.end(), [](double x) { return std::isnan(x); }),
                        chain.end());
        const Estimate m = estimate(v);
        EXPECT_NEAR(m.mean, 30, 5 * m.se) << what;
        for (auto &chain : v)
            for (double &x : chain)
                x = (x - 30) * (x - 30);
        const Estimate var = estimate(v);
        EXPECT_NEAR(var.mean, 1600.0 / 12, 5 * var.se) << what;
    }
    auto gaussian = [&](const char *what, double (*f)(const PathState &), double mean, double sd) {
        const Estimate m = estimate(per_chain(r, f));
        EXPECT_NEAR(m.mean, mean, 5 * m.se) << what;
        std::vector<std::vector<double>> v = per_chain(r, f);
        for (auto &chain : v)
            for (double &x : chain)
                x = (x - mean) * (x - mean);
        const Estimate var = estimate(v);
        EXPECT_NEAR(var.mean, sd * sd, 5 * var.se) << what;
    };
    gaussian("present gradient", [](const PathState &p) { return p.present.G; }, 25, 4);
    gaussian("radius", [](const PathState &p) { return p.params[0]; }, 60, 5);
    gaussian("eU factor", [](const PathState &p) { return p.params[1]; }, 1, 0.2);
    const Estimate T = estimate(per_chain(r, [](const PathState &p) { return p.k() ? p.nodes[0].T : 50.0; }));
    EXPECT_NEAR(T.mean, 50, 5 * T.se);
}

// The rate limit binds every sample of a profile (the deepest follows the
// gradient's changes too): the chain against rejection from the box-free
// prior, as for one sample.
TEST(Sampler, ProfileRateLimitAgreesWithRejection)
{
    Constraints c = free_prior(0, 3);
    c.has_gradient = true;
    c.G_min = 10;
    c.G_max = 60;
    c.has_maxrate = true;
    c.maxrate = 3;
    Structure st;
    st.offsets_m = {0, 2000};
    st.names = {"top", "low"};
    st.profile = true;
    const Prior prior(c, st);
    SamplerSettings s = settings_of(200000, 5);
    s.prior_only = true;
    const std::vector<ChainResult> r = sample(prior, s, NoLikelihood(), 4);
    Rng rng(78, 0);
    std::vector<PathState> kept;
    for (int i = 0; i < 400000; ++i) {
        PathState d = direct_draw(c, rng);
        d.start.G = rng.uniform(c.G_min, c.G_max);
        for (Node &n : d.nodes)
            n.G = rng.uniform(c.G_min, c.G_max);
        d.present.G = rng.uniform(c.G_min, c.G_max);
        if (std::isfinite(prior.log_density(d)))
            kept.push_back(d);
    }
    ASSERT_GT(kept.size(), 5000u);
    for (int k = 0; k <= 3; ++k)
        expect_same_mean(r, kept, "share of k = " + std::to_string(k),
                         [k](const PathState &p) { return p.k() == k ? 1.0 : 0.0; });
    expect_same_mean(r, kept, "gradient today", [](const PathState &p) { return p.present.G; });
    expect_same_mean(r, kept, "T of the deep sample at 50 Ma",
                     [](const PathState &p) { return p.temperature_at(-50, 2000); });
    // No kept history of either sample is steeper than the limit.
    for (const ChainResult &chain : r)
        for (const PathState &p : chain.path)
            for (double z : {0.0, 2000.0})
                for (std::size_t i = 0; i + 1 < p.nodes.size() + 2; ++i) {
                    const double t0 = i == 0 ? p.start.t : p.nodes[i - 1].t;
                    const double t1 = i == p.nodes.size() ? 0.0 : p.nodes[i].t;
                    const double dT = p.temperature_at(t1, z) - p.temperature_at(t0, z);
                    ASSERT_LE(std::fabs(dT), 3 * (t1 - t0) * (1 + 1e-9));
                }
}

// A box that begins at the oldest possible start: the start must be drawn
// before the box ends, and every chain starts, whatever the seed.
TEST(Sampler, EveryChainStartsWhenTheBoxBeginsAtTheStart)
{
    Constraints c = free_prior(0, 8);
    c.start = {-140, -100, 100, 180};
    c.T_high = 180;
    c.boxes = {{-140, -139.9, 100, 180, "", 2}};
    const Prior prior(c, Structure{});
    for (std::uint64_t seed = 1; seed <= 40; ++seed)
        for (int chain = 0; chain < 4; ++chain) {
            Rng rng(seed, static_cast<std::uint64_t>(chain));
            PathState s;
            std::string why;
            ASSERT_TRUE(prior.draw(rng, &s, &why)) << "seed " << seed << ": " << why;
            EXPECT_TRUE(std::isfinite(prior.log_density(s)));
        }
}

namespace {

// One free node whose temperature T alone makes a prediction y = T,
// observed as 80 with a Gaussian error of 10: with T uniform on [0, 200] a
// priori, T is N(80, 10^2) a posteriori (the bounds lie 8 sigma away).
class OneNodeGaussian : public Likelihood {
public:
    std::unique_ptr<Likelihood> copy() const override { return std::make_unique<OneNodeGaussian>(); }
    double propose(const PathState &s, const Change &) override
    {
        const double z = (s.nodes.at(0).T - 80) / 10;
        return -0.5 * z * z;
    }
    void accept() override {}
    std::vector<std::string> columns() const override { return {"T"}; }
    void keep(const PathState &s, std::vector<double> *row) override { row->push_back(s.nodes.at(0).T); }
    std::string impossible_data(const PathState &) override { return ""; }
};

// ln L = -3k: the chain sits at k = 0 most of the time, where no node can
// be moved.
class FewNodes : public Likelihood {
public:
    std::unique_ptr<Likelihood> copy() const override { return std::make_unique<FewNodes>(); }
    double propose(const PathState &s, const Change &) override { return -3.0 * s.k(); }
    void accept() override {}
    std::vector<std::string> columns() const override { return {}; }
    void keep(const PathState &, std::vector<double> *) override {}
    std::string impossible_data(const PathState &) override { return ""; }
};

// No history is possible.
class Impossible : public Likelihood {
public:
    std::unique_ptr<Likelihood> copy() const override { return std::make_unique<Impossible>(); }
    double propose(const PathState &, const Change &) override { return -INFINITY; }
    void accept() override {}
    std::vector<std::string> columns() const override { return {}; }
    void keep(const PathState &, std::vector<double> *) override {}
    std::string impossible_data(const PathState &) override { return "always"; }
};

}  // namespace

TEST(Sampler, PosteriorOfAGaussianPrediction)
{
    Constraints c = free_prior(1, 1);
    c.T_high = 200;
    const Prior prior(c, Structure{});
    const std::vector<ChainResult> r = sample(prior, settings_of(200000, 5), OneNodeGaussian(), 4);
    const std::vector<std::vector<double>> T = per_chain(r, [](const PathState &p) { return p.nodes[0].T; });
    const Estimate mean = estimate(T);
    EXPECT_NEAR(mean.mean, 80, 5 * mean.se);
    EXPECT_LT(mean.se, 0.3);
    const Estimate var =
        estimate(per_chain(r, [](const PathState &p) { return (p.nodes[0].T - 80) * (p.nodes[0].T - 80); }));
    EXPECT_NEAR(var.mean, 100, 5 * var.se);
    EXPECT_LT(split_rhat(T), 1.01);
    // The kept column is the likelihood's, row by row.
    for (const ChainResult &chain : r)
        for (std::size_t i = 0; i < chain.path.size(); i += 997)
            EXPECT_EQ(chain.kept[i], chain.path[i].nodes[0].T);
}

// When k sits at 0, node moves cannot be made: they must neither count as
// rejections nor shrink their step in adaptation. Accepted temperature
// steps keep the size of the prior's scale (degrees, not 1e-11 degrees).
TEST(Sampler, AdaptationIgnoresMovesThatCannotApply)
{
    const Prior prior(free_prior(0, 4), Structure{});
    const std::vector<ChainResult> r = sample(prior, settings_of(100000, 1), FewNodes(), 2);
    std::vector<double> steps;
    for (const ChainResult &c : r) {
        for (std::size_t i = 1; i < c.path.size(); ++i) {
            const PathState &a = c.path[i - 1], &b = c.path[i];
            if (a.k() != b.k() || a.k() == 0 || a.start.t != b.start.t)
                continue;
            for (int n = 0; n < a.k(); ++n)
                if (a.nodes[n].t == b.nodes[n].t && a.nodes[n].T != b.nodes[n].T)
                    steps.push_back(std::fabs(a.nodes[n].T - b.nodes[n].T));
        }
    }
    ASSERT_GT(steps.size(), 50u);
    std::sort(steps.begin(), steps.end());
    EXPECT_GT(steps[steps.size() / 2], 1.0) << "median accepted temperature step, degrees";
}

// A chain advanced in pieces, saved and loaded between them, gives the same
// bytes as one advanced at once: generator, history, adapted scales, kept
// rows (burn-in included: the save falls inside it).
TEST(Sampler, SavedChainContinuesExactly)
{
    Constraints c = free_prior(1, 3);
    c.T_high = 200;
    const Prior prior(c, Structure{});
    const SamplerSettings s = settings_of(6000, 3);
    const OneNodeGaussian likelihood;
    Chain whole(1, s, prior, likelihood);
    std::string why;
    ASSERT_TRUE(whole.start(&why));
    whole.advance(100000, nullptr);
    Chain first(1, s, prior, likelihood);
    ASSERT_TRUE(first.start(&why));
    first.advance(437, nullptr);
    std::string bytes = first.save();
    for (long piece : {1000L, 1L, 2500L, 100000L}) {
        Chain next(1, s, prior, likelihood);
        ASSERT_TRUE(next.load(bytes, &why)) << why;
        next.advance(piece, nullptr);
        bytes = next.save();
    }
    EXPECT_EQ(bytes, whole.save());
    ChainResult result;
    ASSERT_TRUE(saved_result(bytes, &result));
    EXPECT_EQ(result.loglik, whole.result().loglik);
    // Bytes of another chain, or damaged ones, are refused.
    Chain other(2, s, prior, likelihood);
    EXPECT_FALSE(other.load(bytes, &why));
    EXPECT_EQ(why, "the saved state of chain 3 is not of this run");
    EXPECT_FALSE(first.load(bytes.substr(0, bytes.size() - 3), &why));
    EXPECT_FALSE(first.load("not a chain", &why));
    EXPECT_FALSE(saved_result(bytes + "x", &result));
}

// A likelihood that is -infinity everywhere: the chain runs, keeps no best
// history, and its rows say ln L was never finite.
TEST(Sampler, NoBestHistoryWhenNothingIsPossible)
{
    const Prior prior(free_prior(0, 3), Structure{});
    const std::vector<ChainResult> r = sample(prior, settings_of(2000, 10), Impossible(), 1);
    EXPECT_FALSE(r[0].has_best);
    ASSERT_FALSE(r[0].loglik.empty());
    EXPECT_EQ(r[0].loglik[0], -INFINITY);
}

// A runner saves every chain while they run, and stops them on request;
// the chains then continue exactly as if never stopped.
TEST(Runner, SnapshotsAndStopsLeaveTheChainsExact)
{
    const Prior prior(free_prior(1, 4), Structure{});
    const SamplerSettings s = settings_of(20000, 4);
    const OneNodeGaussian likelihood;
    auto chains_of = [&] {
        std::vector<Chain> out;
        for (int i = 0; i < 3; ++i) {
            out.emplace_back(i, s, prior, likelihood);
            std::string why;
            out.back().start(&why);
        }
        return out;
    };
    std::vector<Chain> reference = chains_of();
    std::string message;
    ASSERT_TRUE(run_to_end(&reference, 1, nullptr, &message));
    std::vector<Chain> chains = chains_of();
    std::vector<std::string> saved;
    {
        ChainRunner runner(&chains, 2, nullptr);
        runner.start();
        runner.wait_for(std::chrono::milliseconds(50));
        saved = runner.snapshot();
        runner.request_stop();
        runner.join();
    }
    ASSERT_EQ(saved.size(), 3u);
    std::vector<Chain> resumed;
    for (int i = 0; i < 3; ++i) {
        resumed.emplace_back(i, s, prior, likelihood);
        ASSERT_TRUE(resumed.back().load(saved[static_cast<std::size_t>(i)], &message)) << message;
    }
    ASSERT_TRUE(run_to_end(&resumed, 3, nullptr, &message));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(resumed[static_cast<std::size_t>(i)].save(), reference[static_cast<std::size_t>(i)].save());
}

namespace {

// A likelihood that fails (a fault of the program, not of the data) after
// some evaluations.
class Throws : public Likelihood {
public:
    std::unique_ptr<Likelihood> copy() const override { return std::make_unique<Throws>(); }
    double propose(const PathState &, const Change &) override
    {
        if (++calls_ > 500)
            throw std::runtime_error("out of memory in the model");
        return 0;
    }
    void accept() override {}
    std::vector<std::string> columns() const override { return {}; }
    void keep(const PathState &, std::vector<double> *) override {}
    std::string impossible_data(const PathState &) override { return ""; }

private:
    int calls_ = 0;
};

}  // namespace

// An exception in a chain's thread stops the run with its message instead
// of ending the process.
TEST(Runner, AChainThatThrowsStopsTheRunWithItsMessage)
{
    const Prior prior(free_prior(0, 4), Structure{});
    const SamplerSettings s = settings_of(20000, 4);
    std::vector<Chain> chains;
    for (int i = 0; i < 2; ++i) {
        chains.emplace_back(i, s, prior, Throws());
        std::string why;
        ASSERT_TRUE(chains.back().start(&why));
    }
    std::string message;
    EXPECT_FALSE(run_to_end(&chains, 2, nullptr, &message));
    EXPECT_EQ(message, "out of memory in the model");
}
