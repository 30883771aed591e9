// The sample models along the linear-cooling example history (120 -> 20 C
// over 100 Myr) and along a random 300-node path: one RDAAM grain (its
// damage table included), five grains sharing one damage table, one AFT
// datum with 100 track lengths, and the pieces they are made of.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "models/damage.h"
#include "models/sample_model.h"

using namespace models;

namespace {

Path make(std::vector<double> t, std::vector<double> T)
{
    Path p;
    make_path(std::move(t), std::move(T), &p);
    return p;
}

const Path &linear_cooling()
{
    static const Path p = make({-100, 0}, {120, 20});
    return p;
}

// 300 nodes over 100 Myr: a random walk of the temperature (steps of 3 C
// standard deviation, kept within 0-160 C) from 120 C, fixed seed.
const Path &random_path()
{
    static const Path p = [] {
        std::mt19937_64 rng(20261212);
        std::normal_distribution<double> step(0, 3);
        std::vector<double> t, T;
        double temp = 120;
        for (int i = 0; i < 300; ++i) {
            t.push_back(-100 + 100.0 * i / 299);
            T.push_back(temp);
            temp = std::clamp(temp + step(rng), 0.0, 160.0);
        }
        t.back() = 0;
        return make(t, T);
    }();
    return p;
}

const Path &path_of(int which)
{
    return which == 0 ? linear_cooling() : random_path();
}

Datum apatite(const char *name, double radius, double U, double Th)
{
    Datum d;
    d.grain = name;
    d.system = System::AHe;
    d.he_law = HeLaw::Rdaam;
    d.radius_um = radius;
    d.U_ppm = U;
    d.Th_ppm = Th;
    d.Sm_ppm = 100;
    return d;
}

Datum fission_track()
{
    Datum d;
    d.grain = "aft";
    d.system = System::AFT;
    d.has_rmr0 = true;
    d.rmr0 = 0.83;
    d.lengths.has_angles = true;
    std::mt19937_64 rng(7);
    std::normal_distribution<double> length(13.5, 1.5);
    std::uniform_real_distribution<double> angle(0, 90);
    for (int i = 0; i < 100; ++i)
        d.lengths.tracks.push_back({std::clamp(length(rng), 8.0, 17.0), angle(rng)});
    d.has_age = true;
    d.age_Ma = 40;
    d.age_sd_Ma = 3;
    return d;
}

Sample sample_of(std::vector<Datum> data)
{
    Sample s;
    s.path = "bench";
    s.data = std::move(data);
    return s;
}

void run(benchmark::State &state, const Sample &sample)
{
    SampleModel m;
    std::string why;
    m.prepare(sample, ModelSettings{}, &why);
    const Path &path = path_of(static_cast<int>(state.range(0)));
    std::vector<Prediction> p;
    for (auto _ : state) {
        m.predict(path, &p);
        benchmark::DoNotOptimize(p.data());
    }
    Steps steps;
    resample(path, ModelSettings{}.resolution.steps, &steps);
    state.counters["steps"] = static_cast<double>(steps.size());
}

void OneRdaamGrain(benchmark::State &state)
{
    run(state, sample_of({apatite("a", 60, 30, 15)}));
}

void FiveRdaamGrains(benchmark::State &state)
{
    run(state, sample_of({apatite("a", 40, 10, 5), apatite("b", 55, 30, 40), apatite("c", 70, 60, 20),
                          apatite("d", 85, 120, 60), apatite("e", 100, 15, 30)}));
}

// The AFT age and its predicted length distribution (mean and spread), no
// observed length to compare.
void OneAftAge(benchmark::State &state)
{
    Datum d = fission_track();
    d.lengths.tracks.clear();
    run(state, sample_of({d}));
}

// The same with the likelihood of its 100 observed lengths.
void OneAftDatumWithLengths(benchmark::State &state)
{
    run(state, sample_of({fission_track()}));
}

void FiveGrainsAndAft(benchmark::State &state)
{
    run(state, sample_of({apatite("a", 40, 10, 5), apatite("b", 55, 30, 40), apatite("c", 70, 60, 20),
                          apatite("d", 85, 120, 60), apatite("e", 100, 15, 30), fission_track()}));
}

// The pieces: the apatite damage table alone, and one grain's diffusion
// alone (64 cells, 100 steps).
void ApatiteDamageTable(benchmark::State &state)
{
    Steps steps;
    resample(path_of(static_cast<int>(state.range(0))), StepRule{}, &steps);
    DecayIncrements decay;
    decay_increments(steps, &decay);
    const DamageConversion apatite{DamageConversion::Kind::ApatiteRdaam, 0.83, 0.21, 0};
    const DamageDensity density(kKetcham2007, apatite);
    CohortAnnealing c;
    for (auto _ : state) {
        c.run(steps, decay, kKetcham2007, apatite.lowest_r(), &density);
        benchmark::DoNotOptimize(c.dose().data());
    }
}

// state.range(0) grains stepped together.
void HeDiffusion100Steps(benchmark::State &state)
{
    const int grains = static_cast<int>(state.range(0));
    HeSolver s(64, 2.5);
    for (int g = 0; g < grains; ++g)
        s.set_parents(s.add_grain(Geometry::Sphere, 40 + 10 * g), parents_from_ppm(30, 15, 100), Mineral::Apatite,
                      Stopping::Ketcham2011);
    const std::array<double, kIsotopes> decay{1e-4, 1e-3, 5e-5, 6e-6};
    std::vector<double> D(grains);
    for (auto _ : state) {
        s.reset();
        for (int k = 0; k < 100; ++k) {
            for (int g = 0; g < grains; ++g)
                D[g] = 50.0 * k * (g + 1);
            s.step(D.data(), 1.0, decay);
        }
        benchmark::DoNotOptimize(s.bulk());
    }
}

// state.range(0) identical apatite grains: the model's set-up (each grain's
// cells and production, laid out side by side once) and one prediction
// along the linear cooling, per grain: both should not grow with the number
// of grains.
void ManyGrainsSetUp(benchmark::State &state)
{
    const Sample s = sample_of(std::vector<Datum>(static_cast<std::size_t>(state.range(0)), apatite("a", 60, 30, 15)));
    std::vector<Prediction> p;
    for (auto _ : state) {
        SampleModel m;
        std::string why;
        m.prepare(s, ModelSettings{}, &why);
        m.predict(linear_cooling(), &p);
        benchmark::DoNotOptimize(p.data());
    }
    state.counters["per_grain"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(ManyGrainsSetUp)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(OneRdaamGrain)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FiveRdaamGrains)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneAftAge)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneAftDatumWithLengths)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FiveGrainsAndAft)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ApatiteDamageTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeDiffusion100Steps)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);
