// Release table: a tabulated cumulative release function, the fraction f of
// the gas initially held in a grain that has left it by diffusion, against the
// dimensionless time seta = pi*sqrt(D*t/a^2). Beyond f = 0.95 the table is
// continued by the tail law ln(1 - f) = A + B*seta^2 (B < 0), fitted by least
// squares on the last rows, which is the asymptote of every diffusion
// solution (one eigenmode left).
//
// One table per tool run: loaded once, converted with a cursor that makes a
// run of lookups with non-decreasing arguments cheap, freed at exit.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "numeric/m_def.h"
#include "datafile.h"

// Reading stops after the first row whose fraction is greater than fcmax;
// the tail law replaces the table from the first fraction above fcext.
inline constexpr real fcmax = 0.99f;
inline constexpr real fcext = 0.95f;

// Status of the loaders; each comes with its message (ready to print).
enum RelStatus {
    REL_OK = 0,
    REL_NOT_FOUND,      // "Release file not found: <name>"
    REL_EMPTY,          // "Release file is empty"
    REL_NO_MEMORY,      // "Memory allocation failure"
    REL_NO_TAIL,        // "Release file cannot be extrapolated"
    REL_DECREASING,     // "Release file: seta decreases at row <n> (<value> after <value>)", or fraction
    REL_BAD_VALUE,      // "Release file <name>, line <n>: invalid value <text> (...)"
};

// How the rows are read from the file.
enum RelReader {
    REL_LINES,          // one "%g %g" row per line (a line that does not scan repeats the row above)
    REL_TOKENS,         // "%g %g" pairs from the stream (line breaks are white space), up to
                        // the first token that is not a number
};

struct ReleaseTable {
    int nrel = 0;
    std::vector<real> rows;     // 2*nrel values: the seta column, then the fractions
    real pext[2] = {0, 0};      // tail law [A, B]
    real setaext = 0;           // seta of the first row whose fraction exceeds fcext
    // Whether the tail law gives every fraction above fcext a seta of 0 or
    // more. A table whose last rows decay along two rates (a grain of large
    // and small domains) can fit a law that reaches fcext only before seta 0:
    // fc2seta then reads such fractions in the rows, as far as they go.
    bool law_from_fcext = true;
    int cursor = -1;            // last bracketing row (-1: not yet positioned)
    int iquad = 0;              // interpolation inside the table: 0 linear, 1 quadratic

    const real *prel_seta() const { return rows.data(); }
    const real *prel_fc() const { return rows.data() + nrel; }
};

// Loads the release file path with the given reader and fits its tail law.
// The rows must run forward: seta and fraction never decrease (equal values
// are kept: a repeated row, a jump at one seta, a plateau). A value written
// as NaN, an infinity or beyond the float range in a row is refused, named
// with its line. On failure the table is left empty and msg holds the
// message. When warning is given it receives (or is emptied of) the warning
// that lines of numbers after the end of the token reader's data were
// ignored, whether the load succeeds or not.
int release_load(ReleaseTable &t, const char *path, RelReader reader, std::string &msg,
                 std::string *warning = nullptr);

// Stores n rows (seta, fraction) and fits the tail law (what release_load does
// once the rows are read).
int release_set_rows(ReleaseTable &t, const real *seta, const real *fc, int n, std::string &msg);

// Frees the table: no rows, cursor unpositioned.
void release_free(ReleaseTable &t);

// Solves the 2x2 system a*x = b (a stored row by row) by Cramer's rule.
// Returns 0, or 1 when the determinant is 0 (x untouched).
int resol2(const real a[4], const real b[2], real x[2]);

// Fraction to seta (linear inside the table, tail law above fcext; without
// law_from_fcext, the rows up to the last and the law's decay rate beyond it).
// Finite for every finite fraction below 1; +infinity from 1 on, as no finite
// time releases all the gas.
real fc2seta(ReleaseTable &t, real fc);
// Seta to fraction (tail law from setaext; inside the table linear or, with
// iquad = 1, the parabola through three rows). Finite for every finite seta.
real seta2fc(ReleaseTable &t, real seta);

// Bracket of v in the increasing column c[0..n-1] (n >= 2), starting from the
// cursor: returns j in [0, n-2] with c[j] <= v <= c[j+1] when v lies inside
// the column, the first interval below it and the last above it. Intervals of
// zero width are stepped over. Updates the cursor.
int table_bracket(const real *c, int n, int &cursor, real v);
// Straight line through rows j and j+1 of (x, y) at v; on a zero-width
// interval (a jump) the value after the jump. Never NaN for finite rows and a
// finite v: a value beyond the float range is held at the largest float of
// its sign.
real table_line(const real *x, const real *y, int j, real v);

// Helpers shared by the step-heating tools.

// ln 10, as the tools convert between decimal and natural logarithms.
inline constexpr double LN10 = 2.3025851;

// The columns of a step file: n numbers per step, the step duration (s) in
// column time and its temperature (degrees Celsius) in column temp.
struct StepColumns {
    int n;
    int time;
    int temp;
};
// Reads a file of step data as groups of cols.n numbers into out, with the
// line of each step in lines, up to the first token that is not a number.
// Returns 0, or 1 with msg set: the file cannot be opened ("Input file not
// found"), holds a value that is NaN, infinite or beyond the float range
// (named with its line), is too big for memory ("Memory allocation
// failure"), yields no complete group ("Input file is empty"), or holds a
// step at or below absolute zero or of zero or negative duration (named by
// its rank). When warning is given it receives the warning that lines of
// numbers after the end of the data were ignored (or is emptied).
int read_step_file(const char *path, const StepColumns &cols, std::vector<real> &out,
                   std::vector<int> &lines, std::string &msg, std::string *warning = nullptr);
// Turns a decimal Log(D/a^2) read on line `line` of a file into a natural
// one; false, with msg naming the file, the line and the value, when the
// natural logarithm is beyond the float range.
bool decimal_to_natural(real &logd, const char *kind, const std::string &path, int line, std::string &msg);
// Stores in *warning (when warning is not null) the English warning, ending
// with a line break, that lines of numbers follow the end of the data of the
// file, or empties it.
void set_data_end_warning(std::string *warning, const char *kind, const std::string &path, const DataEnd &end);
// Reads one line (without its line break); keeps at most maxlen characters of
// it and drops the rest. False at the end of the file.
bool read_line(FILE *fp, std::string &line, size_t maxlen);
// 10000/T of a temperature in degrees Celsius (T in kelvin).
real tinv_of_celsius(real temp);
