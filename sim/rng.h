// Random numbers of the Monte Carlo: one xoshiro256** generator per block of
// events, seeded through SplitMix64 from the run seed and the block number, so
// that every block draws the same numbers whichever thread runs it.
#pragma once

#include <cstdint>

// SplitMix64: a 64-bit mixing generator, used to spread seeds.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t state) : s_(state) {}
    std::uint64_t next()
    {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t s_;
};

// xoshiro256** (Blackman and Vigna), period 2^256 - 1.
class Rng {
public:
    // The stream of block `block` of a run started with `seed`.
    Rng(std::uint64_t seed, std::uint64_t block)
    {
        SplitMix64 key(seed);
        SplitMix64 sm(key.next() + block);
        for (auto &w : s_)
            w = sm.next();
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

    // Uniform deviate in [0, 1) with 53 random bits; the last one drawn is kept
    // for the progress lines.
    double uniform()
    {
        last_ = static_cast<double>(next() >> 11) * 0x1.0p-53;
        return last_;
    }
    double last() const { return last_; }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
    double last_ = 0;
};
