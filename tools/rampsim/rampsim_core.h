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

// How rampsim names its Arrhenius file in messages.
inline constexpr const char *ARRH_FILE_KIND = "Arrhenius file";

// Loads an Arrhenius file of "%g %g" pairs (10000/T, Log(D/a^2)) given in
// either order of 10000/T, up to the first token that is not a number; with
// modlog = 1 the logarithms are decimal and are converted to natural ones.
// Returns 0, or 1 with the message in msg (a value that is NaN, infinite or
// beyond the float range, also once converted, is named with its line). When
// warning is given it receives the warning that lines of numbers after the
// end of the data were ignored (or is emptied).
int arrh_load(ArrhTable &a, const char *path, int modlog, std::string &msg,
              std::string *warning = nullptr);

// A heating schedule: per step its duration (s), its temperature (degrees
// Celsius) and its natural Log(D/a^2) when the schedule gives one.
struct Schedule {
    std::vector<real> time, temp, logd;
};

// Number of columns of the schedule: the number of words of its first line
// (at most 127 characters of it are looked at). Returns 0 with nvin set to 2
// or 3, or 1 with the message to print in msg (the file cannot be opened, or
// its first line has neither 2 nor 3 words).
int schedule_columns(const char *path, int &nvin, std::string &msg);

// Reads the schedule as consecutive groups of nvin numbers (duration,
// temperature and, with 3 columns, Log(D/a^2)), up to the first token that is
// not a number. With modlog = 1 the third column is decimal and converted to
// natural logarithms; without it logd is left at 0. Returns 0, or 1 with the
// message in msg (the messages of read_step_file, and a decimal logarithm
// beyond the float range once converted). When warning is given it receives
// the warning that lines of numbers after the end of the data were ignored
// (or is emptied).
int schedule_load(Schedule &s, const char *path, int nvin, int modlog, std::string &msg,
                  std::string *warning = nullptr);

// Natural Log(D/a^2) at x = 10000/T: linear in the table, and along its first
// or last segment beyond either end.
real arrh_logd(ArrhTable &a, real x);

// Natural Log(D/a^2) of the Arrhenius law Log(D0/a^2) - E/(R*T), T from the
// temperature in degrees Celsius.
real law_logd(real lnd0, real e, real temp);

// Adds the exposure D/a^2 * duration of one step to the cumulated D*t/a^2 in
// x and returns the cumulated release fraction it gives. A step of zero or
// negative duration (which the schedule reader refuses) adds no exposure.
real sim_step(ReleaseTable &t, real &x, real logd, real duration);
