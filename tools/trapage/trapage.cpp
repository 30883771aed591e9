#include "trapage.h"

#include <cmath>

#include "anneal/anneal.h"
#include "tools/common/history.h"

namespace {

// Standard diffusivity, used without a uranium content.
constexpr real D0s = 0.0536f;             // m2/s
constexpr real Epa_std = 17759.201f;      // 147650 J/mol / R, K
// Diffusivity without trapping, lowered by trapping in damage.
constexpr real D0_trap = 1.8e-5f;         // m2/s
constexpr real E_trap = 109250;           // J/mol
// Trapping per unit of damage (ppm eU x Ma of production).
constexpr double ct = 2.6e-5;
// Th/U ratio handed to the annealing computation (the Green model ignores it).
constexpr real ThU = 0.1f;

}  // namespace

std::string trapage_check(const TrapageSettings &set)
{
    return sphere_check(set.a, set.rng);
}

int trapage_setup(Trapage &tr, std::string *msg)
{
    tr.ti = hist_time(0);
    sphere_init(tr.sph, tr.set.a, tr.set.rng);

    int code = anneal_span(tr.ti, 0, tr.anneal_tm, tr.anneal_fr, N_ANNEAL, ANNEAL_GREEN_DENS,
                           ThU, tr.set.eU, hist_flin);
    if (code != ANNEAL_OK) {
        *msg = anneal_strerror(code);
        return 1;
    }
    tr.aft = (0 - tr.ti) * tr.anneal_fr[N_ANNEAL - 1];
    for (int i = 0; i < N_ANNEAL - 1; i++)
        tr.anneal_sl[i] = (tr.anneal_fr[i + 1] - tr.anneal_fr[i]) / (tr.anneal_tm[i + 1] - tr.anneal_tm[i]);
    tr.istp_anneal = 0;

    if (tr.set.eU > 0) {
        tr.lD0p = ln_d0_um2_ma(D0_trap);
        tr.Epa = static_cast<real>(E_trap / R_GAS);
        tr.Epeq = static_cast<real>(tr.Epa + EB_OVER_R);
    } else {
        tr.lD0p = ln_d0_um2_ma(D0s);
        tr.Epa = tr.Epeq = Epa_std;
    }
    return 0;
}

real trapage_get_anneal(Trapage &tr, real t)
{
    get_interp(tr.anneal_tm, N_ANNEAL, t, &tr.istp_anneal);
    const int i = tr.istp_anneal;
    return (t - tr.anneal_tm[i]) * tr.anneal_sl[i] + tr.anneal_fr[i];
}

real trapage_diffusivity(Trapage &tr, real t, real T)
{
    if (!(tr.set.eU > 0))
        return static_cast<real>(std::exp(tr.lD0p - tr.Epeq / T));
    // Damage still present: produced at a rate eU since ti, reduced by the
    // mean remaining fraction.
    const double damage = tr.set.eU * ct * (t - tr.ti) * trapage_get_anneal(tr, t);
    return trapped_diffusivity(tr.lD0p, tr.Epa, damage, T);
}

int trapage_march(Trapage &tr, FILE *out, std::string *msg)
{
    Sphere &s = tr.sph;
    real t1 = tr.ti;
    real dTdt = 0;
    const real T1 = hist_flin(t1, &dTdt);
    real dDdt1 = lnd_rate(tr.Epeq, dTdt, T1);
    real D1 = trapage_diffusivity(tr, t1, T1);   // no damage yet at ti
    tr.nit = 0;
    for (;;) {
        tr.nit++;
        real deltat = step_limit(dDdt1);
        bool last = false;
        if (deltat >= 0 - t1) {
            deltat = 0 - t1;
            last = true;
        }
        const real t2 = step_end(t1, &deltat);
        const real T2 = hist_flin(t2, &dTdt);
        if (!(T2 > 0)) {
            *msg = below_zero_message(t2);
            return 1;
        }
        const real dDdt2 = lnd_rate(tr.Epeq, dTdt, T2);
        const real D2 = trapage_diffusivity(tr, t2, T2);

        const real q1 = D1 * deltat / s.deltax2;
        const real q2 = D2 * deltat / s.deltax2;
        if (cn_step(s, deltat, 1, q1, q2) != 0) {
            std::fprintf(out, "Pivot nul pour i=%d  t1=%8.3f\n", tr.nit, t1);
            msg->clear();
            return 1;
        }
        if (last)
            return 0;
        D1 = D2;
        dDdt1 = dDdt2;
        t1 = t2;
    }
}

void trapage_finish(Trapage &tr)
{
    tr.ft = ft_analytic(tr.set.a, tr.set.rng);
    tr.age = sphere_mean(tr.sph);   // production 1 per Ma: the raw age in Ma
    tr.tc = tr.age / tr.ft;
    tr.Tc = static_cast<real>(hist_flin(-tr.tc, nullptr) - T_KELVIN);
}
