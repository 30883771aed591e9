/*
 * Reads radfit's arguments in option/value pairs into rf_settings through a table of member
 * pointers. It then takes the ejection factor FT either as given or as the raw age over the
 * corrected age. Finally it inverts FT = 1 - 0.75x + 0.0625x³ by Newton iteration for x = range/R,
 * which gives the radius.
 */
#include "radfit.h"

#include <cmath>
#include <cstring>

#include "tools/common/cli.h"

namespace {

struct ValueOption {
    const char *name;
    real rf_settings::*field;
};

// Each alias points to the same field, so "-a" and "-age" overwrite each other.
const ValueOption value_options[] = {
    {"-a", &rf_settings::age},       {"-age", &rf_settings::age},
    {"-ac", &rf_settings::age_corr}, {"-agec", &rf_settings::age_corr},
    {"-FT", &rf_settings::ft},       {"-r", &rf_settings::range},
    {"-range", &rf_settings::range},
};

const char *const help_lines[] = {
    "\nradfit [-h] {{-a/-age} age {-ac/-agec} agec / -FT FT} -r/-range r",
    "Calcule le rayon de sphere pour un FT donne",
    "Options",
    "  -h : imprime l'aide et s'arrete",
    "  -a : donne l'age brut (pour calcul de FT avec l'age corrige)",
    "  -ac: donne l'age corrige (pour calcul de FT avec l'age brut)",
    "  -FT: donne le FT directement",
    "  -r: donne le range",
};

}  // namespace

rf_parse_result rf_parse_options(int argc, char **argv, rf_settings *set, std::string *bad)
{
    // Stepping by two means a value is never read as an option, even when it looks like one.
    for (int i = 1; i < argc; i += 2) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "-h") == 0)
            return RF_HELP;
        const ValueOption *opt = nullptr;
        for (const ValueOption &o : value_options)
            if (std::strcmp(arg, o.name) == 0)
                opt = &o;
        if (opt == nullptr)
            return RF_SYNTAX;
        if (i + 1 >= argc)
            break;  // an option without its value is ignored
        // The value is written straight into the member that the table entry names.
        if (!parse_real(argv[i + 1], &(set->*opt->field))) {
            *bad = std::string(arg) + " " + argv[i + 1];
            return RF_BAD_VALUE;
        }
    }
    return RF_RUN;
}

void rf_print_help(FILE *out)
{
    cli_print_lines(out, help_lines);
}

rf_ft_status rf_ejection_factor(const rf_settings &set, real *ft)
{
    real f = set.ft;
    // FT is treated as not given when it equals 0, so -FT 0 falls back to the ages.
    if (f == 0) {
        if (set.age == 0 && set.age_corr == 0)
            return RF_FT_MISSING;
        if (set.age == 0 || set.age_corr == 0)
            return RF_ONE_AGE;
        if (set.age < 0 || set.age_corr < 0)
            return RF_AGE_NEGATIVE;
        // For example, a raw age of 80 and a corrected age of 100 give f = 0.8.
        f = set.age / set.age_corr;
    }
    // Outside (0, 1) no sphere has this FT (FT = 1 only for an infinite one).
    if (!(f > 0 && f < 1))
        return RF_FT_OUT;
    *ft = f;
    return RF_FT_OK;
}

bool radius_from_ft(real ft, real range, real *radius)
{
    // Dropping the cubic term gives the starting point; for ft = 0.8 this is x = 0.2667.
    real x = (1 - ft) / 0.75;
    for (int iter = 0; iter < RF_MAX_ITER; iter++) {
        const real g = 1 - ft - 0.75 * x + 0.0625 * x * x * x;  // FT(x) - ft
        // The derivative is 0 at x = 2, where FT reaches its minimum of 0. For ft = 0.8 the first
        // step gives g = 0.00119, g' = -0.7367 and x = 0.2683.
        const real gp = 0.1875 * x * x - 0.75;
        const real dx = -g / gp;
        x = x + dx;
        // Requiring x <= 2 keeps the root on the branch where FT falls as x grows.
        if (!std::isfinite(x) || !(x > 0 && x <= 2))
            return false;
        if (std::fabs(dx) <= 0.0001) {
            *radius = range / x;
            return true;
        }
    }
    return false;
}
