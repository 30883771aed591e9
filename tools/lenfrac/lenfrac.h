// lenfrac: reduction factor of the length (or density) of fission tracks
// formed at t1 and annealed along a temperature history until later times.
#pragma once

#include <string>

#include "numeric/m_def.h"

// Models of lenfrac.
enum {
    LENFRAC_GREEN = 1,  // Green reduced length
    LENFRAC_RCB2 = 3,   // fanning curvilinear, reference apatite
    LENFRAC_RCLR = 4,   // fanning curvilinear, apatite of parameter rmr0
};

struct LenfracSettings {
    std::string hist_file = "hist.hst";
    real rmr0 = 0.83f;
    int mode = LENFRAC_GREEN;
    bool dens = false;      // density instead of length
    real t1 = 0, t2 = 0;    // start of annealing, time of evaluation (Ma)
    int ninter = 1;         // intervals between t1 and t2
};

// Returned by the option loop and the checks when the run goes on.
inline constexpr int LENFRAC_RUN = -1;

// Prints the help text (an empty line first).
void lenfrac_help();

// The option loop: LENFRAC_RUN, or the exit status after the help or the
// error has been printed (0 for -h, 1 otherwise).
int lenfrac_options(int argc, char **argv, LenfracSettings &s);

// Checks the settings once parsed: LENFRAC_RUN, or 1 after the help text and
// the message.
int lenfrac_check(const LenfracSettings &s);

// Isothermal factor after t Ma at T kelvin, for the model and conversion of s.
real lenfrac_iso(const LenfracSettings &s, real T, real t);

// Factor at t of the tracks formed at s.t1 along the temperature function
// ftmp (kelvin); *status receives 0 or the annealing library's failure code.
real lenfrac_history(const LenfracSettings &s, real t, real (*ftmp)(real, real *), int *status);
