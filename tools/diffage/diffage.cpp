#include "diffage.h"

#include <cmath>

#include "tools/common/history.h"

namespace {

// Standard (Shuster) diffusivity, used without a uranium content.
constexpr real D0s = 0.0031623f;          // m2/s
constexpr real Epa_std = 16591.291f;      // 137940 J/mol / R, K
// Diffusivity without trapping, lowered by He trapping.
constexpr real D0_trap = 2.0e-7f;         // m2/s
constexpr real E_trap = 109250;           // J/mol
constexpr real ct = 4.8e-5f;              // trapping per unit of mean He
constexpr double eU2He = 0.005215;        // He production per ppm eU per Ma
// Time-step limits beyond those of the solver: relative change of the mean
// He per step, and growth of the step from one step to the next.
constexpr double DHE_REL = 0.2;
constexpr double GROWTH = 1.4;
// Smallest eU treated as a uranium content (below, the production rate
// would underflow single precision and the ages become meaningless).
constexpr real EU_MIN = 1.0e-6f;

}  // namespace

DiffageLaw diffage_law(real eU)
{
    DiffageLaw law;
    if (eU <= 0) {
        law.S = 1;
        law.lD0p = ln_d0_um2_ma(D0s);
        law.Epa = law.Epeq = Epa_std;
        law.trapping = false;
    } else {
        law.S = static_cast<real>(eU * eU2He);
        law.lD0p = ln_d0_um2_ma(D0_trap);
        law.Epa = static_cast<real>(E_trap / R_GAS);
        law.Epeq = static_cast<real>(law.Epa + EB_OVER_R);
        law.trapping = true;
    }
    return law;
}

real diffage_diffusivity(const DiffageLaw &law, real T, real He)
{
    if (!law.trapping)
        return static_cast<real>(std::exp(law.lD0p - law.Epeq / T));
    return trapped_diffusivity(law.lD0p, law.Epa, ct * He, T);
}

std::string diffage_check(const DiffageSettings &set)
{
    std::string why = sphere_check(set.a, set.rng);
    if (!why.empty())
        return why;
    if (set.eU > 0 && set.eU < EU_MIN)
        return "Concentration en eU trop faible (il faut eU <= 0 ou eU >= 1e-6)";
    if (set.tstep > 0 && (0 - hist_time(0)) / set.tstep > DIFFAGE_MAX_LINES)
        return "Pas d'impression trop petit (au plus 100000 ages intermediaires)";
    return {};
}

int diffage_setup(Diffage &d, FILE *out, std::string *msg)
{
    std::fprintf(out, "a=%7.2f\nrng=%7.2f\n", d.set.a, d.set.rng);
    const int ip2 = find_ip2(NPTS);
    std::fprintf(out, "NPTS=%d\nip2=%d\n", NPTS, ip2);
    if (ip2 == 100) {
        *msg = "Nombre de points non conforme";
        return 1;
    }
    sphere_init(d.sph, d.set.a, d.set.rng);
    d.law = diffage_law(d.set.eU);
    d.smean = sphere_mean_production(d.sph, d.law.S);
    d.ft = ft_analytic(d.set.a, d.set.rng);
    std::fprintf(out, "<S>=%7.4f\nFT=%5.3f (%5.3f)\n", d.smean, d.smean / d.law.S, d.ft);
    return 0;
}

int diffage_march(Diffage &d, FILE *out, std::string *msg)
{
    const DiffageLaw &law = d.law;
    Sphere &s = d.sph;
    const real tstep = d.set.tstep;

    real t1 = hist_time(0);
    real dTdt = 0;
    real T1 = hist_flin(t1, &dTdt);
    real dDdt1 = lnd_rate(law.Epeq, dTdt, T1);
    real D2 = diffage_diffusivity(law, T1, 0);   // no He yet at the start
    real deltatp = 0 - t1;   // the whole run: no growth limit on the first step
    real tnext = 0;
    if (tstep > 0) {
        tnext = t1 + tstep;
        std::fputs("   time      age     age_c\n", out);
    }
    real He = 0;
    d.nit = 0;
    for (;;) {
        d.nit++;
        real D1 = D2;
        if (law.trapping) {
            He = sphere_mean(s);
            D1 = diffage_diffusivity(law, T1, He);
        }

        real deltat = step_limit(dDdt1);
        if (deltat > GROWTH * deltatp)
            deltat = static_cast<real>(GROWTH * deltatp);
        // Rate of change of the mean He: production less the flux through
        // the surface.
        const real dHe = d.smean + 3 * D1 * (s.cc[NPTS - 1] - s.cc[NPTS - 2]) / (s.deltax * s.a2);
        if (std::fabs(dHe) > 0 && He > 0 && deltat > DHE_REL * He / std::fabs(dHe))
            deltat = static_cast<real>(DHE_REL * He / std::fabs(dHe));

        bool last = false, print = false;
        if (deltat >= 0 - t1) {
            deltat = 0 - t1;
            last = print = true;
        } else if (deltat >= tnext - t1) {
            deltat = tnext - t1;
            print = true;
            tnext += tstep;
        }
        const real t2 = step_end(t1, &deltat);
        deltatp = deltat;

        const real T2 = hist_flin(t2, &dTdt);
        if (!(T2 > 0)) {
            *msg = below_zero_message(t2);
            return 1;
        }
        const real dDdt2 = lnd_rate(law.Epeq, dTdt, T2);
        if (law.trapping)
            He += dHe * deltat;   // predicted He at the end of the step
        D2 = diffage_diffusivity(law, T2, He);

        const real q1 = D1 * deltat / s.deltax2;
        const real q2 = D2 * deltat / s.deltax2;
        if (cn_step(s, deltat, law.S, q1, q2) != 0) {
            std::fprintf(out, "Pivot nul pour i=%d  t1=%8.3f\n", d.nit, t1);
            msg->clear();
            return 1;
        }
        if (print && tstep > 0) {
            const real age = sphere_mean(s) / law.S;
            std::fprintf(out, " %7.2f   %6.2f   %6.2f\n", t2, age, age / d.ft);
        }
        if (last)
            return 0;
        t1 = t2;
        T1 = T2;
        dDdt1 = dDdt2;
    }
}

void diffage_finish(Diffage &d)
{
    d.age = sphere_mean(d.sph) / d.law.S;
    d.tc = d.age / d.ft;
    d.Tc = static_cast<real>(hist_flin(-d.tc, nullptr) - T_KELVIN);
}

int diffage_compute(Diffage &d, FILE *out, std::string *msg)
{
    int status = diffage_setup(d, out, msg);
    if (status == 0)
        status = diffage_march(d, out, msg);
    if (status == 0)
        diffage_finish(d);
    return status;
}
