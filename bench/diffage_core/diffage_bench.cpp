// Whole diffage computation (setup, time loop, final ages) on the linear
// cooling history of the examples, without writing the profile file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "diffage.h"
#include "tools/common/history.h"

namespace {

// Loads the history once, outside the timed loop, so only diffage_compute is timed; each iteration
// starts from a newly constructed Diffage.
void run_diffage(benchmark::State &state, real eU)
{
    const std::string path = std::string(THERMO_SOURCE_DIR) + "/examples/histories/linear_cooling.hst";
    HistStatus st = hist_load(path.c_str());
    if (st.status != 0) {
        state.SkipWithError(st.message.c_str());
        return;
    }
    FILE *sink = std::fopen("/dev/null", "w");
    int nit = 0;
    for (auto _ : state) {
        Diffage d;
        d.set.eU = eU;
        std::string msg;
        // A failed run marks the benchmark as skipped with its message and ends the loop.
        if (diffage_compute(d, sink, &msg) != 0) {
            state.SkipWithError(msg.c_str());
            break;
        }
        nit = d.nit;
        benchmark::DoNotOptimize(d.age);
    }
    // Reports the step count of the last completed run, or 0 if no run completed.
    state.counters["steps"] = nit;
    std::fclose(sink);
    hist_free();
}

// The same history run at eU 0 and at eU 30 ppm.
void BM_diffage_linear(benchmark::State &state) { run_diffage(state, 0); }
void BM_diffage_linear_eU30(benchmark::State &state) { run_diffage(state, 30); }

}  // namespace

BENCHMARK(BM_diffage_linear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_diffage_linear_eU30)->Unit(benchmark::kMicrosecond);
