// lenfrac: track-length (or density) reduction factor of fission tracks
// formed at t1, isothermally at the temperature of t1, then along the
// temperature history at n equally spaced times up to t2.
#include <cstdio>

#include "anneal/anneal.h"
#include "lenfrac.h"
#include "tools/common/anneal_hist.h"
#include "tools/common/cli.h"

int main(int argc, char **argv)
{
    LenfracSettings s;
    int status = lenfrac_options(argc, argv, s);
    if (status != LENFRAC_RUN)
        return status;
    status = lenfrac_check(s);
    if (status != LENFRAC_RUN)
        return status;

    AnnealHist hist;
    const AnnealHistStatus read = anneal_hist_read(s.hist_file.c_str(), hist);
    if (!read.warning.empty())
        std::fprintf(stderr, "%s\n", read.warning.c_str());
    if (read.status != 0) {
        std::printf("%s\n", read.message.c_str());
        return read.status;
    }
    anneal_rmr0(s.rmr0);
    anneal_hist_use(&hist);

    // Every history point is above absolute zero, so along [t1, t2] the
    // temperature can only reach it through an extrapolated end.
    real drv;
    const real T0 = anneal_hist_ftemp(s.t1, &drv);
    const real T2 = anneal_hist_ftemp(s.t2, &drv);
    if (!(T0 > 0 && T2 > 0)) {
        std::printf("Temperature inferieure ou egale au zero absolu entre t1 et t2 "
                    "(historique extrapole)\n");
        return 1;
    }

    // The FC law has no reduced length from the temperature where its lines
    // meet on.
    if (s.mode != LENFRAC_GREEN && !anneal_fc_defined(hist.hottest(s.t1, s.t2))) {
        std::printf("%s\n", anneal_strerror(ANNEAL_ERR_FAN));
        return 1;
    }
    std::printf("Temperature initiale=%6.2f     r_iso=%6.4f\n", T0 - 273.15,
                lenfrac_iso(s, T0, s.t2 - s.t1));
    std::printf("  t2-t1 (Ma)    rc\n");
    for (int j = 1; j <= s.ninter; j++) {
        const real t = s.t1 + (s.t2 - s.t1) / s.ninter * j;
        int rc;
        const real factor = lenfrac_history(s, t, anneal_hist_ftemp, &rc);
        if (rc != ANNEAL_OK) {
            std::printf("%s\n", anneal_strerror(rc));
            return rc == ANNEAL_ERR_ALLOC ? 3 : 1;
        }
        std::printf(" %10.3f  %6.4f\n", t - s.t1, factor);
        if (std::ferror(stdout))
            break;              // nobody reads the table any more
    }
    if (!stdout_ok()) {
        std::fprintf(stderr, "Erreur d'ecriture sur la sortie standard\n");
        return 1;
    }
    return 0;
}
