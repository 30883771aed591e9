// He diffusivities: a plain Arrhenius law, RDAAM (apatite, Flowers et al.
// 2009) and ZRDAAM (zircon, Guenthner et al. 2013). Every function returns D
// in um^2/Myr; temperatures are in kelvin.
#pragma once

namespace models {

struct ArrheniusParams {
    double D0_cm2_s = 0;
    double Ea_kJ_mol = 0;
};

double arrhenius_D(const ArrheniusParams &p, double T_K);

// RDAAM: D = D0 exp(-E_L/RT) / [(psi rho_v + omega rho_v^3) exp(E_trap/RT) + 1],
// with rho_v the effective fission-track density of the annealed damage.
struct RdaamParams {
    double D0_cm2_s = 0.6071;
    double EL_kJ_mol = 122.3;
    double Etrap_kJ_mol = 34.0;
    double psi_cm2 = 1e-13;
    double omega_cm6 = 1e-22;
    // Damage to rho_v: etching efficiency, etchable half-length of a track
    // (cm), density of apatite (g/cm3).
    double eta_q = 0.91;
    double L_cm = 8.15e-4;
    double density_g_cm3 = 3.19;
    // Damage anneals like tracks in an apatite of this rmr0, with the
    // exponent kappa = 1.04 - rmr0.
    double rmr0 = 0.83;
    // The alpha dose counted as 238U-equivalent decays (alphas / 8), the
    // authors' definition; false counts every alpha.
    bool dose_per_u238 = true;
};
inline constexpr RdaamParams kFlowers2009{};

// rho_v (tracks/cm^2) from an annealed alpha dose (alphas/g).
double rdaam_rho_v(const RdaamParams &p, double dose);

// The temperature factors of RDAAM at one temperature, shared by every grain
// of a step: D0 exp(-E_L/RT) in um^2/Myr and exp(E_trap/RT).
struct RdaamStep {
    double D_free, trap;
};
RdaamStep rdaam_step(const RdaamParams &p, double T_K);
double rdaam_D(const RdaamParams &p, const RdaamStep &s, double rho_v);
inline double rdaam_D(const RdaamParams &p, double T_K, double rho_v)
{
    return rdaam_D(p, rdaam_step(p, T_K), rho_v);
}

// ZRDAAM: a crystalline path made tortuous by amorphous domains and an
// amorphous path through them, in series:
//     D = 1 / [(1 - fa)^3 tau / Dz + fa^3 / DN17],
// fa = 1 - exp(-B_alpha phi dose), tau = (l_int0 / l_int)^2,
// l_int = 4.2 / (fa_int SV) - 2.5 nm, fa_int = 1 - exp(-B_alpha dose), dose
// the annealed total alpha dose (alphas/g).
struct ZrdaamParams {
    double D0z_cm2_s = 193188;
    double Eaz_kJ_mol = 165.0;
    double D0N17_cm2_s = 6.367e-3;
    double EaN17_kJ_mol = 71.0;
    double lint0_nm = 45920;
    double SV_per_nm = 1.669;
    double B_alpha_g = 5.48e-19;
    double phi = 3;
    // Below this dose (alphas/g) tau is held at 1: l_int would exceed the
    // crystalline l_int0 and tau fall to 0 (an infinitely fast crystal).
    double tau_cap_dose = 1e14;
    // Zircon damage density from the reduced length r of the zircon law:
    // (r - rmin)/(1 - rmin), 0 below rmin.
    double rmin = 0.2;
};
inline constexpr ZrdaamParams kGuenthner2013Zircon{};

struct ZrdaamStep {
    double Dz, DN17;
};
ZrdaamStep zrdaam_step(const ZrdaamParams &p, double T_K);
double zrdaam_D(const ZrdaamParams &p, const ZrdaamStep &s, double dose);
inline double zrdaam_D(const ZrdaamParams &p, double T_K, double dose)
{
    return zrdaam_D(p, zrdaam_step(p, T_K), dose);
}

}  // namespace models
