// Temperature history of the helium-age tools: a piecewise-linear T(t) read
// from a text file of (time in Ma, temperature in degrees C) pairs.
//
// One history table per process (the tools load one with -t and read it for
// the whole run). Loading returns a status and a message; it never ends the
// process: the tool's own exit routine does that.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "numeric/m_def.h"

// Outcome of hist_load: status 0 when the table was loaded, otherwise the
// exit status the tool should end with and the message to print. Either way,
// warning (when not empty) is said on standard error: lines of numbers that
// follow the end of the data were left unread.
struct HistStatus {
    int status = 0;
    std::string message;
    std::string warning;
};

// How the history readers name their file in messages.
inline constexpr const char *HIST_FILE_KIND = "fichier d'historique";

// Largest age (Ma) accepted for the first point: the solvers step at most
// 1 Ma at a time, so an absurdly old start would run for hours.
inline constexpr real HIST_OLDEST = 1.0e5f;

// Loads the history file at path (the full path, whatever its length).
// Numbers are read two at a time from the stream of blank-separated tokens;
// the data ends at the end of the file or at the first token that is not a
// number (with a warning when lines of numbers follow it). Refused: an
// unreadable file (status 1), fewer than 2 pairs (status 7), a value that is
// NaN, infinite or beyond the float range (named with its line), times that
// do not strictly increase, a first time that is not negative or older than
// HIST_OLDEST, a temperature at or below absolute zero, a segment too steep
// for single precision (status 1).
// On success the previous table is replaced; on failure it is left as it was.
HistStatus hist_load(const char *path);

// Checks shared by the history readers of all the tools.
//
// "<what> (point k+1 de l'historique)": a fault of point k (from 0).
std::string hist_point_message(const char *what, std::size_t k);
// The first fault of the points (t[k], temp[k]) in degrees C, or an empty
// text: a value that is not finite, a temperature at or below absolute zero,
// a time that does not strictly increase on the one before.
std::string hist_point_fault(const std::vector<real> &t, const std::vector<real> &temp);

// Releases the table (count back to 0).
void hist_free();

// Number of points of the loaded table (0: none loaded).
int hist_count();

// Time (Ma) and temperature (degrees C) of point i, 0 <= i < hist_count().
real hist_time(int i);
real hist_temp(int i);

// Segment search in the ascending abscissae tabx[0..ntab-1] (ntab >= 2),
// starting from the index remembered in *indx: stores i with
// tabx[i] <= x < tabx[i+1], or 0 when x <= tabx[0], or ntab-2 when
// x >= tabx[ntab-1]. Returns -1, -2 or 0 for those three cases.
int get_interp(const real *tabx, int ntab, real x, int *indx);

// Temperature of the loaded history at time t (Ma), in kelvin: linear
// interpolation inside, extrapolation of the first or last segment outside.
// When drv is not null, stores the slope of the segment used (K/Ma).
real hist_flin(real t, real *drv);
