// histinv: the thermal histories allowed by a sample's ages and track
// lengths. Reads the options, the sample and the constraints, runs the
// chains on threads, and writes the results.
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>

#include "histinv.h"
#include "inversion/run.h"
#include "io/files.h"

namespace {

int fail(const std::string &message)
{
    std::fprintf(stderr, "histinv: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    HistinvOptions options;
    std::string message;
    if (!histinv_options(argc, argv, &options, &message))
        return fail(message);
    if (options.help) {
        std::fputs(histinv_help(false).c_str(), stdout);
        return finish_with_stdout_check(0, "histinv: standard output cannot be written");
    }
    Job job;
    if (!prepare_job(options, true, &job, &message))
        return fail(message);

    const int threads = options.threads > 0 ? options.threads
                                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> chains(options.chains);
    std::iota(chains.begin(), chains.end(), 0);
    const inversion::Prior prior(job.constraints);
    const std::unique_ptr<inversion::Likelihood> likelihood = likelihood_of(job);
    inversion::Progress progress;
    ProgressLine line((options.settings.burnin + options.settings.iterations) * options.chains, &progress);
    const auto start = std::chrono::steady_clock::now();
    std::vector<inversion::ChainResult> results =
        inversion::run_chains(chains, threads, options.settings, prior, *likelihood, &progress, [&] { line.update(); });
    line.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!finish_job(job, std::move(results), std::min(threads, options.chains), 1, seconds, &message))
        return fail(message);
    return 0;
}
