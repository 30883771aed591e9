// Strict conversions of a number written as text (an option value, a token or
// a cell of a data file). The whole text must be one number in the syntax
// that "%g" (or "%d") reads; empty text, trailing characters ("1.5.3"), NaN,
// infinities and values out of the range of the destination type are refused
// (false is returned and *out is untouched).
#pragma once

#include "numeric/m_def.h"

bool parse_real(const char *text, real *out);
bool parse_double(const char *text, double *out);
bool parse_int(const char *text, int *out);
