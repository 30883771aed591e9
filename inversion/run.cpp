/*
 * Runs a list of chains on a pool of threads so that a caller can wait for them, stop them, or
 * take snapshots while they run. Each thread runs work(), which advances its own chains slice by
 * slice and reads stop_ and request_ under mutex_ between slices. snapshot() raises request_ and
 * waits on changed_ until each live thread has saved its chains for that request or has ended.
 * Every shared field is guarded by mutex_; each chain is touched only by its own thread.
 */
#include "run.h"

#include <algorithm>
#include <exception>

namespace inversion {

namespace {

// Iterations of a chain between two looks at the stop and save requests:
// about a tenth of a second of sampling.
constexpr long kSlice = 100;

}  // namespace

// The thread count is clamped to [1, number of chains]: 8 threads for 3 chains gives 3, and an
// empty list still gives 1.
ChainRunner::ChainRunner(std::vector<Chain> *chains, int threads, Progress *progress)
    : chains_(chains), threads_(std::max(1, std::min(threads, static_cast<int>(chains->size())))),
      progress_(progress), answered_(static_cast<std::size_t>(threads_), 0),
      ended_(static_cast<std::size_t>(threads_), false), saved_(chains->size())
{
}

ChainRunner::~ChainRunner()
{
    // Stopping before joining means the destructor waits only for the current slices, not for the
    // chains to finish.
    request_stop();
    join();
}

void ChainRunner::start()
{
    // Set before any thread exists, so wait_for cannot see zero while the threads are still
    // starting.
    running_ = threads_;
    for (int t = 0; t < threads_; ++t)
        pool_.emplace_back([this, t] { work(t); });
}

void ChainRunner::save_mine(int thread)
{
    for (std::size_t c = static_cast<std::size_t>(thread); c < chains_->size(); c += static_cast<std::size_t>(threads_)) {
        // The slow save runs outside the lock; only storing the bytes holds it.
        std::string bytes = (*chains_)[c].save();
        const std::lock_guard<std::mutex> lock(mutex_);
        saved_[c] = std::move(bytes);
    }
}

void ChainRunner::work(int thread)
{
    try {
        for (;;) {
            bool any = false;
            for (std::size_t c = static_cast<std::size_t>(thread); c < chains_->size();
                 c += static_cast<std::size_t>(threads_)) {
                Chain &chain = (*chains_)[c];
                if (!chain.done()) {
                    chain.advance(kSlice, progress_);
                    any = true;
                }
            }
            long request;
            bool stop;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                request = request_;
                stop = stop_;
            }
            // A snapshot newer than the last one this thread answered: its chains are saved now,
            // between slices, and the request is recorded so snapshot() counts it as answered.
            if (request > answered_[static_cast<std::size_t>(thread)]) {
                save_mine(thread);
                const std::lock_guard<std::mutex> lock(mutex_);
                answered_[static_cast<std::size_t>(thread)] = request;
                changed_.notify_all();
            }
            // A pending snapshot is answered before the thread leaves, even when stopping.
            if (!any || stop)
                break;
        }
    } catch (const std::exception &e) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Only the first exception is kept; setting stop_ makes the other threads end after their
        // current slice.
        if (error_.empty())
            error_ = e.what();
        stop_ = true;
    }
    // Once a thread has ended, its chains no longer change: a snapshot
    // takes their bytes from here.
    save_mine(thread);
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_[static_cast<std::size_t>(thread)] = true;
    --running_;
    changed_.notify_all();
}

bool ChainRunner::wait_for(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, time, [&] { return running_ == 0; });
}

void ChainRunner::request_stop()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
}

std::vector<std::string> ChainRunner::snapshot()
{
    std::unique_lock<std::mutex> lock(mutex_);
    const long request = ++request_;
    // Example: for request 3, a live thread that has answered only 2 keeps this waiting; an ended
    // thread never does.
    changed_.wait(lock, [&] {
        for (int t = 0; t < threads_; ++t)
            if (!ended_[static_cast<std::size_t>(t)] && answered_[static_cast<std::size_t>(t)] < request)
                return false;
        return true;
    });
    return saved_;
}

void ChainRunner::join()
{
    for (std::thread &t : pool_)
        if (t.joinable())
            t.join();
    // Clearing the pool turns a second join, such as the destructor's after run_to_end, into a
    // no-op.
    pool_.clear();
}

std::string ChainRunner::error() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

bool run_to_end(std::vector<Chain> *chains, int threads, Progress *progress, std::string *message)
{
    ChainRunner runner(chains, threads, progress);
    runner.start();
    runner.join();
    *message = runner.error();
    return message->empty();
}

}  // namespace inversion
