// He age of a spherical grain along a temperature history, with a
// diffusivity lowered by He trapping in radiation damage: damage produced at
// a rate proportional to eU since the start of the history, and annealed
// along it (remaining fraction from the annealing library).
//
// The history must be loaded (hist_load) before a run.
#pragma once

#include <cstdio>
#include <string>

#include "tools/common/helium.h"

struct TrapageSettings {
    real a = 100;      // sphere radius, um
    real rng = 20;     // alpha stopping distance, um
    real eU = 0;       // effective uranium, ppm; <= 0: standard diffusivity
};

// Points of the annealing table, from the first history time to 0.
inline constexpr int N_ANNEAL = 300;

struct Trapage {
    TrapageSettings set;
    Sphere sph;
    real ti = 0;                       // first history time, Ma
    real lD0p = 0, Epa = 0, Epeq = 0;  // ln D0 (um2/Ma), E/R, E/R + Eb/R
    real anneal_tm[N_ANNEAL] = {};     // grid times, Ma
    real anneal_fr[N_ANNEAL] = {};     // remaining damage fraction
    real anneal_sl[N_ANNEAL - 1] = {}; // slope of each segment, per Ma
    int istp_anneal = 0;               // segment of the previous look-up
    real aft = 0;                      // fission-track age of the history, Ma
    int nit = 0;                       // time steps taken
    real ft = 0, age = 0, tc = 0, Tc = 0;
};

// Empty when the settings can be run, else the reason.
std::string trapage_check(const TrapageSettings &set);

// Builds the grid and the diffusivity law, and fills the annealing table
// over the loaded history (sets aft). Returns 0, or 1 with the reason.
int trapage_setup(Trapage &tr, std::string *msg);

// Remaining damage fraction at t: linear in the annealing table, extrapolated
// outside it.
real trapage_get_anneal(Trapage &tr, real t);

// Diffusivity (um2/Ma) at time t and temperature T (K).
real trapage_diffusivity(Trapage &tr, real t, real T);

// Steps from the first history time to 0. Returns 0, or 1 with the reason
// in *msg (empty when already printed on out).
int trapage_march(Trapage &tr, FILE *out, std::string *msg);

// Ejection factor, raw age, corrected age (closure time), closure temperature.
void trapage_finish(Trapage &tr);
