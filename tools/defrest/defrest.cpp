/*
 * Parses and checks the defrest command line. defrest_options walks argv once and stores each
 * option's value in DefrestSettings. defrest_check then fixes the grid size and refuses an invalid
 * model, a missing concentration for ANNEAL_VD, or an rmr0 out of range. Both return DEFREST_RUN
 * when the run goes on, or else an exit status after printing the help or the error.
 * defrest_source derives the eU and the Th/U ratio given to the damage model.
 */
#include "defrest.h"

#include <cstdio>
#include <cstring>

#include "anneal/anneal.h"
#include "tools/common/anneal_hist.h"
#include "tools/common/cli.h"

namespace {

const char *const help_lines[] = {
    "defrest [-h] [-f histfile] [-n steps] [-U U -T/-Th Th -eU eU]",
    "                  [-r0 rmr0] [-m model]",
    "Donne la fraction restante des defauts au cours du temps",
    " Options:",
    "   -h : donne le help et s'arrete",
    "   -f : nom du fichier historique de temperature (defaut: hist.hst)",
    "   -n : nsteps est le nombre de pas en temps (100 par defaut)",
    "   -U : U est la concentration en ppm d'uranium (pour model=3)",
    "   -T/-Th : Th est la concentration en ppm de thorium (pour model=3)",
    "   -eU: eU est la concentration en ppm de U+0.24*Th (pour model=3)",
    "   -r0: rmr0 de Ketcham (pour model=4) (defaut=0.83)",
    "   -m : model est le modele de cicatrisation des defauts :",
    "        0->pas de cicatrisation",
    "        1->Green longueurs de traces",
    "        2->Green+densite de traces (le defaut)",
    "        3->Vorlan et Destrel",
    "        4->Ketcham 2007",
};

// Prints the error and returns 1, so a caller can print and return the exit status in one
// statement.
int bad_value(const char *opt, const char *text)
{
    std::printf("Valeur invalide pour l'option %s : %s\n", opt, text);
    return 1;
}

// Adds a concentration value to *sum; false (after the message) when it is
// not a number or is negative.
bool add_concentration(const char *opt, const char *text, real *sum)
{
    real v;
    if (!parse_real(text, &v)) {
        bad_value(opt, text);
        return false;
    }
    // A negative value is refused before it is added, so repeated options can only raise the sum;
    // a value of 0 is accepted.
    if (v < 0) {
        std::printf("Concentration negative pour l'option %s : %s\n", opt, text);
        return false;
    }
    *sum += v;
    return true;
}

// Help text first, then the reason, with exit status 1.
int help_and(const char *message)
{
    defrest_help();
    std::printf("%s\n", message);
    return 1;
}

}  // namespace

void defrest_help()
{
    std::printf("\n");
    cli_print_lines(stdout, help_lines);
}

int defrest_options(int argc, char **argv, DefrestSettings &s)
{
    for (int i = 1; i < argc; i++) {
        const char *opt = argv[i];
        if (std::strcmp(opt, "-h") == 0) {
            defrest_help();
            return 0;
        }
        // An unknown option is caught before its value is looked for, so it ends the parse even
        // when it is the last argument.
        const bool known = std::strcmp(opt, "-f") == 0 || std::strcmp(opt, "-n") == 0
                           || std::strcmp(opt, "-m") == 0 || std::strcmp(opt, "-r0") == 0
                           || std::strcmp(opt, "-U") == 0 || std::strcmp(opt, "-T") == 0
                           || std::strcmp(opt, "-Th") == 0 || std::strcmp(opt, "-eU") == 0;
        if (!known) {
            std::printf("Erreur de syntaxe\n");
            defrest_help();
            return 1;
        }
        if (i + 1 >= argc)
            break;              // an option without its value is ignored
        const char *val = argv[++i];
        if (std::strcmp(opt, "-f") == 0) {
            s.hist_file = val;
        } else if (std::strcmp(opt, "-n") == 0) {
            if (!parse_int(val, &s.nsteps))
                return bad_value(opt, val);
        } else if (std::strcmp(opt, "-m") == 0) {
            if (!parse_int(val, &s.mode))
                return bad_value(opt, val);
        } else if (std::strcmp(opt, "-r0") == 0) {
            if (!parse_real(val, &s.rmr0))
                return bad_value(opt, val);
        } else if (std::strcmp(opt, "-U") == 0) {
            if (!add_concentration(opt, val, &s.U))
                return 1;
        } else if (std::strcmp(opt, "-eU") == 0) {
            if (!add_concentration(opt, val, &s.eU))
                return 1;
        } else if (!add_concentration(opt, val, &s.Th)) {   // -T or -Th
            return 1;
        }
    }
    // A loop that ends without error returns DEFREST_RUN even with no options, so every default in
    // DefrestSettings stands.
    return DEFREST_RUN;
}

int defrest_check(DefrestSettings &s)
{
    // A grid of zero or fewer points, including -n 0, becomes 100; the upper bound
    // DEFREST_MAX_POINTS is checked later in main.
    if (s.nsteps <= 0)
        s.nsteps = 100;
    if (s.mode < ANNEAL_NONE || s.mode > ANNEAL_FC)
        return help_and("Modele invalide");
    // Written as !(eU > 0), so a NaN sum is refused as well as a sum of 0, which is what no
    // concentration option gives.
    if (s.mode == ANNEAL_VD && !(defrest_source(s).eU > 0))
        return help_and("Donner une concentration en U, Th ou eU");
    // Refused whatever the model: such a value is a mistake even where it
    // is not used.
    if (!rmr0_in_range(s.rmr0))
        return help_and(RMR0_OUT_OF_RANGE);
    return DEFREST_RUN;
}

DamageSource defrest_source(const DefrestSettings &s)
{
    DamageSource src;
    // Computed in double, then narrowed. Example: -U 10 -Th 20 -eU 1 gives 10 + 0.24*20 + 1 =
    // 15.8.
    src.eU = static_cast<real>(s.U + 0.24 * s.Th + s.eU);
    // Th/U is 0 without thorium, even when U is also 0, and 1e30 when thorium is given without
    // uranium. Example: U 10 and Th 20 give 2.
    if (s.Th <= 0)
        src.ThU = 0;
    else if (s.U <= 0)
        src.ThU = 1e30f;
    else
        src.ThU = s.Th / s.U;
    return src;
}
