// The figures of real runs: short inversions of the example sample KB-07,
// of the profile VW and of the basin sample with vitrinite and counts, each
// drawn as histinv draws it. No two labels of any figure overlap, and every
// figure the run names is drawn.
#include <gtest/gtest.h>

#include "inversion/job.h"
#include "inversion/run.h"
#include "overlap.h"
#include "plots/run_figures.h"

namespace {

struct Example {
    const char *sample, *constraints;
};

inversion::Report short_run(const Example &e, inversion::Job *job)
{
    inversion::JobOptions o;
    o.sample = std::string(THERMO_SOURCE_DIR "/examples/") + e.sample;
    o.constraints = std::string(THERMO_SOURCE_DIR "/examples/") + e.constraints;
    o.settings.iterations = 600;
    o.settings.burnin = 600;
    o.settings.thin = 3;
    o.chains = 2;
    std::string message;
    EXPECT_TRUE(inversion::prepare_job(o, job, &message)) << message;
    std::vector<inversion::Chain> chains;
    EXPECT_TRUE(inversion::make_chains(*job, {0, 1}, &chains, &message)) << message;
    EXPECT_TRUE(inversion::run_to_end(&chains, 2, nullptr, &message)) << message;
    inversion::Report r;
    r.job = job;
    for (inversion::Chain &c : chains)
        r.chains.push_back(c.take_result());
    for (const auto &m : inversion::make_moves(*job->prior))
        r.moves.push_back(m->name());
    return r;
}

}  // namespace

TEST(RunFigures, TheExamplesLabelsNeverOverlap)
{
    for (const Example &e : {Example{"sample/rock_apatite.csv", "sample/free.con"},
                             Example{"profile/profile.csv", "profile/profile.con"},
                             Example{"data/basin.csv", "data/basin.con"}}) {
        SCOPED_TRACE(e.sample);
        inversion::Job job;
        const inversion::Report r = short_run(e, &job);
        plots::RunFigures figures(r, plots::RunFigureOptions{});
        std::vector<std::pair<std::string, const plots::Drawing *>> drawn;
        std::string message;
        ASSERT_TRUE(figures.drawings(&drawn, &message)) << message;
        std::vector<std::string> names;
        for (const auto &[name, drawing] : drawn) {
            SCOPED_TRACE(name);
            names.push_back(name);
            EXPECT_TRUE(no_overlap(*drawing));
        }
        EXPECT_EQ(names, plots::run_figure_names(job));
    }
}
