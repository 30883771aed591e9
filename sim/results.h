// From the counts of a run to the values written in the output file.
#pragma once

#include <cstdio>
#include <vector>

#include "media.h"
#include "montecarlo.h"

// Fraction of alphas retained in a sphere of radius R with uniform parents,
// for a stopping distance S (0 beyond S = 2R).
double sphere_ft(double S, double R);
// Radius of the sphere that retains the fraction ft of alphas of stopping
// distance S; infinite for ft >= 1, S/2 for ft <= 0.
double sphere_radius_for_ft(double ft, double S);

struct RunSummary {
    double ft = 0;             // over chains and grains
    double r_sph = 0;          // um
    double mass = 0;           // ug
    double density = 0;        // g/cm3
    double he_range = 0;       // um, production-weighted
    double r_sv = 0;           // 3 V / A, um
    std::vector<double> ft_chain;   // per stopping distance
    std::vector<double> ft_grain;   // per grain
    std::vector<double> volume, surface, mean_ratio;   // per grain
};

RunSummary summarize(const std::vector<McGrain> &grains, const std::vector<GrainTally> &tallies,
                     const AlphaSet &alphas, double density);

// Writes the "key=value" lines of the output file.
void write_summary(std::FILE *fp, const RunSummary &s, const AlphaSet &alphas, long long events,
                   unsigned long long seed);
