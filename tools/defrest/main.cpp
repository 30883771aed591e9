// defrest: remaining fraction of fission-track damage along a temperature
// history, printed on a regular grid from the first to the last time of the
// history, and the fission-track age of the history on standard error.
#include <cstdio>
#include <vector>

#include "anneal/anneal.h"
#include "defrest.h"
#include "tools/common/anneal_hist.h"
#include "tools/common/cli.h"

namespace {

int fail(const AnnealHistStatus &st)
{
    std::printf("%s\n", st.message.c_str());
    return st.status;
}

}  // namespace

int main(int argc, char **argv)
{
    DefrestSettings s;
    int status = defrest_options(argc, argv, s);
    if (status != DEFREST_RUN)
        return status;
    status = defrest_check(s);
    if (status != DEFREST_RUN)
        return status;
    const DamageSource src = defrest_source(s);

    AnnealHist hist;
    const AnnealHistStatus read = anneal_hist_read(s.hist_file.c_str(), hist);
    if (!read.warning.empty())
        std::fprintf(stderr, "%s\n", read.warning.c_str());
    if (read.status != 0)
        return fail(read);
    const real tini = hist.t.front();
    const real tend = hist.t.back();

    std::vector<real> anneal_tm, anneal_fr;
    const auto n = static_cast<std::size_t>(s.nsteps);
    if (s.nsteps > DEFREST_MAX_POINTS || !anneal_alloc_reals(anneal_tm, n) ||
        !anneal_alloc_reals(anneal_fr, n))
        return fail(anneal_alloc_failure(hist.size(), n));

    // The FC law has no reduced length from the temperature where its lines
    // meet on.
    if (s.mode == ANNEAL_FC && !anneal_fc_defined(hist.hottest(tini, tend))) {
        std::printf("%s\n", anneal_strerror(ANNEAL_ERR_FAN));
        return 1;
    }
    anneal_rmr0(s.rmr0);
    anneal_hist_use(&hist);
    const int rc = anneal_span(tini, tend, anneal_tm.data(), anneal_fr.data(), s.nsteps, s.mode,
                               src.ThU, src.eU, anneal_hist_ftemp);
    if (rc != ANNEAL_OK) {
        std::printf("%s\n", anneal_strerror(rc));
        return rc == ANNEAL_ERR_ALLOC ? 3 : 1;
    }

    for (std::size_t i = 0; i < n; i++)
        std::printf("%7.2f  %8.5f\n", anneal_tm[i], anneal_fr[i]);
    std::fprintf(stderr, "AFT=%6.2f\n", (tend - tini) * anneal_fr[n - 1]);
    if (!stdout_ok()) {
        std::fprintf(stderr, "Erreur d'ecriture sur la sortie standard\n");
        return 1;
    }
    return 0;
}
