// Iterations per second of one chain on one core, for the example sample
// (five apatite He grains and an AFT age with 100 track lengths,
// examples/sample/rock_apatite.csv, with the box-free prior free.con): the
// figure of the inversion's speed target. An iteration that the prior
// refuses costs nothing; one in four or five is such.
#include <benchmark/benchmark.h>

#include <string>

#include "inversion/constraints.h"
#include "inversion/sampler.h"
#include "models/sample.h"

using namespace inversion;

namespace {

void ChainOnTheExampleSample(benchmark::State &state)
{
    const std::string folder = THERMO_SOURCE_DIR "/examples/sample/";
    models::Sample sample;
    Constraints constraints;
    std::string message;
    if (!models::read_sample(folder + "rock_apatite.csv", &sample, &message)
        || !read_constraints(folder + "free.con", &constraints, &message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    models::ModelSettings settings;
    models::SampleModel model;
    model.prepare(sample, settings, &message);
    const SampleLikelihood likelihood(model);
    const Prior prior(constraints);
    SamplerSettings s;
    // Long enough to leave the start: the paths of the posterior cost more
    // than those a chain starts from.
    s.burnin = 10000;
    s.iterations = 10000;
    s.thin = 10;
    long iterations = 0, evaluations = 0;
    int chain = 0;
    for (auto _ : state) {
        const ChainResult r = run_chain(chain++, s, prior, likelihood, nullptr);
        iterations += s.burnin + s.iterations;
        evaluations += r.evaluations;
    }
    state.counters["iterations_per_s"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["evaluations_per_s"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(ChainOnTheExampleSample)->Unit(benchmark::kMillisecond)->Iterations(2);
