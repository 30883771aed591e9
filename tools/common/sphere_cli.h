// Command line shared by the sphere He tools (diffage, trapage).
#pragma once

#include <string>

#include "numeric/m_def.h"

// The tools' exit routine: prints "Erreur: <mess>" when mess is not empty,
// releases the history, and ends the process with status ic unless ic is 0.
void my_exit(int ic, const std::string &mess);

// Values set by the options both tools take.
struct SphereOptions {
    real *rng;  // -r, alpha stopping distance (um)
    real *a;    // -a, sphere radius (um)
    real *eU;   // -eU, effective uranium (ppm)
};

// Reads the value of option opt into *v, or ends the run through my_exit when
// it is not a finite number.
void sphere_option_value(const char *opt, const char *text, real *v);

// Handles argv[i] when it is -t (loads the history; a history that cannot be
// loaded ends the run), -r, -a or -eU, moving i past its value; a value option
// given last is ignored. False when argv[i] is none of them.
bool sphere_option(int argc, char **argv, int &i, const SphereOptions &o);

// Ends a run that printed its results: status 1, with a message on standard
// error naming the tool, when standard output could not be written.
void sphere_finish(const char *tool);
