// The models of the other kinds of data along the linear-cooling example
// history (120 -> 20 C over 100 Myr, the solver steps of the default rule):
// vitrinite reflectance, the likelihood of fission-track counts, zircon
// fission-track ages, and 4He/3He step heating (the geological 4He in the
// sphere's modes, the lab's ratio evolution, and the projection of a
// finite-volume profile on the modes).
#include <benchmark/benchmark.h>

#include <cmath>

#include "models/diffusivity.h"
#include "models/ft_counts.h"
#include "models/damage.h"
#include "models/step_heating.h"
#include "models/vitrinite.h"
#include "models/zircon_ft.h"

using namespace models;

namespace {

const Path &linear_cooling()
{
    static const Path p = [] {
        Path q;
        make_path({-100, 0}, {120, 20}, &q);
        return q;
    }();
    return p;
}

const Steps &steps()
{
    static const Steps s = [] {
        Steps out;
        resample(linear_cooling(), StepRule{}, &out);
        return out;
    }();
    return s;
}

// Durango-like diffusion in a 60 um sphere, and its lab schedule: 21 steps
// of 30 min from 220 to 420 C, then fusion.
const ArrheniusParams kDurango{50, 138};
constexpr double kRadius = 60;

std::vector<HeatingStep> schedule()
{
    std::vector<HeatingStep> s(22);
    for (int k = 0; k < 21; ++k) {
        s[k].T_C = 220 + 10 * k;
        s[k].duration_min = 30;
    }
    s.back().fusion = true;
    return s;
}

SphereProfile geological(int modes)
{
    DecayIncrements decay;
    decay_increments(steps(), &decay);
    SphereHeSeries he(kRadius, modes);
    he.set_parents(parents_from_ppm(30, 15, 100), Mineral::Apatite, Stopping::Ketcham2011);
    for (std::size_t k = 0; k < steps().size(); ++k)
        he.step(arrhenius_D(kDurango, steps().T_K[k]), steps().dt[k], decay[k]);
    return he.profile();
}

// %Ro at the present: exactly along the path's segments, or over the steps.
void EasyRoAlongPath(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vitrinite_ro(kEasyRo, linear_cooling()));
}

void EasyRoOverSteps(benchmark::State &state)
{
    std::vector<double> extents;
    for (auto _ : state) {
        extents.clear();
        add_extents(kEasyRo, steps(), &extents);
        benchmark::DoNotOptimize(kEasyRo.ro(extents));
    }
    state.counters["steps"] = static_cast<double>(steps().size());
}

// External-detector counts of 20 grains, Ns of grain j given by Ns(j).
template <class F>
FtCounts twenty_grains(F Ns)
{
    FtCounts c;
    c.method = FtCounts::Method::ExternalDetector;
    c.zeta = 350;
    c.rho_d_cm2 = 1.3e6;
    c.Nd = 4000;
    for (int j = 0; j < 20; ++j)
        c.grains.push_back({Ns(j), 40.0 + 2 * j, 0, 0});
    return c;
}

// One evaluation of the count likelihood at a model age.
void CountLikelihoodEvaluation(benchmark::State &state)
{
    const CountLikelihood lnL(twenty_grains([](int j) { return 30.0 + j; }));
    double t = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lnL(t));
        t = t < 200 ? t + 0.1 : 100;
    }
}

// The observed statistics, once per sample: pooled and central ages (an
// overdispersed set, iterated to 1e-12), chi-square.
void CountStatistics(benchmark::State &state)
{
    const FtCounts c = twenty_grains([](int j) { return 30.0 + 3 * (j % 7); });
    for (auto _ : state) {
        benchmark::DoNotOptimize(pooled_age(c));
        benchmark::DoNotOptimize(central_age(c));
        benchmark::DoNotOptimize(chi_square(c));
    }
}

// Zircon fission track: range(0) = 0 Guenthner 2013, 1 Yamada 2007;
// range(1) = 0 chronological, 1 youngest first.
void ZftAgeAndLengths(benchmark::State &state)
{
    const ZirconTrackLaw &law = state.range(0) == 0 ? kZftGuenthner2013 : kZftYamada2007;
    ZftOptions o;
    o.order = state.range(1) == 0 ? ZftOptions::Order::Chronological : ZftOptions::Order::YoungestFirst;
    ZirconFissionTrack z;
    for (auto _ : state) {
        z.run(law, steps(), o);
        benchmark::DoNotOptimize(z.age_Ma());
        benchmark::DoNotOptimize(z.lengths());
    }
    state.counters["steps"] = static_cast<double>(steps().size());
}

// The geological 4He of one apatite grain in range(0) modes along the steps.
void HeSeriesHistory(benchmark::State &state)
{
    const int modes = static_cast<int>(state.range(0));
    DecayIncrements decay;
    decay_increments(steps(), &decay);
    SphereHeSeries he(kRadius, modes);
    he.set_parents(parents_from_ppm(30, 15, 100), Mineral::Apatite, Stopping::Ketcham2011);
    std::vector<double> D(steps().size());
    for (std::size_t k = 0; k < steps().size(); ++k)
        D[k] = arrhenius_D(kDurango, steps().T_K[k]);
    for (auto _ : state) {
        he.reset();
        for (std::size_t k = 0; k < steps().size(); ++k)
            he.step(D[k], steps().dt[k], decay[k]);
        benchmark::DoNotOptimize(he.bulk());
    }
}

// The lab's 21 steps and fusion read out of a profile of range(0) modes.
void RatioEvolutionOfTheLabSteps(benchmark::State &state)
{
    const SphereProfile he4 = geological(static_cast<int>(state.range(0)));
    const std::vector<HeatingStep> lab = schedule();
    RatioEvolution r;
    for (auto _ : state) {
        const std::vector<double> tau = lab_tau(lab, kRadius, [](double T) { return arrhenius_D(kDurango, T); });
        ratio_evolution(he4, lab, tau, 1, &r);
        benchmark::DoNotOptimize(r.ratio.data());
    }
}

// A 64-cell finite-volume profile (stretched as the He solver's) projected
// on range(0) modes; 819 is what the first lab step needs.
void ProjectCellMeans(benchmark::State &state)
{
    const int cells = 64, modes = static_cast<int>(state.range(0));
    std::vector<double> faces(cells + 1), means(cells);
    for (int j = 0; j <= cells; ++j)
        faces[j] = std::tanh(2.5 * j / cells) / std::tanh(2.5);
    for (int j = 0; j < cells; ++j)
        means[j] = 1 - std::exp(-(1 - 0.5 * (faces[j] + faces[j + 1])) * 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(project_cells(faces, means, modes).tail);
}

}  // namespace

BENCHMARK(EasyRoAlongPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(EasyRoOverSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(CountLikelihoodEvaluation)->Unit(benchmark::kNanosecond);
BENCHMARK(CountStatistics)->Unit(benchmark::kMicrosecond);
BENCHMARK(ZftAgeAndLengths)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(HeSeriesHistory)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RatioEvolutionOfTheLabSteps)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProjectCellMeans)->Arg(819)->Arg(20000)->Unit(benchmark::kMicrosecond);
