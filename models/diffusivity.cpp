/*
 * Evaluates He diffusivities in um^2/Myr from kelvin temperatures. RDAAM and ZRDAAM are split into
 * a per-temperature step (rdaam_step, zrdaam_step), computed once and reused, and a per-grain call
 * that takes the damage measure (rho_v or dose).
 */
#include "diffusivity.h"

#include <cmath>

#include "models/constants.h"

namespace models {

double arrhenius_D(const ArrheniusParams &p, double T_K)
{
    return p.D0_cm2_s * kCm2PerSToUm2PerMyr * std::exp(-p.Ea_kJ_mol / (kGasConstant * T_K));
}

double rdaam_rho_v(const RdaamParams &p, double dose)
{
    // lambda_f / lambda_D: fission tracks per 238U decay.
    const double fission_per_decay = kLambdaFission / kLambda[U238];
    const double per_alpha = p.density_g_cm3 * fission_per_decay * p.eta_q * p.L_cm;
    // With dose_per_u238 the alpha dose is divided by 8, so it counts 238U-equivalent decays
    // rather than single alphas.
    return (p.dose_per_u238 ? dose / 8 : dose) * per_alpha;
}

RdaamStep rdaam_step(const RdaamParams &p, double T_K)
{
    const double RT = kGasConstant * T_K;
    return RdaamStep{p.D0_cm2_s * kCm2PerSToUm2PerMyr * std::exp(-p.EL_kJ_mol / RT),
                     std::exp(p.Etrap_kJ_mol / RT)};
}

double rdaam_D(const RdaamParams &p, const RdaamStep &s, double rho_v)
{
    const double traps = (p.psi_cm2 * rho_v + p.omega_cm6 * rho_v * rho_v * rho_v) * s.trap;
    return s.D_free / (traps + 1);
}

ZrdaamStep zrdaam_step(const ZrdaamParams &p, double T_K)
{
    const double RT = kGasConstant * T_K;
    return ZrdaamStep{p.D0z_cm2_s * kCm2PerSToUm2PerMyr * std::exp(-p.Eaz_kJ_mol / RT),
                      p.D0N17_cm2_s * kCm2PerSToUm2PerMyr * std::exp(-p.EaN17_kJ_mol / RT)};
}

double zrdaam_D(const ZrdaamParams &p, const ZrdaamStep &s, double dose)
{
    double tau = 1;
    // Below tau_cap_dose tau stays 1, so l_int never exceeds l_int0.
    if (dose > p.tau_cap_dose) {
        const double fa_int = -std::expm1(-p.B_alpha_g * dose);
        const double l_int = 4.2 / (fa_int * p.SV_per_nm) - 2.5;
        tau = (p.lint0_nm / l_int) * (p.lint0_nm / l_int);
    }
    const double fa = -std::expm1(-p.B_alpha_g * p.phi * dose);
    const double crystal = 1 - fa;
    // The crystalline and amorphous paths act in series, so their resistances add and D is the
    // inverse of the sum.
    return 1 / (crystal * crystal * crystal * tau / s.Dz + fa * fa * fa / s.DN17);
}

}  // namespace models
