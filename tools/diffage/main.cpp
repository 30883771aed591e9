// diffage: He age of a spherical grain along a temperature history
// (production, alpha ejection, diffusion with He trapping).
#include <cstdio>
#include <cstring>
#include <string>

#include "diffage.h"
#include "tools/common/cli.h"
#include "tools/common/history.h"
#include "tools/common/sphere_cli.h"

namespace {

const char *const help_lines[] = {
    "Profil de concentration avec terme source, dependance de diffusivite avec [He]",
    "Resolution Crank-Nicholson pour sphere dans le vide, prise en compte ejection",
    "Sortie du profil de concentration final dans un fichier",
    "Calcul du FT du temps de fermeture et de la temperature de fermeture",
    "Commande :",
    " diffage [-h] -t hstfile [-r rng] [-a a] [-eU eU] [-dt step]",
    "Options :",
    "  -h   : imprime l'aide en ligne et s'arrete",
    "  -t   : hstfile est le nom du fichier d'historique de temperatures",
    "  -r   : rng est le parcours des alpha en \xB5" "m (defaut=20)",
    "  -a   : a est le rayon de la sphere en \xB5" "m (defaut=100)",
    "  -eU  : eU est la concentration en eU en ppm (defaut=0)",
    "         si eU=0 on utilise la diffusivite standard (Shuster)",
    "  -dt  : step est le pas en temps (Ma) pour impression des ages intermediaires",
    "         si absent seul l'age final est imprime",
};

}  // namespace

int main(int argc, char **argv)
{
    Diffage d;
    // Options are applied as they are met. -t loads the history inside sphere_option at once,
    // before the rest of argv is read.
    for (int i = 1; i < argc; i++) {
        const char *opt = argv[i];
        if (std::strcmp(opt, "-h") == 0) {
            cli_print_lines(stdout, help_lines);
            // With status 0, my_exit frees the history and returns, hence the explicit return.
            my_exit(0, "");
            return 0;
        }
        if (sphere_option(argc, argv, i, {&d.set.rng, &d.set.a, &d.set.eU}))
            continue;
        // Any remaining argument other than -dt ends the run; with status 1, my_exit does not
        // return.
        if (std::strcmp(opt, "-dt") != 0)
            my_exit(1, "Option inconnue");
        // A trailing -dt with no value leaves tstep at 0, so only the final age is printed.
        if (i + 1 < argc)
            sphere_option_value(opt, argv[++i], &d.set.tstep);
    }
    // Must come before diffage_check, which reads hist_time(0) and so needs at least one history
    // point.
    if (hist_count() == 0)
        my_exit(1, "Fichier d'historique non defini");
    std::string msg = diffage_check(d.set);
    if (!msg.empty())
        my_exit(1, msg);

    // The march runs only after a successful setup. After a zero pivot, msg is empty, so my_exit
    // prints nothing beyond the line the march already wrote.
    if (diffage_setup(d, stdout, &msg) != 0 || diffage_march(d, stdout, &msg) != 0)
        my_exit(1, msg);

    std::printf("nit=%d\n", d.nit);
    // The final profile is written before diffage_finish, which only reads the sphere's mean.
    if (!cn_write(d.sph, "CN.out"))
        my_exit(1, "Impossible de creer le fichier de sortie");
    diffage_finish(d);
    std::printf("age=%8.3f\ntc=%8.3f\nTc=%6.2f\n", d.age, d.tc, d.Tc);
    // On success, sphere_finish frees the history and returns; when standard output failed, it
    // exits with status 1.
    sphere_finish("diffage");
    return 0;
}
