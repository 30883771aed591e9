// Random numbers of the Monte Carlo: one xoshiro256** stream per block of
// events, from the run seed and the block number, so that every block draws
// the same numbers whichever thread runs it.
#pragma once

#include <cstdint>

#include "numeric/random.h"

class Rng {
public:
    // The stream of block `block` of a run started with `seed`.
    Rng(std::uint64_t seed, std::uint64_t block) : g_(seed, block) {}

    // Uniform deviate in [0, 1) with 53 random bits; the last one drawn is kept
    // for the progress lines.
    double uniform()
    {
        last_ = g_.uniform();
        return last_;
    }
    double last() const { return last_; }

private:
    Xoshiro256 g_;
    double last_ = 0;
};
