// defrest: remaining fraction of fission-track damage along a temperature
// history, for five annealing models.
#pragma once

#include <string>

#include "numeric/m_def.h"

// Largest grid: the remaining fraction at each point averages the damage of
// every earlier interval, so the work grows with the square of the number of
// points (model 4 already takes minutes at a few thousand). A larger -n is
// refused like a table that cannot be allocated.
inline constexpr int DEFREST_MAX_POINTS = 100000;

struct DefrestSettings {
    std::string hist_file = "hist.hst";
    int nsteps = 100;       // grid points
    int mode = 2;           // annealing model 0..4
    real rmr0 = 0.83f;      // rmr0 of model 4
    // Concentrations (ppm) of model 3: each is the sum of the values of its
    // option.
    real U = 0, Th = 0, eU = 0;
};

// Returned by the checks when the run goes on.
inline constexpr int DEFREST_RUN = -1;

// Prints the help text (an empty line first).
void defrest_help();

// The option loop: fills s from argv. Returns DEFREST_RUN, or the exit status
// to end with after having printed the help or the error (0 for -h, 1 for an
// unknown option, a value that is not a number, a negative concentration).
int defrest_options(int argc, char **argv, DefrestSettings &s);

// Checks the settings once parsed (a grid of 0 or fewer points means 100):
// DEFREST_RUN, or 1 after the help text and the message.
int defrest_check(DefrestSettings &s);

// What the damage model is given: the effective uranium U + 0.24 Th plus
// every -eU value, and the Th/U ratio (0 without thorium, 1e30 for thorium
// alone).
struct DamageSource {
    real eU;
    real ThU;
};
DamageSource defrest_source(const DefrestSettings &s);
