// Random numbers of the sampler: xoshiro256** (Blackman and Vigna), seeded
// through SplitMix64, with uniform and normal variates written out here so
// that the same seed gives the same numbers with any compiler or library.
#pragma once

#include <cmath>
#include <cstdint>

namespace inversion {

inline std::uint64_t splitmix64(std::uint64_t *state)
{
    std::uint64_t z = (*state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

class Rng {
public:
    // The stream of chain `chain` of a run seeded with `seed`: it depends on
    // these two numbers alone, not on which thread or process runs it.
    Rng(std::uint64_t seed, std::uint64_t chain)
    {
        std::uint64_t mix = seed;
        const std::uint64_t a = splitmix64(&mix);
        std::uint64_t state = a ^ (0xd1342543de82ef95ULL * (chain + 1));
        for (std::uint64_t &word : s_)
            word = splitmix64(&state);
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // Uniform on [0, 1), 53 random bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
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

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
    bool has_spare_ = false;
    double spare_ = 0;
};

}  // namespace inversion
