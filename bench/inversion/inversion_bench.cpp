// Iterations per second of one chain on one core, for the example sample
// (five apatite He grains and an AFT age with 100 track lengths,
// examples/sample/rock_apatite.csv, with the box-free prior free.con): the
// figure of the inversion's speed target. An iteration that the prior
// refuses costs nothing; one in four or five is such.
#include <benchmark/benchmark.h>

#include <string>

#include "inversion/job.h"

using namespace inversion;

namespace {

void ChainOnTheExampleSample(benchmark::State &state)
{
    const std::string folder = THERMO_SOURCE_DIR "/examples/sample/";
    JobOptions options;
    options.sample = folder + "rock_apatite.csv";
    options.constraints = folder + "free.con";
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

BENCHMARK(ChainOnTheExampleSample)->Unit(benchmark::kMillisecond)->Iterations(2);
