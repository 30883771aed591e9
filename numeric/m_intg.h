// Numerical integration: Romberg quadrature of a function or of a table of
// equally spaced samples, composite Gauss-Legendre quadrature, and classical
// fourth-order Runge-Kutta integration (one step, or an adaptive driver with
// step doubling).
#pragma once

#include "m_def.h"

// Integrand: value at abscissa x; data is passed through unchanged.
typedef real (*intg_fn)(real x, void *data);

// Derivative routine of a system of n equations: writes dq/dt at (t, q) into
// qp. Returns 0 on success; any other value aborts the integration and is
// handed back to the integrator's caller.
typedef int (*intg_sd)(int n, real t, const real *q, real *qp);

// Trace routine of the adaptive driver: called with a state q at time t, its
// derivatives qp and the current half-step dt. May be null.
typedef void (*intg_fpr)(int n, real t, real dt, const real *q, const real *qp);

// Romberg estimate of the integral of fn from xa to xb, refined until the
// relative change is at most eps (31 halvings at most).
// Shares a static tableau with intg_rmbg_tab: not reentrant.
real intg_rmbg(real xa, real xb, real eps, intg_fn fn, void *data);

// Romberg estimate of the integral over an interval of length h sampled at
// 2^n + 1 equally spaced points tab[0..2^n] (n = 0..30; a negative n counts
// as 0), using all n halvings. Not reentrant (see intg_rmbg).
real intg_rmbg_tab(real h, int n, const real *tab);

// Composite Gauss-Legendre quadrature of fn from xa to xb over n >= 1 equal
// sub-intervals (n < 1 counts as 1); mgauss is the number of node pairs: 1,
// 2, 4 or 8 (2-, 4-, 8- or 16-point rule), any other value meaning 8.
real intg_gl(int mgauss, real xa, real xb, int n, intg_fn fn, void *data);

// One classical Runge-Kutta step of length dt from (t, q) for |n| equations.
// n < 0 means the derivatives at (t, q) are already in qw[0..|n|-1].
// qw is a workspace of 5|n| reals; on success qw[0..|n|-1] hold the
// derivatives at (t, q) and qw[|n|..2|n|-1] the increment of the state over
// the step (q itself is not changed).
// Returns 0, or the first non-zero code of sd.
int intg_rk4_s(intg_sd sd, int n, real t, real dt, const real *q, real *qw);

// Adaptive Runge-Kutta integration of n > 0 equations from t to tf (either
// direction), with step doubling and local extrapolation. dtmax is the
// largest half-step (sign ignored); q is updated in place. Tolerance per
// component: eps1 * |increment| plus |eps2 * q| when eps2 < 0, or an
// absolute eps2 spread over the interval in proportion to the step when
// eps2 >= 0. fpr, when not null, traces every accepted step.
// Returns 0 on success, -1 when the workspace cannot be allocated (or n < 0),
// -2 when t, tf or the step is not finite or the step has shrunk until it no
// longer moves t (a tolerance that cannot be met), otherwise the first
// non-zero code of sd. On failure q holds the state of the last accepted step.
int intg_rk4_auto(intg_sd sd, int n, real t, real tf, real dtmax, real *q,
                  real eps1, real eps2, intg_fpr fpr);
