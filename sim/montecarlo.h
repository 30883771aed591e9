// The Monte Carlo of alpha ejection: start points in the grain (weighted by
// the zonation), isotropic directions, and the end point of each stopping
// distance tested for being still in the crystal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry.h"
#include "input.h"

// Radial zonation of the parent nuclides, by depth below the natural surface.
class Zonation {
public:
    Zonation() = default;
    explicit Zonation(std::vector<Zone> zones);
    bool active() const { return !zones_.empty(); }
    // Concentration ratio at a depth: the first zone whose size exceeds the
    // depth (a zone not deeper than the one before it is empty), 1 deeper.
    double ratio(double depth) const
    {
        for (const Zone &z : zones_)
            if (depth < z.size)
                return z.ratio;
        return 1.0;
    }
    // The largest ratio: start points are kept with probability ratio/max.
    double max_ratio() const { return max_; }
    // The zones (from 0) that no depth reaches: each is not deeper than a
    // zone before it (zones go from the surface inwards, sizes increasing).
    std::vector<size_t> empty_zones() const;
    const std::vector<Zone> &zones() const { return zones_; }

private:
    std::vector<Zone> zones_;
    double max_ = 1.0;
};

struct McGrain {
    Grain body;
    Zonation zonation;
};

struct McSettings {
    std::uint64_t seed = 0;
    int threads = 1;
    long long events = 0;   // per grain
    long long nimp = 100;   // progress lines per run
};

// Counts of one grain; integer, so their sums do not depend on the order in
// which blocks finish.
struct GrainTally {
    std::uint64_t events = 0;
    std::uint64_t inside = 0;   // candidate start points inside the grain
    std::uint64_t retained[3] = {0, 0, 0};
};

// Called with the event count to show (cumulative events / number of grains,
// at every step of events/nimp and at the end) and the last uniform deviate.
// Calls are serialised.
using ProgressFn = std::function<void(long long shown, double last_uniform)>;

// Events per random-number block: every block has its own stream, so the
// result is the same whatever thread runs which block.
inline constexpr long long kBlockEvents = 65536;
// Candidate start points tried for one event before the grain is declared
// empty of parent nuclides (a zonation with ratio 0 wherever the grain is).
inline constexpr long long kMaxTrialsPerEvent = 10000000;

// Runs settings.events events in every grain, following the n stopping
// distances S (um) from each start point and direction. False, with a
// message, when a grain gives no start point.
bool run_monte_carlo(const std::vector<McGrain> &grains, const double *S, int n,
                     const McSettings &settings, const ProgressFn &progress,
                     std::vector<GrainTally> *tallies, std::string *err);

// Mean concentration ratio of a grain from its counts (1 without zonation).
double mean_ratio(const McGrain &g, const GrainTally &t);
