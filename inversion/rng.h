// Random numbers of the sampler: the toolkit's xoshiro256** streams, with
// normal and integer variates written out here so that the same seed gives
// the same numbers with any compiler or library.
#pragma once

#include <cmath>
#include <cstdint>

#include "numeric/random.h"

namespace inversion {

class Rng {
public:
    // The stream of chain `chain` of a run seeded with `seed`.
    Rng(std::uint64_t seed, std::uint64_t chain) : g_(seed, chain) {}

    // Uniform on [0, 1), 53 random bits.
    double uniform() { return g_.uniform(); }
    // Uniform on [a, b).
    double uniform(double a, double b) { return a + (b - a) * uniform(); }
    // Uniform integer on [0, n).
    int below(int n) { return static_cast<int>(uniform() * n); }
    // Standard normal (Marsaglia's polar method; the second variate is kept).
    double normal()
    {
        if (has_spare_) {
            has_spare_ = false;
            return spare_;
        }
        double u, v, s;
        do {
            u = 2 * uniform() - 1;
            v = 2 * uniform() - 1;
            s = u * u + v * v;
        } while (s >= 1 || s == 0);
        const double f = std::sqrt(-2 * std::log(s) / s);
        spare_ = v * f;
        has_spare_ = true;
        return u * f;
    }

    // Everything the stream's future depends on: the generator and the
    // normal variate kept for the next call.
    struct State {
        Xoshiro256::State words{};
        bool has_spare = false;
        double spare = 0;
    };
    State state() const { return {g_.state(), has_spare_, spare_}; }
    void set_state(const State &s)
    {
        g_.set_state(s.words);
        has_spare_ = s.has_spare;
        spare_ = s.spare;
    }

private:
    Xoshiro256 g_;
    bool has_spare_ = false;
    double spare_ = 0;
};

}  // namespace inversion
