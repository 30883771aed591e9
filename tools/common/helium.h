// Helium in a spherical grain: production by alpha decay with the
// near-surface loss by alpha ejection, and diffusion towards a surface held at
// zero concentration, solved by Crank-Nicolson steps on a fixed radial grid.
//
// The unknown is u = r*C (C the He concentration), for which diffusion in a
// sphere becomes du/dt = D d2u/dr2 + r*P(r), with u = 0 at the centre
// (regular solution) and at the surface.
#pragma once

#include <string>

#include "numeric/m_def.h"

// Radial nodes r_j = j*deltax, j = 0..NPTS-1, the last one on the surface.
inline constexpr int NPTS = 129;
// Unknowns of the implicit system: u_1 .. u_{NPTS-2}.
inline constexpr int NINNER = NPTS - 2;
// Largest time step of the solvers, Ma.
inline constexpr real DTMAX = 1;
// ln(1e12) (m2 to um2) and ln(3.156e13) (s to Ma): added to ln D0 in m2/s to
// get diffusivities in um2/Ma.
inline constexpr double LN_M2_TO_UM2 = 27.631021115928547;
inline constexpr double LN_S_TO_MA = 31.082911611906223;
// Binding energy of trapped He over the gas constant: 31350 J/mol / R, K.
inline constexpr double EB_OVER_R = 3770.748;
// Largest sphere radius accepted, um (a grain, not a rock).
inline constexpr real RADIUS_MAX = 1.0e6f;

// Order n of the Romberg table for npts equally spaced nodes: the n with
// 2^n = npts - 1, found from n = 3 upwards; 100 when npts - 1 is not a
// power of two below 2^100.
int find_ip2(int npts);

// Empty when radius a (um) and alpha stopping distance rng (um) make a usable
// grain (0 < a <= RADIUS_MAX, 0 <= rng < a), else the message saying why not.
std::string sphere_check(real a, real rng);

// Analytic ejection factor of a sphere: 1 - 3x/4 + x^3/16 with x = rng/a.
real ft_analytic(real a, real rng);

// Arrhenius parameter ln D0 in um2/Ma from D0 in m2/s.
real ln_d0_um2_ma(real d0_m2_s);

// Diffusivity (um2/Ma) at T kelvin lowered by trapping:
// exp(lD0p - Epa/T) / (1 + held exp(EB/RT)), held measuring the traps (He
// already in the grain, or radiation damage still present). Close to 0 K the
// trap term overflows; with nothing held there is nothing to trap and D is
// exp(lD0p - Epa/T), never NaN.
real trapped_diffusivity(real lD0p, real Epa, double held, real T);

// Time-step rule shared by the solvers: ln D may change by at most 0.02
// over a step, and a step is at most DTMAX long.
//
// Rate of change of ln D (per Ma) for an activation temperature ep = E/R (K)
// at temperature T (K) changing at dTdt (K/Ma).
real lnd_rate(real ep, real dTdt, real T);
// Longest step (Ma) allowed at that rate (DTMAX when D does not change).
real step_limit(real dlnd);
// End t1 + *deltat of a step. A step shorter than the resolution of t1 is
// stretched to the next representable time towards 0 (and *deltat with it),
// so that the run always moves on.
real step_end(real t1, real *deltat);
// Message for a history extrapolated to or below 0 K at time t.
std::string below_zero_message(real t);

// The grid, the production profile and the current He profile of one grain.
struct Sphere {
    real a = 0, rng = 0;
    real deltax = 0, deltax2 = 0;   // node spacing and its square
    real ar = 0, a2 = 0;            // a - rng (no ejection below), a*a
    real r[NPTS] = {};              // node radii
    real f[NPTS] = {};              // fraction of the alphas kept at r_j
    real cc[NPTS] = {};             // u_j = r_j*C_j, cc[0] = cc[NPTS-1] = 0
    real ccn[NPTS] = {};            // scratch: old profile or integration table
    real matr[3][NINNER] = {};      // sub-, main and super-diagonal
};

// Sets up the grid for radius a and stopping distance rng (checked with
// sphere_check) with no He in the grain.
void sphere_init(Sphere &s, real a, real rng);

// Fraction of the alphas emitted at radius r that stay in the grain: 1 deeper
// than a - rng, (a^2 - (r - rng)^2) / (4 rng r) closer to the surface.
real eject_fraction(const Sphere &s, real r);

// Mean over the sphere of the production S*f(r): 3/a^3 * integral of r^2 P dr.
real sphere_mean_production(Sphere &s, real S);

// Mean He concentration of the current profile: 3/a^3 * integral of r*u dr.
real sphere_mean(Sphere &s);

// One Crank-Nicolson step of length deltat with production rate S: q1 and q2
// are D*deltat/deltax^2 with D at the start (explicit half) and at the end
// (implicit half) of the step. Returns 0, or 1 when the tridiagonal solve met
// a zero pivot (the profile is then unusable).
int cn_step(Sphere &s, real deltat, real S, real q1, real q2);

// Writes the profile as "radius concentration" lines, centre first, surface
// last. False when the file cannot be created or a write fails.
bool cn_write(const Sphere &s, const char *path);
