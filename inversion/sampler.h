// The reversible-jump Markov chain Monte Carlo sampler of thermal histories
// (Green 1995; Gallagher 2012 for t-T paths), one chain at a time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "inversion/likelihood.h"
#include "inversion/prior.h"

namespace inversion {

enum Move { kMoveTemperature, kMoveTime, kMoveBirth, kMoveDeath, kMoveStart, kMovePresent, kMoves };
const char *move_name(int move);

struct SamplerSettings {
    long iterations = 100000;     // after burn-in
    long burnin = 50000;
    long thin = 10;
    std::uint64_t seed = 1;
    bool prior_only = false;      // the run's likelihood is NoLikelihood
    // Length densities kept per chain for the figures, at most.
    int density_samples = 400;
};

// The grid on which predicted length densities are kept: 0 to 20 um.
inline constexpr int kLengthGrid = 201;
inline constexpr double kLengthStep = 0.1;

struct ChainResult {
    int chain = 0;
    // The kept samples: every thin-th iteration after burn-in.
    std::vector<long> iteration;
    std::vector<double> loglik;
    std::vector<int> k;
    std::vector<PathState> path;
    // Per kept sample, per datum: the predicted age, and for fission-track
    // data the mean predicted length (0 for He data); empty without data.
    std::vector<double> age, mtl;
    // For a subset of the kept samples, per fission-track datum with
    // lengths: the predicted length density on the grid.
    std::vector<double> density;
    // The best history met after burn-in.
    PathState best;
    double best_loglik = 0;
    // Proposals and acceptances of each move type, after burn-in, and the
    // number of likelihood evaluations.
    std::array<long, kMoves> tried{}, accepted{};
    long evaluations = 0;
};

// Counts shared by the chains of a run, for a progress line.
struct Progress {
    std::atomic<long> iterations{0}, accepted{0};
};

// Runs chain `chain`: its random stream depends on the seed and the chain
// index alone, so a chain gives the same samples whichever thread or process
// runs it. The likelihood is copied for the chain (its work space is not
// shared). progress (may be null) counts the iterations run and the
// proposals accepted.
ChainResult run_chain(int chain, const SamplerSettings &settings, const Prior &prior, const Likelihood &likelihood,
                      Progress *progress);

// The data whose predicted length densities a chain keeps: the fission-track
// data with lengths, in sample order.
std::vector<std::size_t> datums_with_lengths(const models::Sample &sample);

}  // namespace inversion
