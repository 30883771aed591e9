/*
 * Builds the radial grid and alpha-retention profile of one spherical grain, takes volume means by
 * Romberg integration, and advances the He profile u = r*C by Crank-Nicolson steps, alongside the
 * input checks and time-step rules the solvers share. sphere_init has to come first, since it
 * fills r and f, which the mean and step routines read. ccn is shared scratch: cn_step puts the
 * old profile there, and each mean overwrites it with its integrand, so a mean taken mid-step
 * would destroy that copy.
 */
#include "helium.h"

#include <cmath>
#include <cstdio>

#include "cli.h"
#include "numeric/m_intg.h"
#include "numeric/m_matrix.h"

namespace {

// Romberg order of the 129-node profile: 2^7 = NPTS - 1 intervals.
constexpr int IP2 = 7;
static_assert((1 << IP2) == NPTS - 1, "the grid must have 2^n + 1 nodes");

// 3/a^3 * integral from 0 to a of the table held in s.ccn.
real sphere_integral(Sphere &s)
{
    // The table holds r^2 times a concentration, so the integral is the shell sum without 4*pi,
    // and 3/a^3 divides by the sphere volume over 4*pi.
    return 3 / (s.a * s.a * s.a) * intg_rmbg_tab(s.a, IP2, s.ccn);
}

}  // namespace

int find_ip2(int npts)
{
    int ip2 = 2;
    long long j = 4;
    // The first power tested is 8, so npts = 129 gives 8, 16, 32, 64, 128 and returns 7; npts = 5
    // never matches and stops at 2^62 with 100.
    do {
        ip2 += 1;
        j *= 2;
    } while (j != npts - 1 && ip2 != 100 && j < (1LL << 62));
    return j == npts - 1 ? ip2 : 100;
}

std::string sphere_check(real a, real rng)
{
    if (!(a > 0) || a > RADIUS_MAX)
        return "Rayon de la sphere hors limites (il faut 0 < a <= 1e6)";
    if (!(rng >= 0) || !(rng < a))
        return "Parcours des alpha hors limites (il faut 0 <= rng < a)";
    return {};
}

real ft_analytic(real a, real rng)
{
    real x = rng / a;
    // x = 0.5 gives 1 - 0.375 + 0.0078125 = 0.6328125.
    return static_cast<real>(1 - 0.75 * x + 0.0625 * x * x * x);
}

real ln_d0_um2_ma(real d0_m2_s)
{
    return static_cast<real>(std::log(static_cast<double>(d0_m2_s)) + LN_M2_TO_UM2 + LN_S_TO_MA);
}

real trapped_diffusivity(real lD0p, real Epa, double held, real T)
{
    // Skipping exp when nothing is held keeps a 0 * inf NaN out of the result near 0 K.
    const double trapping = held > 0 ? held * std::exp(EB_OVER_R / T) : 0;
    return static_cast<real>(std::exp(lD0p - Epa / T) / (1 + trapping));
}

real lnd_rate(real ep, real dTdt, real T)
{
    return std::fabs(ep * dTdt / (T * T));
}

real step_limit(real dlnd)
{
    if (!(dlnd > 0))
        return DTMAX;
    // dlnd = 0.1 per Ma gives 0.2 Ma; dlnd = 0.01 gives 2, capped at DTMAX.
    const real dt = static_cast<real>(0.02 / dlnd);
    return dt < DTMAX ? dt : DTMAX;
}

real step_end(real t1, real *deltat)
{
    real t2 = t1 + *deltat;
    // Catches t1 + deltat rounding back to t1 in float; with the negative times of a history,
    // stepping towards 0 moves forward.
    if (!(t2 > t1)) {
        t2 = std::nextafter(t1, 0.0f);
        *deltat = t2 - t1;
    }
    return t2;
}

std::string below_zero_message(real t)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "Temperature extrapolee sous le zero absolu a t=%.3f Ma", t);
    return buf;
}

void sphere_init(Sphere &s, real a, real rng)
{
    s.a = a;
    s.rng = rng;
    // 0.0078125 is 1/(NPTS - 1), so r[NPTS-1] lands on a.
    s.deltax = static_cast<real>(a * 0.0078125);
    s.deltax2 = s.deltax * s.deltax;
    s.ar = a - rng;
    s.a2 = a * a;
    for (int j = 0; j < NPTS; j++) {
        s.r[j] = static_cast<real>(j) * s.deltax;
        s.f[j] = eject_fraction(s, s.r[j]);
        s.cc[j] = 0;
        s.ccn[j] = 0;
    }
}

real eject_fraction(const Sphere &s, real r)
{
    if (r <= s.ar)
        return 1;
    // At r = a - rng this gives 1, matching the deep branch; at r = a it gives 1/2 - rng/(4a).
    return (s.a2 - (r - s.rng) * (r - s.rng)) / (4 * s.rng * r);
}

real sphere_mean_production(Sphere &s, real S)
{
    for (int j = 0; j < NPTS; j++) {
        real p = S * s.f[j];
        s.ccn[j] = s.r[j] * s.r[j] * p;
    }
    return sphere_integral(s);
}

real sphere_mean(Sphere &s)
{
    for (int j = 0; j < NPTS; j++)
        s.ccn[j] = s.r[j] * s.cc[j];
    return sphere_integral(s);
}

int cn_step(Sphere &s, real deltat, real S, real q1, real q2)
{
    real *sub = s.matr[0], *diag = s.matr[1], *sup = s.matr[2];
    // Zero sub[0] and sup[NINNER-1] leave out the fixed u = 0 at the centre and the surface.
    const real off = -q2 / 2;
    for (int i = 0; i < NINNER; i++) {
        sub[i] = off;
        diag[i] = 1 + q2;
        sup[i] = off;
    }
    sub[0] = 0;
    sup[NINNER - 1] = 0;

    // Explicit half with the start-of-step diffusivity, plus the source.
    for (int j = 0; j < NPTS; j++)
        s.ccn[j] = s.cc[j];
    const real h1 = q1 / 2;
    // Only inner nodes are updated, so cc[0] and cc[NPTS-1] stay 0; the source term is deltat * r
    // * S * f.
    for (int j = 1; j < NPTS - 1; j++)
        s.cc[j] = s.ccn[j] + h1 * (s.ccn[j - 1] - 2 * s.ccn[j] + s.ccn[j + 1])
                  + deltat * S * s.r[j] * s.f[j];
    // Solves the implicit half in place over cc[1..NPTS-2].
    return mtrx_tridiag(sub, diag, sup, s.cc + 1, NINNER);
}

bool cn_write(const Sphere &s, const char *path)
{
    OutFile out;
    if (!out.open(path))
        return false;
    FILE *fp = out.get();
    // C = u/r cannot be taken at r = 0, so the centre line uses the first inner node's value.
    std::fprintf(fp, "0.00  %8.5f\n", s.cc[1] / s.deltax);
    for (int j = 1; j < NPTS; j++)
        std::fprintf(fp, "%8.4f  %8.5f\n", s.r[j], s.cc[j] / s.r[j]);
    return out.close();
}
