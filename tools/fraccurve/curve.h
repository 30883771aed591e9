// Analytic release curves of fraccurve: run settings, option parsing, shape
// parameters, release fraction and the large-seta tail law.
//
// seta = pi*sqrt(D*t/a^2), where a is the radius of the sphere with the
// grain's surface-to-volume ratio (S/V = 3/a). A box or bar is a product of
// infinite sheets: 1 - f = prod over its axes of (1 - f_sheet).
#pragma once

#include <cstdio>
#include <string>

#include "numeric/m_def.h"

enum fc_shape { FC_SPHERE = 0, FC_PARA = 1, FC_SHEET = 2, FC_BAR = 3 };

// Longest output file name accepted; a longer one is refused, never cut.
inline constexpr std::size_t FC_MAX_OUTFILE = 255;

struct fc_settings {
    real setamax = 2.0f;   // largest seta
    int nseta = 100;       // number of steps between 0 and setamax
    int typ = FC_SPHERE;
    real rhox = 1.0f;      // Lx/Lz of the parallelepiped
    real rhoy = 1.0f;      // Ly/Lz of the parallelepiped, Ly/Lx of the bar
    std::string outfile;   // empty: the table goes to the console
};

enum fc_parse_result { FC_RUN, FC_HELP, FC_INVALID };

// Reads argv[1..argc-1] from left to right into *s. "-h" stops at once with
// FC_HELP. An option value that is not a number of the expected kind makes
// the result FC_INVALID (the rest is still read, so a later "-h" wins). A
// value option given as the last argument is ignored; any unknown argument is
// skipped.
fc_parse_result fc_parse_options(int argc, const char *const *argv, fc_settings *s);

// Shape selected by the first three characters of form ("sph", "par" or
// "rec", "she", "bar"); anything else returns current unchanged.
int fc_shape_from_text(const char *form, int current);

// Shape parameters derived once before the loop. The a/L ratios are a
// divided by the full edge lengths; those a shape does not use are 0.
struct fc_shape_par {
    int typ = FC_SPHERE;
    real fact = 0;     // 6/pi^2 (sphere) or 8/pi^2 (sheet factor)
    real alx = 0;      // a/Lx
    real aly = 0;      // a/Ly
    real alz = 0;      // a/Lz
    int nfac = 1;      // number of series multiplied together
};

// Fills *p for the shape and ratios. False when a ratio the shape uses is
// not a positive finite number (for instance rx = 0, or ratios so large
// that rx*ry overflows in single precision and a/Lz collapses to 0).
bool fc_shape_setup(int typ, real rhox, real rhoy, fc_shape_par *p);

// Whether the settings can be run: N >= 1, setamax > 0, ratios >= 0, and
// ratios giving a usable shape for the parallelepiped and the bar.
bool fc_settings_valid(const fc_settings &s);

// Release fraction of the shape at x = seta > 0.
real fc_fraction(const fc_shape_par &p, real x);

// Tail law 1 - f = c*exp(-k2*x*x) through the last point (setamax, fN); k2
// is 1 for the sphere. c is 0 when fN has reached 1 in single precision.
struct fc_tail {
    real c;
    real k2;
};
fc_tail fc_tail_law(const fc_shape_par &p, real setamax, real fN);

// The usage text, one line per output call.
void fc_print_help(FILE *out);
