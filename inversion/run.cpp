#include "run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace inversion {

std::vector<ChainResult> run_chains(const std::vector<int> &chains, int threads, const SamplerSettings &settings,
                                    const Prior &prior, const Likelihood &likelihood,
                                    Progress *progress, const std::function<void()> &tick)
{
    std::vector<ChainResult> results(chains.size());
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = std::max(1, std::min(threads, static_cast<int>(chains.size())));
    auto worker = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < chains.size();)
            results[i] = run_chain(chains[i], settings, prior, likelihood, progress);
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_all();
    };
    std::vector<std::thread> pool;
    const int count = running;
    for (int t = 0; t < count; ++t)
        pool.emplace_back(worker);
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(500), [&] { return running == 0; }))
            if (tick) {
                lock.unlock();
                tick();
                lock.lock();
            }
    }
    for (std::thread &t : pool)
        t.join();
    return results;
}

}  // namespace inversion
