// The cost of a multi-domain release curve: every output point of sizemix
// with a size distribution is one 64-node Gauss-Legendre quadrature of the
// single-domain release function, each node one seta2fc through the cursor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "sizemix_core.h"

namespace {

const std::string sphere_file = std::string(THERMO_SOURCE_DIR) + "/examples/release/sphere.rel";

// The example sphere release file, read as sizemix reads it (token reader,
// quadratic interpolation).
ReleaseTable load_sphere()
{
    ReleaseTable t;
    t.iquad = 1;
    std::string msg;
    if (release_load(t, sphere_file.c_str(), REL_TOKENS, msg) != REL_OK)
        std::fprintf(stderr, "cannot load %s: %s", sphere_file.c_str(), msg.c_str());
    return t;
}

// seta2fc along increasing seta, as a curve is swept: the cursor moves by at
// most one interval per call.
void BM_seta2fc_sweep(benchmark::State &state)
{
    ReleaseTable t = load_sphere();
    t.iquad = static_cast<int>(state.range(0));
    const int n = 1000;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(seta2fc(t, 2.5f * i / n));
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(t.iquad ? "quadratic" : "linear");
}
BENCHMARK(BM_seta2fc_sweep)->Arg(0)->Arg(1);

// The whole sizemix -lg curve (lognormal sizes, mean of ln size 3, sigma 0.3)
// written to a discarded stream.
void BM_sizemix_lognormal_curve(benchmark::State &state)
{
    ReleaseTable t = load_sphere();
    FILE *sink = std::fopen("/dev/null", "w");
    int rows = 0;
    for (auto _ : state) {
        Mixture m;
        m.modmix = MIX_LOGNORM;
        m.mean = 3;
        m.sig = 0.3f;
        m.rel = &t;
        std::string msg;
        if (mix_set_distribution(m, msg) != 0) {
            state.SkipWithError(msg.c_str());
            break;
        }
        rows = mix_write_curve(m, sink).nrows;
    }
    std::fclose(sink);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_sizemix_lognormal_curve)->Unit(benchmark::kMillisecond);

}  // namespace
