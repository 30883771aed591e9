// He age of a spherical grain along a temperature history, with an Arrhenius
// diffusivity that He trapping lowers when a uranium content is given.
//
// The history must be loaded (hist_load) before a run. Each routine prints
// its part of the report on the stream given.
#pragma once

#include <cstdio>
#include <string>

#include "tools/common/helium.h"

struct DiffageSettings {
    real a = 100;      // sphere radius, um
    real rng = 20;     // alpha stopping distance, um
    real eU = 0;       // effective uranium, ppm; <= 0: standard diffusivity
    real tstep = 0;    // interval of the intermediate ages, Ma; <= 0: none
};

// Largest number of intermediate age lines a run may print.
inline constexpr real DIFFAGE_MAX_LINES = 1.0e5f;

// Diffusivity law of a run.
struct DiffageLaw {
    real S = 1;        // He production rate, per Ma
    real lD0p = 0;     // ln D0, D0 in um2/Ma
    real Epa = 0;      // activation energy / R without trapping, K
    real Epeq = 0;     // the same with the trapping energy added, K
    bool trapping = false;
};

struct Diffage {
    DiffageSettings set;
    DiffageLaw law;
    Sphere sph;
    real smean = 0;    // mean production after ejection
    real ft = 0;       // analytic ejection factor
    int nit = 0;       // time steps taken
    real age = 0, tc = 0, Tc = 0;
};

// The law for an eU content: the standard (Shuster) diffusivity when eU <= 0,
// else a weaker Arrhenius law lowered by trapping.
DiffageLaw diffage_law(real eU);

// Diffusivity (um2/Ma) at temperature T (K) with mean He concentration He
// (in units of the production rate times 1 Ma).
real diffage_diffusivity(const DiffageLaw &law, real T, real He);

// Empty when the settings can be run on the loaded history, else the reason.
std::string diffage_check(const DiffageSettings &set);


// Prints a, rng, NPTS and ip2, builds the grid and the production profile,
// prints <S> and FT. Returns 0, or 1 with the reason in *msg.
int diffage_setup(Diffage &d, FILE *out, std::string *msg);

// Steps from the first history time to 0, printing the intermediate ages.
// Returns 0, or 1 with the reason in *msg (empty when already printed).
int diffage_march(Diffage &d, FILE *out, std::string *msg);

// Raw age, ejection-corrected age (closure time) and closure temperature.
void diffage_finish(Diffage &d);

// Setup, march and finish in one call, as the tool runs them.
int diffage_compute(Diffage &d, FILE *out, std::string *msg);
