// The reversible-jump Markov chain Monte Carlo sampler of thermal histories
// (Green 1995; Gallagher 2012 for t-T paths), one chain at a time.
//
// A chain is an object that can be advanced by any number of iterations,
// saved at any moment between two iterations, and loaded again to continue
// exactly where it stopped: the same seed gives the same samples whether a
// run went through at once, was interrupted and resumed, or was spread over
// threads or processes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inversion/likelihood.h"
#include "inversion/prior.h"

namespace inversion {

struct SamplerSettings {
    long iterations = 100000;     // after burn-in
    long burnin = 50000;
    long thin = 10;
    std::uint64_t seed = 1;
    bool prior_only = false;      // the run's likelihood is NoLikelihood
    // Rows kept with their length densities and fit verdict, per chain, at
    // most.
    int density_samples = 400;
    // Rows of ln L and k kept during burn-in, for the traces, at most.
    int burnin_trace = 1000;
};

// The burn-in and thinning a run takes when none is asked for: a burn-in of
// half the iterations, and at most 10000 rows kept per chain.
inline long default_burnin(long iterations) { return iterations / 2; }
inline long default_thin(long iterations) { return (iterations + 9999) / 10000; }

// A kind of change of the history. Each kind proposes from the current
// history and gives the log ratio of the proposal densities; the sampler
// loop knows nothing of what it changes.
class Move {
public:
    virtual ~Move() = default;
    virtual const char *name() const = 0;
    // How often the move is chosen, relative to the others that apply.
    virtual double share() const = 0;
    // Whether it can be made from s (a node move needs a node, a birth room
    // for one). A move that cannot apply is never chosen.
    virtual bool applicable(const PathState &s) const = 0;
    // Whether its step size adapts during burn-in, and the size it starts
    // from.
    virtual bool adapts() const { return false; }
    virtual double initial_scale() const { return 0; }
    // Changes *c; *log_q receives ln q(theta | theta') - ln q(theta' | theta).
    virtual Change propose(PathState *c, double scale, Rng &rng, double *log_q) const = 0;
    // The table index of the move that undoes this one (itself, unless a
    // birth or a death).
    virtual int reverse(int self) const { return self; }
};

// The moves of a run, in a fixed order: node temperature, node time, birth,
// death, start node, present temperature, and, when they apply to the run,
// node gradient and grain parameter.
std::vector<std::unique_ptr<Move>> make_moves(const Prior &prior);

struct ChainResult {
    int chain = 0;
    // The kept samples: every thin-th iteration after burn-in.
    std::vector<long> iteration;
    std::vector<double> loglik;
    std::vector<int> k;
    std::vector<PathState> path;
    // Per kept sample, the likelihood's columns (row after row).
    std::vector<double> kept;
    // For a subset of the kept samples (their indices in the rows above):
    // the likelihood's length densities, and the verdict on their fit
    // (models::Verdict as an int).
    std::vector<long> detail_rows;
    std::vector<double> density;
    std::vector<int> verdict;
    // ln L and k during burn-in, for the traces.
    std::vector<long> burnin_iteration;
    std::vector<double> burnin_loglik;
    std::vector<int> burnin_k;
    // The best history met after burn-in (has_best false when ln L was
    // never finite there).
    bool has_best = false;
    PathState best;
    double best_loglik = 0;
    // Proposals made and accepted of each move of the run's table, after
    // burn-in, and the number of likelihood evaluations (burn-in included).
    std::vector<long> tried, accepted;
    long evaluations = 0;
};

// Counts shared by the chains of a run, for a progress line.
struct Progress {
    std::atomic<long> iterations{0}, burnin{0}, accepted{0};
};

class Chain {
public:
    // Chain `index` of a run: its random stream depends on the seed and the
    // index alone. The likelihood is copied (its work space is the
    // chain's own); prior and settings must outlive the chain.
    Chain(int index, const SamplerSettings &settings, const Prior &prior, const Likelihood &likelihood);
    ~Chain();
    Chain(Chain &&) noexcept;
    Chain &operator=(Chain &&) = delete;

    int index() const { return index_; }
    // Draws the first history. False, with *why, when the prior gives none.
    bool start(std::string *why);
    bool started() const { return started_; }
    // Runs up to n more iterations (fewer when the chain ends); returns how
    // many ran. progress (may be null) counts them.
    long advance(long n, Progress *progress);
    long iteration() const { return iteration_; }
    long total() const { return settings_->burnin + settings_->iterations; }
    bool done() const { return iteration_ >= total(); }

    const ChainResult &result() const { return result_; }
    ChainResult take_result() { return std::move(result_); }
    const std::vector<std::unique_ptr<Move>> &moves() const { return moves_; }

    // Everything the chain's future depends on, and what it has kept, as
    // bytes (see binary.h). load() takes the bytes of a chain of the same
    // run (same index, settings, prior and data); false, with *why, when
    // they are not.
    std::string save() const;
    bool load(std::string_view bytes, std::string *why);

private:
    bool step(bool burning);
    void adapt();
    void keep();
    int choose(const PathState &s, double *probability);
    double selection(int move, const PathState &s) const;
    double log_likelihood(const PathState &s, const Change &change);

    int index_;
    const SamplerSettings *settings_;
    const Prior *prior_;
    std::unique_ptr<Likelihood> likelihood_;
    std::vector<std::unique_ptr<Move>> moves_;
    Rng rng_;
    bool started_ = false;
    long iteration_ = 0;
    PathState state_;
    double log_prior_ = 0, log_lik_ = 0;
    std::vector<double> scale_;
    std::vector<long> window_tried_, window_accepted_;
    ChainResult result_;
};

// The result held in the saved bytes of a chain (Chain::save), without
// making the chain: what the process that writes the files needs of the
// chains other processes ran. False when the bytes are not a saved chain.
bool saved_result(std::string_view bytes, ChainResult *out);

}  // namespace inversion
