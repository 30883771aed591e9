// Random numbers written out here, so that the same seed gives the same
// numbers with any compiler, library or machine: SplitMix64 to spread seeds,
// xoshiro256** (Blackman and Vigna, period 2^256 - 1) to draw.
#pragma once

#include <array>
#include <cstdint>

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

class Xoshiro256 {
public:
    // Stream `stream` of a run started with `seed`: it depends on these two
    // numbers alone, whichever thread or process draws it.
    Xoshiro256(std::uint64_t seed, std::uint64_t stream)
    {
        SplitMix64 key(seed);
        SplitMix64 sm(key.next() + stream);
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

    // Uniform deviate in [0, 1) with 53 random bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // The whole state, to save a stream and to continue it later exactly
    // where it stopped.
    using State = std::array<std::uint64_t, 4>;
    State state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void set_state(const State &s)
    {
        for (int i = 0; i < 4; ++i)
            s_[i] = s[i];
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};
