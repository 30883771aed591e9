#include "montecarlo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>

#include "rng.h"

Zonation::Zonation(std::vector<Zone> zones) : zones_(std::move(zones))
{
    // Only zones that hold some depth can be drawn: an unordered zone is empty.
    double deepest = 0.0;
    for (const Zone &z : zones_)
        if (z.size > deepest) {
            max_ = std::max(max_, z.ratio);
            deepest = z.size;
        }
}

std::vector<size_t> Zonation::empty_zones() const
{
    std::vector<size_t> empty;
    double deepest = 0.0;
    for (size_t i = 0; i < zones_.size(); ++i) {
        if (i > 0 && !(zones_[i].size > deepest))
            empty.push_back(i);
        deepest = std::max(deepest, zones_[i].size);
    }
    return empty;
}

double mean_ratio(const McGrain &g, const GrainTally &t)
{
    if (!g.zonation.active() || t.inside == 0)
        return 1.0;
    // Start points are kept with probability ratio/max among those inside.
    return g.zonation.max_ratio() * static_cast<double>(t.events) / static_cast<double>(t.inside);
}

namespace {

// Events between two progress reports: ceil(events/nimp), with at most one
// report per event (a Nimp of 2^63 - 1 must neither overflow the sum of the
// rounding up nor give a step of 0, which would report forever).
long long progress_step(long long events, long long nimp)
{
    const long long reports = std::min(nimp, events);
    return events / reports + (events % reports != 0 ? 1 : 0);
}

// Progress shared by the workers: events done and the next step to show.
class ProgressBoard {
public:
    ProgressBoard(long long events, long long grains, long long nimp, const ProgressFn &fn)
        : events_(events), grains_(grains), step_(progress_step(events, nimp)), next_(step_), fn_(fn)
    {
    }

    void add(long long done, double last_uniform)
    {
        const long long total = done_.fetch_add(done) + done;
        const long long shown = total / grains_;
        if (!fn_ || shown < next_.load() || next_.load() >= events_)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        // Every step reached (the final count is shown by finish()).
        long long next = next_.load();
        while (next <= shown && next < events_) {
            fn_(next, last_uniform);
            next += step_;
        }
        next_.store(next);
    }

    void finish(double last_uniform)
    {
        if (fn_)
            fn_(events_, last_uniform);
    }

private:
    const long long events_, grains_, step_;
    std::atomic<long long> done_{0};
    std::atomic<long long> next_;
    std::mutex mutex_;
    const ProgressFn &fn_;
};

constexpr long long kProgressChunk = 4096;

void add_tally(GrainTally *sum, const GrainTally &t)
{
    sum->events += t.events;
    sum->inside += t.inside;
    for (int c = 0; c < 3; ++c)
        sum->retained[c] += t.retained[c];
}

// One block of events of one grain, counted into *out. False when a start
// point cannot be found. The counts of the block are kept in a local tally
// and added once at the end: the tallies of the threads lie side by side on
// the heap, and counting into them event by event would make the cores fight
// over the cache lines they share.
bool run_block(const McGrain &g, const double *S, int n, Rng &rng, long long count,
               ProgressBoard &board, GrainTally *out)
{
    GrainTally local;
    const Grain &body = g.body;
    const bool zoned = g.zonation.active();
    const double rmax = g.zonation.max_ratio();
    long long since_report = 0;
    for (long long e = 0; e < count; ++e) {
        // Start point: uniform in the grain, kept with the local concentration.
        Vec3 p;
        for (long long trial = 0;; ++trial) {
            if (trial >= kMaxTrialsPerEvent)
                return false;
            const double u1 = rng.uniform(), u2 = rng.uniform(), u3 = rng.uniform();
            p = body.candidate(u1, u2, u3);
            if (!body.exact() && !body.contains(p))
                continue;
            ++local.inside;
            if (!zoned || rng.uniform() * rmax < g.zonation.ratio(body.depth(p)))
                break;
        }
        // Isotropic direction.
        const double uz = 1.0 - 2.0 * rng.uniform();
        const double phi = 2.0 * std::numbers::pi * rng.uniform();
        const double s = std::sqrt(std::max(0.0, 1.0 - uz * uz));
        const Vec3 u{s * std::cos(phi), s * std::sin(phi), uz};
        for (int c = 0; c < n; ++c)
            if (body.retains(p + S[c] * u))
                ++local.retained[c];
        ++local.events;
        if (++since_report == kProgressChunk) {
            board.add(since_report, rng.last());
            since_report = 0;
        }
    }
    board.add(since_report, rng.last());
    add_tally(out, local);
    return true;
}

}  // namespace

bool run_monte_carlo(const std::vector<McGrain> &grains, const double *S, int n,
                     const McSettings &settings, const ProgressFn &progress,
                     std::vector<GrainTally> *tallies, std::string *err)
{
    const long long ngrains = static_cast<long long>(grains.size());
    const long long per_grain = (settings.events + kBlockEvents - 1) / kBlockEvents;
    const long long nblocks = per_grain * ngrains;
    ProgressBoard board(settings.events, ngrains, settings.nimp, progress);

    std::atomic<long long> next_block{0};
    std::atomic<bool> failed{false};
    std::atomic<long long> failed_grain{ngrains};
    const int nthreads = static_cast<int>(std::max(1LL, std::min<long long>(settings.threads, nblocks)));
    std::vector<std::vector<GrainTally>> partial(nthreads, std::vector<GrainTally>(grains.size()));
    std::vector<double> last(nthreads, 0.0);

    auto worker = [&](int w) {
        for (;;) {
            const long long b = next_block.fetch_add(1);
            if (b >= nblocks || failed.load())
                return;
            const long long g = b / per_grain, j = b % per_grain;
            const long long count = std::min(kBlockEvents, settings.events - j * kBlockEvents);
            Rng rng(settings.seed, static_cast<std::uint64_t>(b));
            if (!run_block(grains[g], S, n, rng, count, board, &partial[w][g])) {
                failed.store(true);
                long long prev = failed_grain.load();
                while (g < prev && !failed_grain.compare_exchange_weak(prev, g)) {
                }
                return;
            }
            last[w] = rng.last();
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < nthreads; ++w) {
        // Without another thread the ones running take its blocks.
        try {
            pool.emplace_back(worker, w);
        } catch (...) {
            break;
        }
    }
    worker(0);
    for (std::thread &t : pool)
        t.join();

    if (failed.load()) {
        *err = "grain " + std::to_string(failed_grain.load() + 1) +
               ": no start point was found in " + std::to_string(kMaxTrialsPerEvent) +
               " trials: the zonation leaves it without parent nuclides";
        return false;
    }
    tallies->assign(grains.size(), GrainTally());
    for (int w = 0; w < nthreads; ++w)
        for (size_t g = 0; g < grains.size(); ++g)
            add_tally(&(*tallies)[g], partial[w][g]);
    board.finish(last[0]);
    return true;
}
