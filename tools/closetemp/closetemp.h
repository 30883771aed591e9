// Closure temperature of a sphere or an infinite sheet cooling at a constant
// rate, for a diffusivity D0 exp(-Ea/RT) / (1 + fd (exp(DE/RT) - 1)) that
// trapping may lower.
#pragma once

#include <cstdio>
#include <string>

#include "numeric/m_def.h"

// Geometry term ln A of the closure-temperature equation.
inline constexpr real LNA_SPHERE = 4.01f;
inline constexpr real LNA_SHEET = 2.16f;

// Settings of a run; 0 marks a required value that was not given.
struct ct_settings {
    real D0 = 0;      // m^2/s
    real Ea = 0;      // J/mol
    real radius = 0;  // m (half thickness of a sheet)
    real rate = 0;    // degrees per Ma, sign ignored
    real fd = 0;      // fraction of traps
    real DE = 0;      // J/mol
    real lnA = LNA_SPHERE;
};

enum ct_parse_result {
    CT_RUN,        // options read
    CT_HELP,       // -h met
    CT_SYNTAX,     // unrecognised argument (in *bad)
    CT_BAD_VALUE,  // value that is no finite real number (option and value in *bad)
};

// Reads the command line left to right. A value option that is the last
// argument is ignored.
ct_parse_result ct_parse_options(int argc, char **argv, ct_settings *set, std::string *bad);

// True when every required operand is present and usable: D0, Ea and the
// radius > 0, a non-zero rate.
bool ct_operands_present(const ct_settings &set);

// True when the fraction of traps is between 0 and 1.
bool ct_trap_fraction_valid(const ct_settings &set);

void ct_print_help(FILE *out);

// Fixed-point iterations allowed before Tc_p gives up.
inline constexpr int TC_MAX_ITER = 1000;

// Closure temperature (degrees Celsius) for diffusivity D0 (m^2/s),
// activation energy E (J/mol), trap fraction fd and trap energy DE (J/mol),
// radius a (m), cooling rate pt (degrees/Ma, sign ignored) and geometry term
// fc = ln A. Returns false, *tc untouched, when the iteration does not settle
// on a positive temperature within TC_MAX_ITER steps.
bool Tc_p(real D0, real E, real fd, real DE, real a, real pt, real fc, real *tc);
