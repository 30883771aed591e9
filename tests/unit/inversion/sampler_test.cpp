// The sampler draws from the right distribution: the prior alone (with no
// data), and a posterior known in closed form. Fixed seeds; tolerances from
// the effective sample size of each quantity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

std::vector<ChainResult> sample(const Constraints &c, const Likelihood &likelihood, long iterations, int chains)
{
    SamplerSettings s;
    s.iterations = iterations;
    s.burnin = iterations / 10;
    s.thin = 5;
    s.seed = 20261212;
    const Prior prior(c);
    std::vector<int> which(chains);
    for (int i = 0; i < chains; ++i)
        which[i] = i;
    return run_chains(which, 2, s, prior, likelihood, nullptr, nullptr);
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
// start uniform in its box, today's temperature Gaussian.
TEST(Sampler, PriorOnlySamplesThePrior)
{
    const Constraints c = free_prior(0, 6);
    const std::vector<ChainResult> r = sample(c, NoLikelihood(), 200000, 4);
    for (int k = 0; k <= 6; ++k) {
        const Estimate f = estimate(per_chain(r, [&](const PathState &p) { return p.k() == k ? 1.0 : 0.0; }));
        EXPECT_NEAR(f.mean, 1.0 / 7, 5 * f.se) << "k = " << k;
        EXPECT_LT(f.se, 0.01);
    }
    // Every free node's temperature, pooled: the uniform's mean, variance
    // and deciles. The first node of each sample stands for one draw.
    auto first_node = [](double (*f)(const Node &, const PathState &)) {
        return [f](const PathState &p) { return p.k() > 0 ? f(p.nodes[0], p) : NAN; };
    };
    std::vector<std::vector<double>> T = per_chain(r, first_node([](const Node &n, const PathState &) { return n.T; }));
    std::vector<std::vector<double>> when = per_chain(
        r, first_node([](const Node &n, const PathState &p) { return (n.t - p.start.t) / -p.start.t; }));
    for (auto *v : {&T, &when})
        for (auto &chain : *v)
            chain.erase(std::remove_if(chain.begin(), chain.end(), [](double x) { return std::isnan(x); }),
                        chain.end());
    // The first of k ordered uniform times has mean 1/(k + 1) of the way:
    // pooled over k = 1..6 with equal weights, (1/6) sum 1/(k + 1).
    double first_time = 0;
    for (int k = 1; k <= 6; ++k)
        first_time += 1.0 / (k + 1) / 6;
    const Estimate tm = estimate(when);
    EXPECT_NEAR(tm.mean, first_time, 5 * tm.se);
    // Temperatures: all nodes of all samples.
    std::vector<std::vector<double>> all_T;
    for (const ChainResult &chain : r) {
        all_T.emplace_back();
        for (const PathState &p : chain.path)
            for (const Node &n : p.nodes)
                all_T.back().push_back(n.T);
    }
    const Estimate mt = estimate(T);
    EXPECT_NEAR(mt.mean, 50, 5 * mt.se);
    std::vector<std::vector<double>> spread = T;
    for (auto &chain : spread)
        for (double &x : chain)
            x = (x - 50) * (x - 50);
    const Estimate vt = estimate(spread);
    EXPECT_NEAR(vt.mean, 100.0 * 100 / 12, 5 * vt.se);
    // Deciles of every node's temperature: the standard error of a decile
    // of a uniform over 100 is below 0.4 with the samples kept here.
    std::vector<double> pooled;
    for (const auto &chain : all_T)
        pooled.insert(pooled.end(), chain.begin(), chain.end());
    std::sort(pooled.begin(), pooled.end());
    for (int decile = 1; decile <= 9; ++decile) {
        const double at = pooled[pooled.size() * decile / 10];
        EXPECT_NEAR(at, 10.0 * decile, 2.0) << "decile " << decile;
    }
    // Start node and present.
    const Estimate start_t = estimate(per_chain(r, [](const PathState &p) { return p.start.t; }));
    EXPECT_NEAR(start_t.mean, -110, 5 * start_t.se);
    const Estimate start_T = estimate(per_chain(r, [](const PathState &p) { return p.start.T; }));
    EXPECT_NEAR(start_T.mean, 125, 5 * start_T.se);
    const Estimate present = estimate(per_chain(r, [](const PathState &p) { return p.present; }));
    EXPECT_NEAR(present.mean, 10, 5 * present.se);
    const Estimate present_sq =
        estimate(per_chain(r, [](const PathState &p) { return (p.present - 10) * (p.present - 10); }));
    EXPECT_NEAR(present_sq.mean, 25, 5 * present_sq.se);
}

namespace {

// One free node whose temperature T alone makes a prediction y = T,
// observed as 80 with a Gaussian error of 10: with T uniform on [0, 200] a
// priori, T is N(80, 10^2) a posteriori (the bounds lie 8 sigma away).
class OneNodeGaussian : public Likelihood {
public:
    std::unique_ptr<Likelihood> copy() const override { return std::make_unique<OneNodeGaussian>(); }
    double propose(const PathState &s) override
    {
        const double z = (s.nodes.at(0).T - 80) / 10;
        return -0.5 * z * z;
    }
    void accept() override {}
    void keep(const PathState &, bool, ChainResult *) override {}
};

}  // namespace

TEST(Sampler, PosteriorOfAGaussianPrediction)
{
    Constraints c = free_prior(1, 1);
    c.T_high = 200;
    const std::vector<ChainResult> r = sample(c, OneNodeGaussian(), 200000, 4);
    const std::vector<std::vector<double>> T = per_chain(r, [](const PathState &p) { return p.nodes[0].T; });
    const Estimate mean = estimate(T);
    EXPECT_NEAR(mean.mean, 80, 5 * mean.se);
    EXPECT_LT(mean.se, 0.3);
    const Estimate var = estimate(per_chain(r, [](const PathState &p) { return (p.nodes[0].T - 80) * (p.nodes[0].T - 80); }));
    EXPECT_NEAR(var.mean, 100, 5 * var.se);
    EXPECT_LT(split_rhat(T), 1.01);
}
