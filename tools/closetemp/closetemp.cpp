#include "closetemp.h"

#include <cmath>
#include <cstring>

#include "tools/common/cli.h"

namespace {

// Value options: each names the field it fills.
struct ValueOption {
    const char *name;
    real ct_settings::*field;
};

const ValueOption value_options[] = {
    {"-D", &ct_settings::D0},     {"-D0", &ct_settings::D0}, {"-E", &ct_settings::Ea},
    {"-Ea", &ct_settings::Ea},    {"-R", &ct_settings::radius}, {"-r", &ct_settings::radius},
    {"-p", &ct_settings::rate},   {"-s", &ct_settings::rate}, {"-k", &ct_settings::fd},
    {"-DE", &ct_settings::DE},
};

const char *const help_lines[] = {
    "\nCalcul de temperature de fermeture pour sphere ou plaque",
    "       sans ou avec piegeage",
    "  closetemp [-sph/-sheet] -D/-D0 D0  -E Ea   -R R  -p/-s p [-k fd] [-DE DE]",
    "  Le coefficient de diffusion varie comme : D0*exp(-Ea/R/T)/(1+fd*(exp(DE/R/T)-1))",
    "Operandes :",
    "  -h : imprime l'aide en ligne et s'arrete",
    "  -sph : calcul pour une sphere (le defaut)",
    "  -sheet : calcul pour une plaque infinie",
    "  -D, -D0 : D0 coefficient de diffusion a temperature infinie (m^2/s)",
    "  -E : Ea est l'energie d'activation (J/mole)",
    "  -R, -r : R est le rayon de la sphere (m) ou la 1/2 epaisseur pour une plaque",
    "  -p, -s : p est la pente de temperature (degre/Ma)",
    "  -k  : fd fraction de pieges, comprise entre 0 et 1 (0 par defaut)",
    "  -DE : DE surcroit d'energie d'activation (J/mole) apporte par le piegeage",
    " Le resultat est exprime en degre Celsius",
};

}  // namespace

ct_parse_result ct_parse_options(int argc, char **argv, ct_settings *set, std::string *bad)
{
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "-h") == 0)
            return CT_HELP;
        // Shape switches: the first four characters are enough.
        if (std::strncmp(arg, "-sphere", 4) == 0) {
            set->lnA = LNA_SPHERE;
            continue;
        }
        if (std::strncmp(arg, "-sheet", 4) == 0) {
            set->lnA = LNA_SHEET;
            continue;
        }
        const ValueOption *opt = nullptr;
        for (const ValueOption &o : value_options)
            if (std::strcmp(arg, o.name) == 0)
                opt = &o;
        if (opt == nullptr) {
            *bad = arg;
            return CT_SYNTAX;
        }
        if (i + 1 >= argc)
            break;  // a value option without its value is ignored
        if (!parse_real(argv[++i], &(set->*opt->field))) {
            *bad = std::string(arg) + " " + argv[i];
            return CT_BAD_VALUE;
        }
    }
    return CT_RUN;
}

bool ct_operands_present(const ct_settings &set)
{
    return set.D0 > 0 && set.Ea > 0 && set.radius > 0 && set.rate != 0;
}

bool ct_trap_fraction_valid(const ct_settings &set)
{
    return set.fd >= 0 && set.fd <= 1;
}

void ct_print_help(FILE *out)
{
    cli_print_lines(out, help_lines);
}

// Solves Ea/(R Tc) = ln(A tau D0/a^2), tau = R Tc^2/(Ea |dT/dt|), by fixed-point
// iteration on Tc. Trapping is folded into an apparent activation energy and
// an apparent ln D0, both read from the local slope of ln D against 1/T.
bool Tc_p(real D0, real E, real fd, real DE, real a, real pt, real fc, real *tc)
{
    const real Ea = E / R_GAS;   // K
    const real DEk = DE / R_GAS; // K
    // D0/a^2 in 1/Ma.
    const real L = std::log(D0 * SEC_PER_MA / a / a) + fc;
    pt = std::fabs(pt);

    real Tc = 373.15f;
    for (int iter = 0; iter < TC_MAX_ITER; iter++) {
        const real x = DEk / Tc;
        real Ec = 0;  // apparent increase of the activation energy, K
        real c = 0;   // correction of ln D0
        if (x > -20 && fd > 0) {
            if (x < 20) {
                const real m = std::exp(x);
                const real o = fd * (m - 1) + 1;
                Ec = m * fd * DEk / o;
                c = Ec / Tc - std::log(o);
            } else {
                // Saturated traps: D = (D0/fd) exp(-(Ea+DE)/RT).
                Ec = DEk;
                c = -std::log(fd);
            }
        }
        const real Es = Ea + Ec;
        real Tn = Es / (c + L + std::log(Tc * Tc / (Es * pt)));
        const bool halved = !(Tn > 0);
        if (halved)
            Tn = Tc / 2;
        if (std::fabs(Tn - Tc) <= 0.01) {
            // Settling by repeated halving towards 0 K is no solution.
            if (halved)
                return false;
            *tc = static_cast<real>(Tn - T_KELVIN);
            return true;
        }
        Tc = Tn;
    }
    return false;
}
