// Runs chains on threads, so that they can be watched, saved while they
// run, and stopped.
//
// Each of T threads owns the chains t, t + T, t + 2T, ... of the list and
// advances them in turn by short slices, so that all chains progress
// together and any of them can be saved between two slices. A chain's
// samples depend on its own random stream alone: the slices, the threads
// and the moment of a save change nothing in them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "inversion/sampler.h"

namespace inversion {

class ChainRunner {
public:
    // The chains must be started (or loaded) and outlive the runner.
    ChainRunner(std::vector<Chain> *chains, int threads, Progress *progress);
    ~ChainRunner();
    ChainRunner(const ChainRunner &) = delete;
    ChainRunner &operator=(const ChainRunner &) = delete;

    // Starts the threads.
    void start();
    // Waits until every thread has ended or the time has passed; true when
    // every thread has ended (all chains done, stopped, or failed).
    bool wait_for(std::chrono::milliseconds time);
    // Asks every thread to stop after its current slice.
    void request_stop();
    // The saved bytes of every chain, in list order, each taken between two
    // of its slices; waits for the threads to reach a slice's end.
    std::vector<std::string> snapshot();
    // Waits for every thread to end.
    void join();
    // The first fault a thread met (an exception of a chain), or "".
    std::string error() const;

private:
    void work(int thread);
    void save_mine(int thread);

    std::vector<Chain> *chains_;
    int threads_;
    Progress *progress_;
    std::vector<std::thread> pool_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    int running_ = 0;
    long request_ = 0;                 // the snapshot asked for
    std::vector<long> answered_;       // per thread, the last snapshot it saved for
    std::vector<bool> ended_;          // per thread
    std::vector<std::string> saved_;   // per chain
    std::string error_;
};

// Every chain of the list advanced to its end on up to `threads` threads
// (the simple case: no progress, no saves). False, with *message, when a
// chain failed.
bool run_to_end(std::vector<Chain> *chains, int threads, Progress *progress, std::string *message);

}  // namespace inversion
