// Kernels of one diffusion time step: the tridiagonal solve of the implicit
// half-step and the Romberg integral of the concentration profile.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "numeric/m_intg.h"
#include "numeric/m_matrix.h"

namespace {

// A Crank-Nicolson system of 127 interior nodes; a and b are overwritten by
// the solver, so they are refilled every iteration as the solver's caller
// does on every step.
void BM_TridiagCrankNicolson(benchmark::State &state)
{
    const int n = 127;
    const real q = 0.8f;
    std::vector<real> a(n), b(n), c(n, -q / 2), y(n), rhs(n);
    for (int i = 0; i < n; i++)
        rhs[i] = std::sin(3.14159265f * (i + 1) / (n + 1));
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            a[i] = -q / 2;
            b[i] = 1 + q;
            y[i] = rhs[i];
        }
        benchmark::DoNotOptimize(mtrx_tridiag(a.data(), b.data(), c.data(), y.data(), n));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TridiagCrankNicolson);

// Romberg integral over 129 samples with 7 halvings.
void BM_RombergTable129(benchmark::State &state)
{
    const real a = 80;
    std::vector<real> tab(129);
    for (int i = 0; i <= 128; i++) {
        const real r = a * i / 128;
        tab[i] = r * std::sin(3.14159265f * r / a);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(intg_rmbg_tab(a, 7, tab.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RombergTable129);

}  // namespace
