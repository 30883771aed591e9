#include "anneal.h"

#include <cmath>
#include <cstdio>

#include "anneal/fc_law.h"
#include "numeric/m_intg.h"

// Arithmetic follows C's promotion rules on purpose: a real meeting a double
// constant is computed in double and rounded when stored into a real, and the
// mathematical functions are always called in double precision (the float
// overloads of <cmath> would round differently).

namespace {

// ---- Parameters of the laws (kept for the whole process) --------------------

// Green law ln(1 - r) = p0 + p1 ln t + p2/T, t in Ma, T in K.
real par_anneal_Green[3] = {13.0f, 0.225f, -5451.0f};

// Fanning-curvilinear law for the c-axis projected length of the reference
// apatite (Ketcham et al. 2007), t in Ma: g = C0 + C1 (ln t - C2)/(ln(1/T) - C3)
// and r = 1/(g^(1/alpha) + 1). C2 is the published -65.12969 (t in seconds)
// shifted by ln(3.156e13 s/Ma) and rounded; alpha is stored as a real.
constexpr double FC_MINUS_C2 = 96.2126;
constexpr double FC_MINUS_C3 = 7.91715;
constexpr real FC_ALPHA = 0.04672f;
constexpr FcConstants FC_LAW = {0.39528, 0.01073, -FC_MINUS_C2, -FC_MINUS_C3, 1.0 / FC_ALPHA};

real rmr0_FC = 0.79f;
// Largest half-step (Ma) of the equivalent-time integration.
constexpr real stp_FC = 1.0f;

// ---- State of the history integration under way ----------------------------
// Every public routine that integrates along a history sets these before the
// integrands can read them.

anneal_tfn anneal_ftmp = nullptr;  // temperature function of the history
real cc0 = 0, cc2 = 0;             // p0/p1 and p2/p1 of the Green law
real logt0 = 0;                    // ln T0 + C3, T0 the start temperature
int mod_anneal = 0;                // model of anneal_span
real tf = 0;                       // time the newest interval is annealed to
int temp_status = ANNEAL_OK;       // a Green integrand met a bad temperature
int fc_status = ANNEAL_OK;         // first failure inside the FC quadrature

// Production and recovery of damage (two rate equations).
real activ = 0;                    // total activity AU + ATh
real LnV0 = 0;                     // activity-weighted log rate constant
real cirr = 0;                     // irradiation recovery coefficient
real Taper = 0, Tac = 0;           // activation temperatures (K)
real Gper = 0;                     // thermal recovery pre-factor (1/Ma)

constexpr double LnV0U = -46.223;
constexpr double LnV0Th = -46.098;
constexpr double TaV0 = -787.58;
constexpr double EnU = 5.36;
constexpr double EnTh = 5.99;
constexpr double cinf = 3.27e-24;
constexpr double Eaper = 2.1;          // eV
constexpr double Eac = 0.1;            // eV
constexpr double K_BOLTZMANN_EV = 8.66042e-5;  // eV/K
// Activity (decays per Ma) of 1 ppm of U and of Th.
constexpr double ACT_U_PER_PPM = 10012131475126.281;
constexpr double ACT_TH_PER_PPM = 2449704047247.903;

bool usable_temperature(real T)
{
    return T > 0 && std::isfinite(T);
}

real clip(real r)
{
    return r < 0 ? 0 : r;
}

// exp(p0/p1 + p2/(p1 T)) along the history: the rate at which time spent at
// T adds to the Green equivalent time (its integral raised to p1 gives the
// annealed fraction).
real funct_anneal_Green(real t, void *)
{
    real drv;
    const real T = anneal_ftmp(t, &drv);
    if (!usable_temperature(T))
        temp_status = ANNEAL_ERR_TEMP;
    return static_cast<real>(std::exp(static_cast<double>(cc0 + cc2 / T)));
}

void set_green_ratios()
{
    cc0 = par_anneal_Green[0] / par_anneal_Green[1];
    cc2 = par_anneal_Green[2] / par_anneal_Green[1];
}

// Green reduced length from an equivalent-time integral S.
real green_length(real S)
{
    return clip(static_cast<real>(1 - std::pow(static_cast<double>(S),
                                               static_cast<double>(par_anneal_Green[1]))));
}

// Integral of funct_anneal_Green from t1 to t2 in pieces of 1 Ma.
real green_integral(real t1, real t2)
{
    real S = 0;
    real xa = t1;
    // Past 2^24 Ma a step of 1 no longer moves xa: the rest is one piece.
    while (xa + 1 <= t2 && xa + 1 != xa) {
        S += intg_gl(2, xa, xa + 1, 1, funct_anneal_Green, nullptr);
        xa = xa + 1;
    }
    S += intg_gl(2, xa, t2, 1, funct_anneal_Green, nullptr);
    return S;
}

// FC reduced length from the equivalent time teq at the start temperature.
real fc_length(real teq)
{
    return fc_length_of_g(FC_LAW, fc_g<real>(FC_LAW, std::log(static_cast<double>(teq)), logt0));
}

// d teq/dt: time spent at T(t) converted into the time at the start
// temperature T0 that anneals as much, so that (ln teq - C2)/(ln(1/T) - C3)
// stays constant along the path.
int funct_anneal_FC(int, real t, const real *q, real *qp)
{
    real drv;
    const real T = anneal_ftmp(t, &drv);
    if (!usable_temperature(T))
        return ANNEAL_ERR_TEMP;
    if (!anneal_fc_defined(T))
        return ANNEAL_ERR_FAN;
    const real rho = static_cast<real>((std::log(static_cast<double>(T)) - FC_MINUS_C3) / logt0);
    const real p = q[0] > 0 ? static_cast<real>(std::pow(static_cast<double>(q[0]),
                                                          static_cast<double>(1 - rho)))
                            : 1;
    qp[0] = static_cast<real>(std::exp(-FC_MINUS_C2 * (rho - 1)) * p / rho);
    // An equivalent time beyond single precision: far outside the law's range.
    return std::isfinite(qp[0]) ? 0 : ANNEAL_ERR_RANGE;
}

// Newest interval, Green modes: reduced length (or density) at tf of the
// tracks formed at t.
real intg_anneal_Green(real t, void *)
{
    const real r = green_length(intg_gl(2, t, tf, 1, funct_anneal_Green, nullptr));
    return mod_anneal == ANNEAL_GREEN_DENS ? anneal_rr2dens(r) : r;
}

// Newest interval, FC mode: reduced density at tf of the tracks formed at t.
real intg_anneal_FC(real t, void *)
{
    int status;
    const real r = clip(anneal_rc_FC(t, tf, anneal_ftmp, &status));
    if (status != ANNEAL_OK && fc_status == ANNEAL_OK)
        fc_status = status;
    return anneal_rr2dens(anneal_rc_mrlr(r));
}

// Production of damage at the rate VD with saturation (y0), and the same with
// thermal (RTh) and irradiation (Rirr) recovery (y1).
int fdr(int, real tt, const real *qq, real *qqp)
{
    real drv;
    const real T = anneal_ftmp(tt, &drv);
    if (!usable_temperature(T))
        return ANNEAL_ERR_TEMP;
    const real VD = static_cast<real>(activ * std::exp(LnV0 - TaV0 / T));
    const real RTh = static_cast<real>(Gper * std::exp(static_cast<double>(-Taper / T)));
    const real Rirr = static_cast<real>(0.5 * cirr * std::exp(static_cast<double>(-Tac / T)));
    qqp[0] = VD * (1 - qq[0]);
    qqp[1] = VD * (1 - qq[1]) - qq[1] * (RTh + Rirr);
    // A trial step far beyond the stability limit of the explicit method
    // overflows; the integrator cannot tell that from a converged step.
    return std::isfinite(qqp[0]) && std::isfinite(qqp[1]) ? 0 : ANNEAL_ERR_RANGE;
}

// Coefficients of the rate equations for a grain of effective uranium eU
// (ppm) and Th/U ratio ThU.
void set_damage_rates(real ThU, real eU)
{
    Taper = static_cast<real>(Eaper / K_BOLTZMANN_EV);
    Tac = static_cast<real>(Eac / K_BOLTZMANN_EV);
    Gper = 1.25e29f;
    const real u = static_cast<real>(1 + 0.24 * ThU);
    const real U = eU / u;
    const real AU = static_cast<real>(U * ACT_U_PER_PPM);
    const real ATh = static_cast<real>(ThU * U * ACT_TH_PER_PPM);
    activ = AU + ATh;
    LnV0 = static_cast<real>((AU * LnV0U + ATh * LnV0Th) / activ);
    cirr = static_cast<real>((AU * EnU + ATh * EnTh) * cinf * 1e6);
}

// One grid point of the Green modes: mean over the i intervals of the grid
// up to ti, the newest by 16-point quadrature, each older one at its
// midpoint. S is the equivalent-time integral from the midpoint reached so
// far up to ti, extended by one 4-point piece per interval.
real green_point(real tini, real ti, real tstp, int i)
{
    tf = ti;
    real ds = intg_gl(8, ti - tstp, ti, 1, intg_anneal_Green, nullptr) / tstp;
    real x = static_cast<real>(ti - tstp / 2);
    real S = intg_gl(2, x, ti, 1, funct_anneal_Green, nullptr);
    for (int k = i - 2; k >= 0; k--) {
        const real tau = static_cast<real>(tini + (k + 0.5) * tstp);
        S = S + intg_gl(2, tau, x, 1, funct_anneal_Green, nullptr);
        x = tau;
        real r = green_length(S);
        if (mod_anneal == ANNEAL_GREEN_DENS)
            r = anneal_rr2dens(r);
        ds = ds + r;
    }
    return ds / i;
}

// One grid point of the FC mode, same averaging as green_point. Every
// interval is annealed up to ti: the newest one through tf, and the older
// ones too, so that all the tracks averaged at a grid point are observed at
// the same time (as in the Green modes; stopping them half an interval
// earlier would under-anneal the older tracks).
int fc_point(real tini, real ti, real tstp, int i, real *value)
{
    tf = ti;
    fc_status = ANNEAL_OK;
    real ds = intg_gl(8, ti - tstp, ti, 1, intg_anneal_FC, nullptr) / tstp;
    if (fc_status != ANNEAL_OK)
        return fc_status;
    for (int k = i - 2; k >= 0; k--) {
        int status;
        const real r = anneal_rc_FC(static_cast<real>(tini + (k + 0.5) * tstp), ti,
                                    anneal_ftmp, &status);
        if (status != ANNEAL_OK)
            return status;
        ds = ds + anneal_rr2dens(anneal_rc_mrlr(r));
    }
    *value = ds / i;
    return ANNEAL_OK;
}

// One grid interval of the rate equations, continuing from the state yy.
int damage_point(real ti, real tstp, real yy[2], real *value)
{
    const int rc = intg_rk4_auto(fdr, 2, ti - tstp, ti, tstp, yy, 1e-4f, -1e-4f, nullptr);
    if (rc != 0)
        return rc;
    if (!std::isfinite(yy[0]) || !std::isfinite(yy[1]))
        return ANNEAL_ERR_RANGE;
    // With no damage produced yet nothing has been recovered either: the
    // ratio tends to 1 as the produced damage tends to 0.
    *value = yy[0] == 0 ? 1 : yy[1] / yy[0];
    return ANNEAL_OK;
}

}  // namespace

const char *anneal_strerror(int code)
{
    switch (code) {
    case ANNEAL_OK:
        return "pas d'erreur";
    case ANNEAL_ERR_ALLOC:
        return "Echec allocation memoire pour l'integration Runge-Kutta";
    case ANNEAL_ERR_TEMP:
        return "Temperature nulle ou negative en kelvin (ou non finie) pendant l'integration";
    case ANNEAL_ERR_RANGE:
        return "Integration Runge-Kutta abandonnee : historique hors du domaine de ce modele "
               "(trop chaud ou trop froid)";
    case ANNEAL_ERR_EU:
        return "Le modele 3 demande une concentration eU positive";
    case ANNEAL_ERR_FAN:
        return "Historique trop chaud pour la loi FC (2470.8 C ou plus, ou elle n'est pas definie)";
    default:
        return "Echec de l'integration Runge-Kutta (pas d'integration devenu trop petit)";
    }
}

void anneal_param_Green(const real c[3])
{
    for (int k = 0; k < 3; k++)
        par_anneal_Green[k] = c[k];
}

void anneal_rmr0(real rmr0)
{
    rmr0_FC = rmr0;
}

real anneal_iso_lin(real T, real t)
{
    if (t <= 0)
        return 1;
    const real x = static_cast<real>(par_anneal_Green[0]
                                     + par_anneal_Green[1] * std::log(static_cast<double>(t))
                                     + par_anneal_Green[2] / T);
    return clip(static_cast<real>(1 - std::exp(static_cast<double>(x))));
}

real anneal_rc_lin(real t1, real t2, anneal_tfn ftmp, int *status)
{
    if (status)
        *status = ANNEAL_OK;
    if (t2 <= t1)
        return 1;
    anneal_ftmp = ftmp;
    set_green_ratios();
    temp_status = ANNEAL_OK;
    const real r = green_length(green_integral(t1, t2));
    if (status)
        *status = temp_status;
    return r;
}

bool anneal_fc_defined(real T)
{
    return std::log(static_cast<double>(T)) - FC_MINUS_C3 < 0;
}

real anneal_iso_FC(real T, real t)
{
    if (t <= 0)
        return 1;
    const real g = fc_g<real>(FC_LAW, std::log(static_cast<double>(t)),
                              std::log(static_cast<double>(T)) + FC_LAW.C3);
    return fc_length_of_g(FC_LAW, g);
}

real anneal_rc_FC(real t1, real t2, anneal_tfn ftmp, int *status)
{
    if (status)
        *status = ANNEAL_OK;
    // No time elapsed: nothing annealed (the equivalent time would be 0,
    // whose logarithm is not finite).
    if (t2 <= t1)
        return 1;
    anneal_ftmp = ftmp;
    real drv;
    const real T0 = ftmp(t1, &drv);
    if (!usable_temperature(T0) || !anneal_fc_defined(T0)) {
        if (status)
            *status = usable_temperature(T0) ? ANNEAL_ERR_FAN : ANNEAL_ERR_TEMP;
        return 1;
    }
    logt0 = static_cast<real>(std::log(static_cast<double>(T0)) - FC_MINUS_C3);
    real teq = 0;
    int rc = intg_rk4_auto(funct_anneal_FC, 1, t1, t2, stp_FC, &teq, 1e-5f, -1e-5f, nullptr);
    if (rc == 0 && !std::isfinite(teq))
        rc = ANNEAL_ERR_RANGE;
    if (status)
        *status = rc;
    return fc_length(teq);
}

real anneal_rc_mrlr(real rcmr)
{
    // kappa = 1.04 - rmr0, the exponent of the 2007 law.
    return fc_mr_to_lr(rcmr, rmr0_FC, 1.04 - rmr0_FC);
}

real anneal_rr2dens(real rr)
{
    return fc_length_to_density(rr);
}

void anneal_fpr_FC(int, real t, real dt, const real *q, const real *qp)
{
    std::printf("Runge Kutta : t=%12.5e   dt=%12.5e   g=%7.4f   dg/dt=%10.4f\n", t, dt, q[0], qp[0]);
}

int anneal_span(real tini, real tend, real *anneal_tm, real *anneal_fr, int anneal_n, int mode,
                real ThU, real eU, anneal_tfn ftmp)
{
    mod_anneal = mode;
    anneal_ftmp = ftmp;
    set_green_ratios();
    if (anneal_n < 1)
        return ANNEAL_OK;
    anneal_tm[0] = tini;
    anneal_fr[0] = 1;
    if (anneal_n < 2)
        return ANNEAL_OK;
    if (mode == ANNEAL_VD && !(eU > 0))
        return ANNEAL_ERR_EU;
    const real tstp = (tend - tini) / (anneal_n - 1);
    if (tstp == 0) {
        // A history without duration: no time to anneal anything.
        for (int i = 1; i < anneal_n; i++) {
            anneal_tm[i] = tini;
            anneal_fr[i] = 1;
        }
        return ANNEAL_OK;
    }
    real yy[2] = {0, 0};
    if (mode == ANNEAL_VD)
        set_damage_rates(ThU, eU);

    for (int i = 1; i < anneal_n; i++) {
        const real ti = tini + i * tstp;
        anneal_tm[i] = ti;
        real value = 0;
        int rc = ANNEAL_OK;
        switch (mod_anneal) {
        case ANNEAL_NONE:
            value = 1;
            break;
        case ANNEAL_GREEN:
        case ANNEAL_GREEN_DENS:
            temp_status = ANNEAL_OK;
            value = green_point(tini, ti, tstp, i);
            rc = temp_status;
            break;
        case ANNEAL_VD:
            rc = damage_point(ti, tstp, yy, &value);
            break;
        case ANNEAL_FC:
            rc = fc_point(tini, ti, tstp, i, &value);
            break;
        default:
            value = 0;
            break;
        }
        if (rc != ANNEAL_OK)
            return rc;
        anneal_fr[i] = value;
    }
    return ANNEAL_OK;
}
