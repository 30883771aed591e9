#include "sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace inversion {

const char *move_name(int move)
{
    static const char *const names[kMoves] = {"temperature", "time", "birth", "death", "start", "present"};
    return names[move];
}

std::vector<std::size_t> datums_with_lengths(const models::Sample &sample)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < sample.data.size(); ++i)
        if (sample.data[i].system == models::System::AFT && !sample.data[i].lengths.tracks.empty())
            out.push_back(i);
    return out;
}

namespace {

// How often each move is proposed.
constexpr double kMoveShare[kMoves] = {0.30, 0.20, 0.15, 0.15, 0.10, 0.10};

// Burn-in: the first half tempers the likelihood (differences of ln L are
// divided by tau, falling linearly from kTemper to 1), so that a chain
// started far from the data finds them; proposal scales adapt until 80 %
// of it. Neither is ever done after burn-in.
constexpr double kTemper = 5;

class Chain {
public:
    Chain(int chain, const SamplerSettings &settings, const Prior &prior, const Likelihood &likelihood)
        : settings_(settings), prior_(prior), likelihood_(likelihood.copy()), rng_(settings.seed, chain)
    {
        const Constraints &c = prior.constraints();
        scale_ = {0.1 * (c.T_high - c.T_low), 0.05 * -c.start.t_min, 0, 0, 0.25, c.present_sd};
        result_.chain = chain;
        result_.best_loglik = -std::numeric_limits<double>::infinity();
    }

    ChainResult run(Progress *progress)
    {
        progress_ = progress;
        if (!prior_.draw(rng_, &state_))
            return std::move(result_);   // the caller checks the prior first
        log_prior_ = prior_.log_density(state_);
        log_lik_ = log_likelihood(state_);
        likelihood_->accept();
        const long total = settings_.burnin + settings_.iterations;
        for (long it = 1; it <= total; ++it) {
            const bool burning = it <= settings_.burnin;
            step(it, burning);
            if (burning)
                adapt(it);
            else
                keep(it);
            if (progress && it % 64 == 0)
                progress->iterations.fetch_add(64, std::memory_order_relaxed);
        }
        if (progress)
            progress->iterations.fetch_add(total % 64, std::memory_order_relaxed);
        return std::move(result_);
    }

private:
    double log_likelihood(const PathState &s)
    {
        ++result_.evaluations;
        const double ll = likelihood_->propose(s);
        return std::isnan(ll) ? -std::numeric_limits<double>::infinity() : ll;
    }

    int choose_move()
    {
        double u = rng_.uniform();
        for (int m = 0; m < kMoves - 1; ++m) {
            if (u < kMoveShare[m])
                return m;
            u -= kMoveShare[m];
        }
        return kMoves - 1;
    }

    // Proposes a change of the current history. Returns false when the move
    // cannot be made from here (no node to move or kill); *log_q receives
    // ln q(theta | theta') - ln q(theta' | theta).
    bool propose(int move, PathState *c, double *log_q)
    {
        const Constraints &con = prior_.constraints();
        const int k = c->k();
        const double L = -c->start.t, dT = con.T_high - con.T_low;
        *log_q = 0;
        switch (move) {
        case kMoveTemperature:
        case kMoveTime: {
            // A random walk of one free node in temperature or in time:
            // symmetric, q(theta | theta') = q(theta' | theta). A time that
            // passes a neighbour leaves the support and is refused by the
            // prior (the nodes stay in order).
            if (k == 0)
                return false;
            Node &n = c->nodes[rng_.below(k)];
            if (move == kMoveTemperature)
                n.T += scale_[kMoveTemperature] * rng_.normal();
            else
                n.t += scale_[kMoveTime] * rng_.normal();
            return true;
        }
        case kMoveBirth: {
            // A new node drawn from its prior: t uniform on (t0, 0), T uniform
            // on [T_low, T_high], so q(theta' | theta) = b / (L dT). The
            // reverse death picks it among the k + 1 nodes: q(theta | theta')
            // = d / (k + 1), and b = d. Hence
            //   ln q ratio = ln(L dT / (k + 1)),
            // which cancels the prior ratio (k + 1)/(L dT) of the new node:
            // births and deaths are accepted on the likelihood alone.
            const Node n{rng_.uniform(c->start.t, 0.0), rng_.uniform(con.T_low, con.T_high)};
            c->nodes.insert(std::upper_bound(c->nodes.begin(), c->nodes.end(), n,
                                             [](const Node &a, const Node &b) { return a.t < b.t; }),
                            n);
            *log_q = std::log(L * dT / (k + 1));
            return true;
        }
        case kMoveDeath: {
            // One of the k nodes removed: q(theta' | theta) = d / k; the
            // reverse birth draws it from the prior: q(theta | theta') =
            // b / (L dT). Hence ln q ratio = ln(k / (L dT)).
            if (k == 0)
                return false;
            c->nodes.erase(c->nodes.begin() + rng_.below(k));
            *log_q = std::log(k / (L * dT));
            return true;
        }
        case kMoveStart: {
            // A random walk of the start node in time and temperature, each
            // step a fraction of the start box's size: symmetric. The prior
            // ratio carries (L / L')^k, the change of the density of the
            // ordered free times.
            const TtBox &b = con.start;
            c->start.t += scale_[kMoveStart] * (b.t_max - b.t_min) * rng_.normal();
            c->start.T += scale_[kMoveStart] * (b.T_max - b.T_min) * rng_.normal();
            return true;
        }
        case kMovePresent:
            // A random walk of today's temperature: symmetric; the prior
            // ratio is that of its Gaussian.
            c->present += scale_[kMovePresent] * rng_.normal();
            return true;
        }
        return false;
    }

    // One Metropolis-Hastings-Green step: accepted with probability
    //   min(1, exp[(ln L' - ln L)/tau + ln p(theta') - ln p(theta) + ln q ratio])
    // (tau = 1 after burn-in).
    void step(long it, bool burning)
    {
        const int move = choose_move();
        PathState candidate = state_;
        double log_q;
        const bool made = propose(move, &candidate, &log_q);
        if (!burning)
            ++result_.tried[move];
        ++window_tried_[move];
        if (!made)
            return;
        const double lp = prior_.log_density(candidate);
        if (!std::isfinite(lp))
            return;
        const double ll = log_likelihood(candidate);
        if (!std::isfinite(ll))
            return;
        const double tau = burning ? std::max(1.0, kTemper - (kTemper - 1) * it / (0.5 * settings_.burnin)) : 1.0;
        const double log_alpha = (ll - log_lik_) / tau + (lp - log_prior_) + log_q;
        if (log_alpha >= 0 || std::log(rng_.uniform()) < log_alpha) {
            state_ = std::move(candidate);
            log_prior_ = lp;
            log_lik_ = ll;
            likelihood_->accept();
            if (!burning)
                ++result_.accepted[move];
            ++window_accepted_[move];
            if (progress_)
                progress_->accepted.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // During the first 80 % of burn-in, every 200 iterations, each random
    // walk's scale grows when more than 40 % of its proposals were accepted
    // and shrinks when fewer were.
    void adapt(long it)
    {
        if (it % 200 != 0 || it > 0.8 * settings_.burnin)
            return;
        for (int m : {kMoveTemperature, kMoveTime, kMoveStart, kMovePresent}) {
            if (window_tried_[m] >= 10) {
                const double rate = static_cast<double>(window_accepted_[m]) / window_tried_[m];
                scale_[m] *= rate > 0.4 ? 1.25 : 0.8;
            }
            window_tried_[m] = window_accepted_[m] = 0;
        }
    }

    void keep(long it)
    {
        if (log_lik_ > result_.best_loglik) {
            result_.best_loglik = log_lik_;
            result_.best = state_;
        }
        const long after = it - settings_.burnin;
        if (after % settings_.thin != 0)
            return;
        result_.iteration.push_back(it);
        result_.loglik.push_back(log_lik_);
        result_.k.push_back(state_.k());
        result_.path.push_back(state_);
        const long kept = settings_.iterations / settings_.thin;
        const long every = std::max(1L, kept / settings_.density_samples);
        likelihood_->keep(state_, (after / settings_.thin) % every == 0, &result_);
    }

    const SamplerSettings &settings_;
    const Prior &prior_;
    std::unique_ptr<Likelihood> likelihood_;
    Rng rng_;
    PathState state_;
    double log_prior_ = 0, log_lik_ = 0;
    std::array<double, kMoves> scale_{};
    std::array<long, kMoves> window_tried_{}, window_accepted_{};
    ChainResult result_;
    Progress *progress_ = nullptr;
};

}  // namespace

ChainResult run_chain(int chain, const SamplerSettings &settings, const Prior &prior, const Likelihood &likelihood,
                      Progress *progress)
{
    Chain c(chain, settings, prior, likelihood);
    return c.run(progress);
}

SampleLikelihood::SampleLikelihood(const models::SampleModel &model) : model_(model)
{
    for (std::size_t i = 0; i < model_.size(); ++i)
        if (model_.system(i) == models::System::AFT && !model_.observed_lengths(i).empty())
            with_lengths_.push_back(i);
}

std::unique_ptr<Likelihood> SampleLikelihood::copy() const
{
    return std::make_unique<SampleLikelihood>(model_);
}

double SampleLikelihood::propose(const PathState &s)
{
    model_.predict(s.path(), &candidate_);
    return models::SampleModel::total_loglik(candidate_);
}

void SampleLikelihood::accept()
{
    current_.swap(candidate_);
}

void SampleLikelihood::keep(const PathState &current, bool density, ChainResult *out)
{
    for (const models::Prediction &p : current_) {
        out->age.push_back(p.age_Ma);
        out->mtl.push_back(p.mtl_um);
    }
    if (!density || with_lengths_.empty())
        return;
    // The model holds the lengths of the last history it predicted, not
    // necessarily the current one.
    model_.predict(current.path(), &candidate_);
    for (std::size_t i : with_lengths_)
        for (int g = 0; g < kLengthGrid; ++g)
            out->density.push_back(model_.lengths(i).density(g * kLengthStep));
}

}  // namespace inversion
