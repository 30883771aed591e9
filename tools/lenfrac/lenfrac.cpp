/*
 * Reads lenfrac's command line into LenfracSettings, checks the settings, and computes a track
 * reduction factor in one of two ways: isothermally for a temperature and duration, or along a
 * temperature function from s.t1 to a given time. Both computations pick the annealing law the
 * same way (Green linear for model 1, fan-curvilinear for models 3 and 4) and pass the result
 * through the same conversion. The intended order is lenfrac_options, then lenfrac_check, then the
 * factor functions.
 */
#include "lenfrac.h"

#include <cstdio>
#include <cstring>

#include "anneal/anneal.h"
#include "tools/common/anneal_hist.h"
#include "tools/common/cli.h"

namespace {

const char *const help_lines[] = {
    "lenfrac [-h] [-f histfile] [-r0 rmr0] [-m model] [-d] ...",
    "               ... [-t1 t1] [-t2 t2] [-n n]",
    "Donne le facteur de reduction de trace entre les temps t1 et t2",
    " Options:",
    "   -h : donne le help et s'arrete",
    "   -f : nom du fichier historique de temperature (defaut: hist.hst)",
    "   -r0: rmr0 de Ketcham (pour model=4) (defaut=0.83)",
    "   -m : model est le modele de cicatrisation des defauts (defaut=1) :",
    "        1->Green longueurs de traces",
    "        3->rcB2 FC Ketcham 2007",
    "        4->rclr FC Ketcham 2007 (utlise rmr0)",
    "   -d : donne le facteur de reduction de densite de traces,",
    "        au lieu du facteur de reduction de longueur",
    "   -t1: t1 is the time (Ma) where annealing starts (default=0)",
    "   -t2: t2 is the time (Ma) where the annealing is computed (default=0)",
    "   -n : n est le nombre d'intervalles de temps entre t1 et t2 (defaut=1)",
};

int bad_value(const char *opt, const char *text)
{
    std::printf("Valeur invalide pour l'option %s : %s\n", opt, text);
    return 1;
}

// Prints the help first and the message after it, and returns 1.
int help_and(const char *message)
{
    lenfrac_help();
    std::printf("%s\n", message);
    return 1;
}

// The conversions shared by the isothermal and the history factors: rclr
// for model 4, then density with -d.
real convert(const LenfracSettings &s, real r)
{
    // The rclr conversion comes first, so with -d the density is taken from the converted length.
    if (s.mode == LENFRAC_RCLR)
        r = anneal_rc_mrlr(r);
    if (s.dens)
        r = anneal_rr2dens(r);
    return r;
}

}  // namespace

void lenfrac_help()
{
    std::printf("\n");
    cli_print_lines(stdout, help_lines);
}

int lenfrac_options(int argc, char **argv, LenfracSettings &s)
{
    // Options are applied in the order given, so a repeated option keeps its last value.
    for (int i = 1; i < argc; i++) {
        const char *opt = argv[i];
        // -h stops at once with status 0 and ignores any later arguments.
        if (std::strcmp(opt, "-h") == 0) {
            lenfrac_help();
            return 0;
        }
        // -d is the only option without a value.
        if (std::strcmp(opt, "-d") == 0) {
            s.dens = true;
            continue;
        }
        const bool known = std::strcmp(opt, "-f") == 0 || std::strcmp(opt, "-r0") == 0
                           || std::strcmp(opt, "-m") == 0 || std::strcmp(opt, "-t1") == 0
                           || std::strcmp(opt, "-t2") == 0 || std::strcmp(opt, "-n") == 0;
        if (!known) {
            std::printf("Erreur de syntaxe\n");
            lenfrac_help();
            return 1;
        }
        // Leaving the loop here still returns LENFRAC_RUN, so the last option keeps its default.
        if (i + 1 >= argc)
            break;              // an option without its value is ignored
        const char *val = argv[++i];
        bool ok = true;
        if (std::strcmp(opt, "-f") == 0)
            s.hist_file = val;
        else if (std::strcmp(opt, "-r0") == 0)
            ok = parse_real(val, &s.rmr0);
        else if (std::strcmp(opt, "-m") == 0)
            ok = parse_int(val, &s.mode);
        else if (std::strcmp(opt, "-t1") == 0)
            ok = parse_real(val, &s.t1);
        else if (std::strcmp(opt, "-t2") == 0)
            ok = parse_real(val, &s.t2);
        else
            ok = parse_int(val, &s.ninter);
        if (!ok)
            return bad_value(opt, val);
    }
    // LENFRAC_RUN is -1, so it cannot be mistaken for the exit statuses 0 and 1.
    return LENFRAC_RUN;
}

int lenfrac_check(const LenfracSettings &s)
{
    // Model 2 and any other number are refused.
    if (s.mode != LENFRAC_GREEN && s.mode != LENFRAC_RCB2 && s.mode != LENFRAC_RCLR)
        return help_and("Modele invalide");
    // t1 < t2 keeps the time span positive, and ninter >= 1 keeps the interval count usable as a
    // divisor.
    if (s.t1 >= s.t2 || s.ninter < 1)
        return help_and("Definir correctement t1 et t2");
    // Refused whatever the model: such a value is a mistake even where it
    // is not used.
    if (!rmr0_in_range(s.rmr0))
        return help_and(RMR0_OUT_OF_RANGE);
    return LENFRAC_RUN;
}

real lenfrac_iso(const LenfracSettings &s, real T, real t)
{
    // Models 3 and 4 both use the FC law here; model 4 differs only in the conversion applied
    // afterwards.
    const real r = s.mode == LENFRAC_GREEN ? anneal_iso_lin(T, t) : anneal_iso_FC(T, t);
    return convert(s, r);
}

real lenfrac_history(const LenfracSettings &s, real t, real (*ftmp)(real, real *), int *status)
{
    // The conversion below runs whatever *status holds, so the caller must check *status before
    // using the factor.
    const real r = s.mode == LENFRAC_GREEN ? anneal_rc_lin(s.t1, t, ftmp, status)
                                           : anneal_rc_FC(s.t1, t, ftmp, status);
    return convert(s, r);
}
