// Remaining damage fraction on a grid along a linear cooling history, for
// each model and grid size. The FC model (one adaptive integration per older
// interval) is by far the slowest.
#include <benchmark/benchmark.h>

#include <vector>

#include "anneal/anneal.h"

namespace {

// Linear cooling from 120 C at -100 Ma to 20 C at present.
real linear_cooling(real t, real *drv)
{
    *drv = -1;
    return static_cast<real>(293.15 - t);
}

void BM_anneal_span(benchmark::State &state)
{
    const int mode = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    std::vector<real> tm(n), fr(n);
    anneal_rmr0(0.83f);
    for (auto _ : state) {
        const int rc = anneal_span(-100, 0, tm.data(), fr.data(), n, mode, 0.5f, 50, linear_cooling);
        if (rc != ANNEAL_OK)
            state.SkipWithError(anneal_strerror(rc));
        benchmark::DoNotOptimize(fr.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_anneal_span)
    ->ArgNames({"mode", "n"})
    ->Args({0, 100})->Args({1, 100})->Args({2, 100})->Args({3, 100})->Args({4, 100})
    ->Args({1, 300})->Args({2, 300})->Args({3, 300})->Args({4, 300})
    ->Unit(benchmark::kMillisecond);
