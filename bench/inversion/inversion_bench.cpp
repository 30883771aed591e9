// Iterations per second of one chain on one core: the figure of the
// inversion's speed target, for the example sample (five apatite He grains
// and an AFT age with 100 track lengths, examples/sample/rock_apatite.csv,
// with the box-free prior free.con) and for the three-sample profile
// (examples/profile). An iteration that the prior refuses costs nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "inversion/job.h"

using namespace inversion;

namespace {

// state.range(0): the example sample KB-07 (0), or the profile VW (1: nine
// apatite He grains, two AFT data with 100 lengths each, the gradient free).
void ChainOnTheExampleSample(benchmark::State &state)
{
    const bool profile = state.range(0) == 1;
    const std::string folder = THERMO_SOURCE_DIR + std::string(profile ? "/examples/profile/" : "/examples/sample/");
    JobOptions options;
    options.sample = folder + (profile ? "profile.csv" : "rock_apatite.csv");
    options.constraints = folder + (profile ? "profile.con" : "free.con");
    // Long enough to leave the start: the paths of the posterior cost more
    // than those a chain starts from.
    options.settings.burnin = 10000;
    options.settings.iterations = 10000;
    options.settings.thin = 10;
    Job job;
    std::string message;
    if (!prepare_job(options, &job, &message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    long iterations = 0, evaluations = 0;
    int index = 0;
    for (auto _ : state) {
        Chain chain(index++, job.options.settings, *job.prior, *job.likelihood);
        chain.start(&message);
        chain.advance(chain.total(), nullptr);
        iterations += chain.total();
        evaluations += chain.result().evaluations;
    }
    state.counters["iterations_per_s"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["evaluations_per_s"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(ChainOnTheExampleSample)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
