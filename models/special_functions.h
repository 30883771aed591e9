// Special functions of the data models: the exponential integral E2 (the
// temperature integral of an Arrhenius rate), the logarithm of the gamma
// function, the regularised incomplete gamma function and the upper tail of
// the chi-square distribution.
#pragma once

namespace models {

// e^x E2(x) for x > 0, where E2(x) = integral over t >= 1 of e^(-x t)/t^2.
// The scaled form keeps its digits where E2 itself underflows; it lies
// between x/(x + 1) and (x + 1)/(x + 2) for the large x of Arrhenius
// integrals (E/RT of 10 to 150). Evaluated directly: by the power series of
// E2 below x = 1, by its continued fraction (modified Lentz) above, never as
// e^-x - x E1(x), which cancels there.
double scaled_e2(double x);

// ln Gamma(x) for x > 0, without touching the global sign variable that
// std::lgamma writes (a race between threads).
double log_gamma(double x);

// Regularised upper incomplete gamma function Q(a, x) = Gamma(a, x)/Gamma(a),
// a > 0, x >= 0: by the series of P = 1 - Q below x = a + 1 and by the
// continued fraction of Q above (each converges fast on its side).
double gamma_q(double a, double x);

// P(X >= x) for X chi-square distributed with dof degrees of freedom: Q(dof/2,
// x/2). With dof = 0 (a single value) the statistic is 0 and the tail 1.
double chi_square_upper_tail(double x, int dof);

}  // namespace models
