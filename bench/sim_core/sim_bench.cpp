// Events per second on one core for typical grains: the default tetragonal
// prism, a hexagonal prism with two pyramids, an ellipsoid and a zoned sphere.
// "tests/s" counts end-point tests (one per stopping distance per event).
// BM_DefaultGrainThreads/1 and /2 run the default grain on one and two
// threads, timed on the wall clock: on two free cores the second rate should
// be close to twice the first (1.8 times at least), the blocks of events
// being independent.
#include <benchmark/benchmark.h>

#include "sim/montecarlo.h"

namespace {

void run(benchmark::State &state, const GrainSpec &spec, std::vector<Zone> zones, int nS, int threads = 1,
         long long events = 200000, double range = 0)
{
    std::vector<McGrain> grains(1);
    std::string err;
    if (!Grain::build(spec, &grains[0].body, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    grains[0].zonation = Zonation(std::move(zones));
    const double S[3] = {range > 0 ? range : 18.81, 21.80, 22.25};
    McSettings set;
    set.threads = threads;
    set.events = events;
    std::uint64_t seed = 0;
    for (auto _ : state) {
        set.seed = ++seed;
        std::vector<GrainTally> t;
        if (!run_monte_carlo(grains, S, nS, set, nullptr, &t, &err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        benchmark::DoNotOptimize(t[0].retained[0]);
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations() * set.events),
                                                    benchmark::Counter::kIsRate);
    state.counters["tests/s"] = benchmark::Counter(static_cast<double>(state.iterations() * set.events * nS),
                                                   benchmark::Counter::kIsRate);
}

void BM_DefaultGrain(benchmark::State &s)
{
    run(s, {GrainShape::TetragonalPrism, GrainEnds::None, 100, 200, 300}, {}, 1);
}
// The default grain of the front end (range 20 um) on state.range(0)
// threads, 2^23 events a run (128 blocks: 64 for each of two threads).
void BM_DefaultGrainThreads(benchmark::State &s)
{
    run(s, {GrainShape::TetragonalPrism, GrainEnds::None, 100, 200, 300}, {}, 1,
        static_cast<int>(s.range(0)), 128 * kBlockEvents, 20.0);
}
void BM_DefaultGrainThU(benchmark::State &s)
{
    run(s, {GrainShape::TetragonalPrism, GrainEnds::None, 100, 200, 300}, {}, 3);
}
void BM_HexagonalTwoPyramids(benchmark::State &s)
{
    run(s, {GrainShape::HexagonalPrism, GrainEnds::TwoPyramids, 50, 0, 250}, {}, 1);
}
void BM_Ellipsoid(benchmark::State &s)
{
    run(s, {GrainShape::Ellipsoid, GrainEnds::None, 100, 150, 250}, {}, 1);
}
void BM_ZonedSphere(benchmark::State &s)
{
    run(s, {GrainShape::Sphere, GrainEnds::None, 50, 0, 0}, {{10, 0.5}}, 1);
}
void BM_ZonedEllipsoid(benchmark::State &s)
{
    run(s, {GrainShape::Ellipsoid, GrainEnds::None, 100, 150, 250}, {{10, 0.5}}, 1);
}

}  // namespace

BENCHMARK(BM_DefaultGrain)->Unit(benchmark::kMillisecond);
// Wall-clock rates; the CPU column is that of the whole process (both threads).
BENCHMARK(BM_DefaultGrainThreads)->Arg(1)->Arg(2)->UseRealTime()->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultGrainThU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexagonalTwoPyramids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ellipsoid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZonedSphere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZonedEllipsoid)->Unit(benchmark::kMillisecond);
