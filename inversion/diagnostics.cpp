/*
 * Computes split-R-hat and the effective sample size of one quantity over several chains, each
 * given as its values per kept row. Both use only as many values of each chain as the shortest
 * chain holds. They share spread(), which takes equal-length sequences as raw pointers and returns
 * the mean within-sequence variance W and var+. NaN comes back when the chains are too short or
 * the quantity does not vary.
 */
#include "diagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace inversion {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double mean_of(const double *x, std::size_t n)
{
    double s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s += x[i];
    return s / n;
}

// Within-sequence variance W and var+ of m sequences of length n.
struct Spread {
    double W, var_plus;
};

// W is the mean of the per-sequence variances with divisor n - 1. B/n is the variance of the
// sequence means with divisor m - 1, and 0 for a single sequence. n must be at least 2.
Spread spread(const std::vector<const double *> &seq, std::size_t n)
{
    const std::size_t m = seq.size();
    std::vector<double> means(m);
    double W = 0;
    for (std::size_t j = 0; j < m; ++j) {
        means[j] = mean_of(seq[j], n);
        double s = 0;
        for (std::size_t i = 0; i < n; ++i)
            s += (seq[j][i] - means[j]) * (seq[j][i] - means[j]);
        W += s / (n - 1);
    }
    W /= m;
    const double grand = mean_of(means.data(), m);
    double B_over_n = 0;
    for (double mj : means)
        B_over_n += (mj - grand) * (mj - grand);
    B_over_n = m > 1 ? B_over_n / (m - 1) : 0;
    return {W, (n - 1.0) / n * W + B_over_n};
}

std::size_t shortest(const std::vector<std::vector<double>> &chains)
{
    std::size_t n = std::numeric_limits<std::size_t>::max();
    for (const auto &c : chains)
        n = std::min(n, c.size());
    // No chains gives 0, which both callers reject as too short.
    return chains.empty() ? 0 : n;
}

}  // namespace

double split_rhat(const std::vector<std::vector<double>> &chains)
{
    const std::size_t half = shortest(chains) / 2;
    if (half < 2)
        return kNaN;
    std::vector<const double *> seq;
    for (const auto &c : chains) {
        seq.push_back(c.data());
        // The second half is taken from the end of each chain. For chains of 11 and 10 values,
        // half is 5, so the 11-value chain uses values 0 to 4 and 6 to 10, leaving its middle
        // value out.
        seq.push_back(c.data() + (c.size() - half));
    }
    const Spread s = spread(seq, half);
    // Zero or NaN within-sequence variance means the quantity never varied.
    if (!(s.W > 0))
        return kNaN;
    return std::sqrt(s.var_plus / s.W);
}

double effective_sample_size(const std::vector<std::vector<double>> &chains)
{
    const std::size_t n = shortest(chains), m = chains.size();
    if (n < 4)
        return kNaN;
    std::vector<const double *> seq;
    std::vector<double> means;
    for (const auto &c : chains) {
        seq.push_back(c.data());
        means.push_back(mean_of(c.data(), n));
    }
    const Spread s = spread(seq, n);
    if (!(s.var_plus > 0))
        return kNaN;
    // Autocovariance of every chain at lag t (denominator n), averaged.
    auto rho = [&](std::size_t t) {
        double acov = 0;
        for (std::size_t j = 0; j < m; ++j) {
            double sum = 0;
            for (std::size_t i = 0; i + t < n; ++i)
                sum += (seq[j][i] - means[j]) * (seq[j][i + t] - means[j]);
            acov += sum / n;
        }
        acov /= m;
        // At lag 0, acov is the mean biased variance, so rho(0) is close to 1 but not exactly 1.
        return 1 - (s.W - acov) / s.var_plus;
    };
    // tau starts at -1 so that, with rho(0) near 1, the first pair adds back the 1 of 1 + 2 times
    // the sum of the autocorrelations.
    double tau = -1, previous_pair = std::numeric_limits<double>::infinity();
    for (std::size_t t = 0; t + 1 < n; t += 2) {
        // Pairs of autocorrelations stay positive and (by Geyer's initial
        // monotone sequence) do not grow.
        double pair = rho(t) + rho(t + 1);
        if (!(pair > 0))
            break;
        // Capping each pair at the previous one keeps the summed sequence non-increasing.
        pair = std::min(pair, previous_pair);
        previous_pair = pair;
        tau += 2 * pair;
    }
    // The floor keeps the division defined when tau ends at zero or below.
    return m * n / std::max(tau, 1e-300);
}

}  // namespace inversion
