// closetemp: closure temperature (degrees Celsius) of a sphere or an infinite
// sheet cooling at a constant rate, with or without trapping.
#include <cstdio>
#include <string>

#include "closetemp.h"
#include "tools/common/cli.h"

namespace {

// Printed when what the tool wrote did not reach standard output.
const char *const STDOUT_FAILED = "Erreur d'ecriture sur la sortie standard";

int usage_error(const char *message)
{
    std::puts(message);
    ct_print_help(stdout);
    return finish_with_stdout_check(1, STDOUT_FAILED);
}

}  // namespace

int main(int argc, char **argv)
{
    ct_settings set;
    std::string bad;
    switch (ct_parse_options(argc, argv, &set, &bad)) {
    case CT_HELP:
        ct_print_help(stdout);
        return finish_with_stdout_check(0, STDOUT_FAILED);
    case CT_SYNTAX:
        return usage_error("Erreur de syntaxe");
    case CT_BAD_VALUE:
        std::printf("Valeur incorrecte : %s\n", bad.c_str());
        return finish_with_stdout_check(1, STDOUT_FAILED);
    case CT_RUN:
        break;
    }
    if (!ct_operands_present(set))
        return usage_error("Operande manquant");
    if (!ct_trap_fraction_valid(set)) {
        std::puts("La fraction de pieges doit etre comprise entre 0 et 1");
        return finish_with_stdout_check(1, STDOUT_FAILED);
    }

    real tc;
    if (!Tc_p(set.D0, set.Ea, set.fd, set.DE, set.radius, set.rate, set.lnA, &tc)) {
        std::puts("Le calcul de la temperature de fermeture ne converge pas");
        return finish_with_stdout_check(1, STDOUT_FAILED);
    }
    std::printf("%5.1f\n", tc);
    return finish_with_stdout_check(0, STDOUT_FAILED);
}
