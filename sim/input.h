// The input file of a run: "key=value" lines, as the front end writes them.
#pragma once

#include <string>
#include <vector>

#include "geometry.h"
#include "media.h"

// A zone of the parent nuclides: from the depth of the previous zone's size
// down to `size` below the natural surface, at `ratio` times the core's
// concentration.
struct Zone {
    double size = 0;    // um
    double ratio = 0;
};

struct GrainInput {
    GrainSpec spec;
    std::vector<Zone> zones;   // empty: uniform
};

struct RunInput {
    long long nimp = 100;      // progress lines per run
    AlphaRequest alpha;
    long long events = 0;      // per grain
    std::vector<GrainInput> grains;
};

// Largest counts accepted (more would not finish in a lifetime anyway).
inline constexpr long long kMaxEvents = 1000000000000LL;
inline constexpr long long kMaxGrains = 100000;

// Parses the text of an input file. False, with a one-line message, on a
// missing or malformed line.
bool parse_input(const std::string &text, RunInput *out, std::string *err);
// Reads and parses a file.
bool read_input(const std::string &path, RunInput *out, std::string *err);
