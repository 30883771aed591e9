// Temperature history of the annealing report tools (defrest, lenfrac): a
// piecewise-linear T(t) read from a text file of (time in Ma, temperature in
// degrees C) pairs, and the temperature function handed to the annealing
// library.
//
// Reading returns a status and a message; it never ends the process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "numeric/m_def.h"

struct AnnealHist {
    std::vector<real> t;    // times (Ma), strictly increasing
    std::vector<real> tmp;  // temperatures (degrees C)
    std::vector<real> drv;  // slope of each segment (degrees C/Ma), size() - 1 values
    int istp = 0;           // segment found by the previous interpolation

    int size() const { return static_cast<int>(t.size()); }
    // Temperature at time (Ma) in kelvin: linear inside, the end segments
    // extended outside; a single point is a constant temperature (slope 0).
    // The slope used is stored through slope.
    real kelvin(real time, real *slope);
    // Highest temperature (kelvin) from t1 to t2 (t1 <= t2): at an end, or at
    // a point of the history between them.
    real hottest(real t1, real t2);
};

// Outcome of a read: status 0 on success, otherwise the exit status the tool
// ends with (1, 3 for memory, 4 for a file without any complete pair) and the
// message it prints on standard output. Either way, warning (when not empty)
// is said on standard error: lines of numbers that follow the end of the data
// were left unread.
struct AnnealHistStatus {
    int status = 0;
    std::string message;
    std::string warning;
};

// Largest amount of memory the annealing tools reserve for their tables.
// A grid beyond it could not be computed in any reasonable time anyway (the
// work grows with the square of the number of points); refusing it keeps a
// mistyped -n from exhausting the machine's memory.
inline constexpr std::size_t ANNEAL_TABLE_BYTES = std::size_t(1) << 30;

// Reads the history file at path (full path, whatever its length): numbers
// taken two at a time from the stream of blank-separated tokens, each read as
// "%g" reads it when the whole token is a number, up to the end of the file
// or the first token that is not a number (a partial pair at the end is
// ignored; lines of numbers after such a token give a warning). Refused with
// status 1: a file that cannot be opened ("Fichier inexistant : <path>"), a
// value that is NaN, infinite or beyond the float range (named with its
// line), times that do not strictly increase, temperatures at or below
// absolute zero, a segment too steep for single precision. No pair at all:
// status 4. On failure h is left empty.
AnnealHistStatus anneal_hist_read(const char *path, AnnealHist &h);

// The allocation failure of the tools (status 3): "Echec allocation memoire :
// n=<bytes of the history table>" and a second line saying what was too
// large: npoints grid points, or the history itself when npoints is 0.
AnnealHistStatus anneal_alloc_failure(int nhist, std::size_t npoints);

// Sizes v to n reals (zero), within ANNEAL_TABLE_BYTES; false when refused
// or when the memory is not available.
bool anneal_alloc_reals(std::vector<real> &v, std::size_t n);

// rmr0 (-r0) of the fanning curvilinear law of defrest and lenfrac: the
// reduced length of the most resistant apatite at which the tracks of the
// grain are gone, so a value in [0, 1). Outside it the length conversion is
// meaningless (at 1 it divides by zero, below 0 it anneals backwards).
inline bool rmr0_in_range(real rmr0)
{
    return rmr0 >= 0 && rmr0 < 1;
}
inline constexpr const char *RMR0_OUT_OF_RANGE = "rmr0 hors limites (il faut 0 <= rmr0 < 1)";

// Makes h the history of anneal_hist_ftemp (until the next call).
void anneal_hist_use(AnnealHist *h);
// Temperature function for the annealing library: the kelvin() of the
// history chosen by anneal_hist_use.
real anneal_hist_ftemp(real t, real *drv);
