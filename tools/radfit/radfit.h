// Radius of the sphere whose alpha-ejection factor FT = 1 - 0.75 x + 0.0625 x^3
// (x = range/R) equals a given value.
#pragma once

#include <cstdio>
#include <string>

#include "numeric/m_def.h"

// Settings of a run; 0 marks a value that was not given.
struct rf_settings {
    real age = 0;       // raw age, any unit
    real age_corr = 0;  // ejection-corrected age, same unit
    real ft = 0;        // ejection factor; takes precedence over the ages
    real range = 0;     // alpha stopping distance; the radius has its unit
};

enum rf_parse_result {
    RF_RUN,        // options read
    RF_HELP,       // -h met
    RF_SYNTAX,     // argument in option position that is no option
    RF_BAD_VALUE,  // value that is no finite real number (option and value in *bad)
};

// Reads the arguments strictly in pairs, option then value. An option in last
// position without its value is ignored.
rf_parse_result rf_parse_options(int argc, char **argv, rf_settings *set, std::string *bad);

void rf_print_help(FILE *out);

// What the settings give: the FT to invert, or why there is none.
enum rf_ft_status {
    RF_FT_OK,
    RF_FT_MISSING,     // neither FT nor any age
    RF_ONE_AGE,        // only one of the two ages
    RF_AGE_NEGATIVE,   // an age below 0
    RF_FT_OUT,         // FT (given or from the ages) not strictly between 0 and 1
};
rf_ft_status rf_ejection_factor(const rf_settings &set, real *ft);

// Newton iterations allowed before radius_from_ft gives up.
inline constexpr int RF_MAX_ITER = 100;

// Radius of the sphere with ejection factor ft (0 < ft < 1) for the stopping
// distance range (> 0): Newton iteration on x = range/R from the linear
// estimate (1 - ft)/0.75. Returns false, *radius untouched, when the
// iteration does not settle on 0 < x <= 2 (the branch where FT falls from 1
// to 0) within RF_MAX_ITER steps.
bool radius_from_ft(real ft, real range, real *radius);
