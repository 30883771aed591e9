// Eigenfunction series of diffusion out of a grain with a uniform initial
// concentration and a zero concentration at its surface.
#pragma once

#include "numeric/m_def.h"

// Sum of exp(-k^2*eta)/k^2 over k = 1, 2, 3, ... (typ = 0, sphere) or over
// odd k = 1, 3, 5, ... (typ != 0, sheet factor). The release fraction of a
// sphere is 1 - 6/pi^2 * S(0, seta^2), that of a sheet 1 - 8/pi^2 * S(1, eta).
// The sum stops when the estimated remainder is below epsi (after at least
// eight terms), when the next exponent exceeds 80, or after k = 999999.
real sum_exp_rel(real epsi, int typ, real eta);

// Concentration profile C/C0 matching sum_exp_rel, at npos equally spaced
// positions u = i/(npos-1), i = 0..npos-1, from the centre (u = 0) to the
// surface (u = 1); npos = 1 gives the centre alone.
//   typ = 0, sphere, u = r/a:
//     C/C0 = 2 * sum_k (-1)^(k+1) * sin(k*pi*u)/(k*pi*u) * exp(-k^2*eta)
//   typ != 0, sheet, u = distance from the mid-plane / half-thickness:
//     C/C0 = 4/pi * sum_{k odd} (-1)^((k-1)/2) * cos(k*pi*u/2)/k * exp(-k^2*eta)
// eta is the same argument as in sum_exp_rel. The terms are cut with the
// rule of sum_exp_rel applied to their envelope (exp(-k^2*eta) for the
// sphere, exp(-k^2*eta)/k for the sheet), so every position gets the same
// terms. eta <= 0 is the initial state: 1 inside, 0 at the surface.
// Returns 0, or 1 (nothing written) when npos < 1 or conc is null.
int sum_exp_conc(real epsi, int typ, real eta, int npos, real *conc);
