/*
 * Gives the sphere tools their exit routine and the options they share. A value option is parsed
 * into the caller's variable, and -t loads the temperature history. Any failure ends the process
 * through my_exit, which also frees the history.
 */
#include "sphere_cli.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli.h"
#include "history.h"

void my_exit(int ic, const std::string &mess)
{
    if (!mess.empty())
        std::printf("Erreur: %s\n", mess.c_str());
    hist_free();
    // With status 0 the routine returns to its caller after freeing the history, so callers follow
    // it with their own return.
    if (ic != 0) {
        std::fflush(stdout);
        std::exit(ic);
    }
}

void sphere_option_value(const char *opt, const char *text, real *v)
{
    if (!parse_real(text, v))
        my_exit(1, std::string("Valeur numerique invalide pour l'option ") + opt + " : " + text);
}

bool sphere_option(int argc, char **argv, int &i, const SphereOptions &o)
{
    const char *opt = argv[i];
    // -t is the only handled option with no value pointer, so it goes on to the history load
    // below.
    real *value = std::strcmp(opt, "-r") == 0    ? o.rng
                  : std::strcmp(opt, "-a") == 0  ? o.a
                  : std::strcmp(opt, "-eU") == 0 ? o.eU
                                                 : nullptr;
    if (value == nullptr && std::strcmp(opt, "-t") != 0)
        return false;
    if (i + 1 >= argc)
        return true;
    const char *text = argv[++i];
    if (value != nullptr) {
        sphere_option_value(opt, text, value);
    } else {
        HistStatus st = hist_load(text);
        if (!st.warning.empty())
            std::fprintf(stderr, "%s\n", st.warning.c_str());
        if (st.status != 0)
            my_exit(st.status, st.message);
    }
    return true;
}

void sphere_finish(const char *tool)
{
    if (!stdout_ok()) {
        std::fprintf(stderr, "%s: ecriture impossible sur la sortie standard\n", tool);
        my_exit(1, "");
    }
    my_exit(0, "");
}
