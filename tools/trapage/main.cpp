// trapage: He age of a spherical grain along a temperature history, with
// He trapped in radiation damage that anneals along the history.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/cli.h"
#include "tools/common/history.h"
#include "tools/common/sphere_cli.h"
#include "trapage.h"

namespace {

// Help printed by -h, one entry per line.
const char *const help_lines[] = {
    "Profil de concentration avec terme source, defauts et reparation",
    "Resolution Crank-Nicholson pour sphere dans le vide, prise en compte ejection",
    "Sortie du profil de concentration final dans un fichier",
    "Calcul du FT du temps de fermeture et de la temperature de fermeture",
    "Commande :",
    " trapage [-h] -t hstfile [-r rng] [-a a] [-eU eU]",
    "Options :",
    "  -h   : imprime l'aide en ligne et s'arrete",
    "  -t   : hstfile est le nom du fichier d'historique de temperatures",
    "  -r   : rng est le parcours des alpha en \xB5" "m (defaut=20)",
    "  -a   : a est le rayon de la sphere en \xB5" "m (defaut=100)",
    "  -eU  : eU est la concentration en eU en ppm (defaut=0)",
    "         si eU=0 on utilise la diffusivite standard (Shuster)",
};

}  // namespace

int main(int argc, char **argv)
{
    // The run's state (grid, profile, annealing table) lives for the whole
    // process, like the history table.
    static Trapage tr;
    // Arguments other than -h are handed to sphere_option, which fills rng, a and eU in the
    // settings; an argument it refuses ends the run.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-h") == 0) {
            cli_print_lines(stdout, help_lines);
            my_exit(0, "");
            return 0;
        }
        if (!sphere_option(argc, argv, i, {&tr.set.rng, &tr.set.a, &tr.set.eU}))
            my_exit(1, "Option inconnue");
    }
    // A history is required, since setup takes its first time and fills the annealing table over
    // it.
    if (hist_count() == 0)
        my_exit(1, "Fichier d'historique non defini");
    // The settings are checked before anything is printed or built.
    std::string msg = trapage_check(tr.set);
    if (!msg.empty())
        my_exit(1, msg);
    std::printf("a=%7.2f\nrng=%7.2f\n", tr.set.a, tr.set.rng);

    // Setup must come before the march: it builds the grid and the annealing table the diffusivity
    // reads.
    if (trapage_setup(tr, &msg) != 0)
        my_exit(1, msg);
    std::printf("AFT=%6.1f\n", tr.aft);

    if (trapage_march(tr, stdout, &msg) != 0)
        my_exit(1, msg);
    std::printf("nit=%d\n", tr.nit);
    // The final profile is written after the march, to CN.out in the current directory.
    if (!cn_write(tr.sph, "CN.out"))
        my_exit(1, "Impossible de creer le fichier de sortie");

    // The ages come from the marched profile, so this follows the march.
    trapage_finish(tr);
    std::printf("FT=%5.3f\n", tr.ft);
    const int ip2 = find_ip2(NPTS);
    std::printf("NPTS=%d\nip2=%d\n", NPTS, ip2);
    // find_ip2 returning 100 for NPTS is treated as a failure.
    if (ip2 == 100)
        my_exit(1, "Nombre de points non conforme");
    std::printf("age=%8.3f\ntc=%8.3f\nTc=%6.2f\n", tr.age, tr.tc, tr.Tc);
    sphere_finish("trapage");
    return 0;
}
