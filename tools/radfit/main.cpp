// radfit: radius of the sphere whose alpha-ejection factor FT is given
// directly or as the ratio of a raw age to its ejection-corrected age.
#include <cmath>
#include <cstdio>
#include <string>

#include "radfit.h"
#include "tools/common/cli.h"

namespace {

// Printed when what the tool wrote did not reach standard output.
const char *const STDOUT_FAILED = "Erreur d'ecriture sur la sortie standard";

int usage(int status)
{
    rf_print_help(stdout);
    return finish_with_stdout_check(status, STDOUT_FAILED);
}

int refuse(const char *message)
{
    std::puts(message);
    return finish_with_stdout_check(1, STDOUT_FAILED);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage(1);
    rf_settings set;
    std::string bad;
    switch (rf_parse_options(argc, argv, &set, &bad)) {
    case RF_HELP:
        return usage(0);
    case RF_SYNTAX:
        return usage(1);
    case RF_BAD_VALUE:
        std::printf("Valeur incorrecte : %s\n", bad.c_str());
        return finish_with_stdout_check(1, STDOUT_FAILED);
    case RF_RUN:
        break;
    }

    real ft = 0;
    switch (rf_ejection_factor(set, &ft)) {
    case RF_FT_MISSING:
        return usage(1);
    case RF_ONE_AGE:
        return refuse("Il faut donner les deux ages, brut et corrige (ou bien le FT)");
    case RF_AGE_NEGATIVE:
        return refuse("Les ages doivent etre positifs");
    case RF_FT_OUT:
        return refuse("Le FT doit etre strictement compris entre 0 et 1");
    case RF_FT_OK:
        break;
    }
    if (set.range == 0)
        return usage(1);
    if (set.range < 0)
        return refuse("Le range doit etre positif");

    real radius;
    if (!radius_from_ft(ft, set.range, &radius))
        return refuse("Le calcul du rayon ne converge pas");
    // range/x beyond the largest float: a range of 1e38 or so, not a grain.
    if (!std::isfinite(radius))
        return refuse("Le rayon depasse les reels representables (range trop grand)");
    std::printf("R=%8.3f\n", radius);
    return finish_with_stdout_check(0, STDOUT_FAILED);
}
