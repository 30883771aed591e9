// Forward simulation of a heating schedule: D/a^2 of each step from an
// Arrhenius law or an Arrhenius table, and the release fraction reached by
// the cumulated exposure.
#pragma once

#include <string>
#include <vector>

#include "tools/common/release.h"

// Arrhenius table: natural Log(D/a^2) against 10000/T, 10000/T increasing.
struct ArrhTable {
    std::vector<real> parrh_Tinv;
    std::vector<real> parrh_LnD;
    int cursor = 0;
};

// Loads an Arrhenius file of "%g %g" pairs (10000/T, Log(D/a^2)) given in
// either order of 10000/T; with modlog = 1 the logarithms are decimal and are
// converted to natural ones. Returns 0, or 1 with the message in msg.
int arrh_load(ArrhTable &a, const char *path, int modlog, std::string &msg);

// Natural Log(D/a^2) at x = 10000/T: linear in the table, and along its first
// or last segment beyond either end.
real arrh_logd(ArrhTable &a, real x);

// Natural Log(D/a^2) of the Arrhenius law Log(D0/a^2) - E/(R*T), T from the
// temperature in degrees Celsius.
real law_logd(real lnd0, real e, real temp);

// Adds the exposure D/a^2 * duration of one step to the cumulated D*t/a^2 in
// x and returns the cumulated release fraction it gives.
real sim_step(ReleaseTable &t, real &x, real logd, real duration);
