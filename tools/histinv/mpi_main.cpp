// histinv-mpi: histinv with its chains spread over the processes of an MPI
// run (mpirun -np P histinv-mpi ...). Process r runs the chains c with
// c mod P = r, each on its own random stream; process 0 gathers them and
// writes the same files, byte for byte, as histinv with the same seed.
#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "histinv.h"
#include "inversion/run.h"
#include "inversion/transfer.h"
#include "io/files.h"

namespace {

// Whether every process succeeded.
bool all_ok(bool ok)
{
    int mine = ok ? 1 : 0, all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return all == 1;
}

// The packed results of every process, on process 0.
std::vector<std::string> gather(const std::string &mine, int rank, int size)
{
    int length = static_cast<int>(mine.size());
    std::vector<int> lengths(size), offsets(size);
    MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::string all;
    if (rank == 0) {
        int total = 0;
        for (int r = 0; r < size; ++r) {
            offsets[r] = total;
            total += lengths[r];
        }
        all.resize(total);
    }
    MPI_Gatherv(mine.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR, 0,
                MPI_COMM_WORLD);
    std::vector<std::string> parts;
    if (rank == 0)
        for (int r = 0; r < size; ++r)
            parts.push_back(all.substr(offsets[r], lengths[r]));
    return parts;
}

// One process's chains as bytes: for each, its length (8 bytes) then itself.
std::string pack_all(const std::vector<inversion::ChainResult> &chains)
{
    std::string out;
    for (const inversion::ChainResult &c : chains) {
        const std::string one = inversion::pack(c);
        const std::uint64_t n = one.size();
        out.append(reinterpret_cast<const char *>(&n), sizeof n);
        out += one;
    }
    return out;
}

bool unpack_all(const std::string &bytes, std::vector<inversion::ChainResult> *out)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::uint64_t n;
        if (bytes.size() - at < sizeof n)
            return false;
        std::memcpy(&n, bytes.data() + at, sizeof n);
        at += sizeof n;
        inversion::ChainResult c;
        if (n > bytes.size() - at || !inversion::unpack(bytes.substr(at, n), &c))
            return false;
        at += n;
        out->push_back(std::move(c));
    }
    return true;
}

int run(int argc, char **argv, int rank, int size)
{
    HistinvOptions options;
    std::string message;
    bool ok = histinv_options(argc, argv, &options, &message);
    if (ok && options.help) {
        if (rank == 0)
            std::fputs(histinv_help(true).c_str(), stdout);
        return 0;
    }
    Job job;
    ok = ok && prepare_job(options, rank == 0, &job, &message);
    if (!all_ok(ok)) {
        if (rank == 0)
            std::fprintf(stderr, "histinv-mpi: %s\n", message.empty() ? "another process failed" : message.c_str());
        return 1;
    }

    const int threads = options.threads > 0 ? options.threads : 1;
    std::vector<int> chains;
    for (int c = rank; c < options.chains; c += size)
        chains.push_back(c);
    const inversion::Prior prior(job.constraints);
    const std::unique_ptr<inversion::Likelihood> likelihood = likelihood_of(job);
    inversion::Progress progress;
    ProgressLine line((options.settings.burnin + options.settings.iterations) * static_cast<long>(chains.size()),
                      &progress);
    const auto start = std::chrono::steady_clock::now();
    std::vector<inversion::ChainResult> mine = inversion::run_chains(
        chains, threads, options.settings, prior, *likelihood, &progress, [&] {
            if (rank == 0)
                line.update();
        });
    if (rank == 0)
        line.finish();

    const std::vector<std::string> parts = gather(pack_all(mine), rank, size);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ok = true;
    if (rank == 0) {
        std::vector<inversion::ChainResult> all;
        for (const std::string &p : parts)
            if (!unpack_all(p, &all)) {
                ok = false;
                message = "the results of a process came back damaged";
            }
        std::sort(all.begin(), all.end(),
                  [](const inversion::ChainResult &a, const inversion::ChainResult &b) { return a.chain < b.chain; });
        ok = ok && finish_job(job, std::move(all), std::min(threads, options.chains), size, seconds, &message);
        if (!ok)
            std::fprintf(stderr, "histinv-mpi: %s\n", message.c_str());
    }
    return all_ok(ok) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    MPI_Init(&argc, &argv);
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    const int status = run(argc, argv, rank, size);
    MPI_Finalize();
    return status;
}
