// histinv-mpi: histinv with its chains spread over the processes of an MPI
// run (mpirun -np P histinv-mpi ...). Process r runs the chains c with
// c mod P = r, each on its own random stream; process 0 gathers them and
// writes the same files, byte for byte, as histinv with the same seed.
#include <mpi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "histinv.h"

namespace {

// Messages of at most 1 GiB: MPI counts are ints.
constexpr std::uint64_t kChunk = std::uint64_t(1) << 30;

class MpiTeam : public Team {
public:
    MpiTeam()
    {
        MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
        MPI_Comm_size(MPI_COMM_WORLD, &size_);
    }
    int rank() const override { return rank_; }
    int size() const override { return size_; }
    bool all(bool mine) override { return reduce(mine ? 1 : 0, MPI_MIN) == 1; }
    bool any(bool mine) override { return reduce(mine ? 1 : 0, MPI_MAX) == 1; }
    bool from_first(bool mine) override
    {
        int v = mine ? 1 : 0;
        MPI_Bcast(&v, 1, MPI_INT, 0, MPI_COMM_WORLD);
        return v == 1;
    }
    double sum(double mine) override
    {
        double all = 0;
        MPI_Allreduce(&mine, &all, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
        return all;
    }
    std::vector<std::string> gather(const std::string &mine) override
    {
        std::vector<std::string> parts;
        if (rank_ != 0) {
            std::uint64_t n = mine.size();
            MPI_Send(&n, 1, MPI_UINT64_T, 0, 0, MPI_COMM_WORLD);
            for (std::uint64_t at = 0; at < n; at += kChunk)
                MPI_Send(mine.data() + at, static_cast<int>(std::min(kChunk, n - at)), MPI_CHAR, 0, 1, MPI_COMM_WORLD);
            return parts;
        }
        parts.push_back(mine);
        for (int r = 1; r < size_; ++r) {
            std::uint64_t n = 0;
            MPI_Recv(&n, 1, MPI_UINT64_T, r, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            std::string part(n, '\0');
            for (std::uint64_t at = 0; at < n; at += kChunk)
                MPI_Recv(part.data() + at, static_cast<int>(std::min(kChunk, n - at)), MPI_CHAR, r, 1, MPI_COMM_WORLD,
                         MPI_STATUS_IGNORE);
            parts.push_back(std::move(part));
        }
        return parts;
    }

private:
    int reduce(int mine, MPI_Op op)
    {
        int all = 0;
        MPI_Allreduce(&mine, &all, 1, MPI_INT, op, MPI_COMM_WORLD);
        return all;
    }
    int rank_ = 0, size_ = 1;
};

}  // namespace

int main(int argc, char **argv)
{
    MPI_Init(&argc, &argv);
    int status = 0;
    {
        MpiTeam team;
        status = histinv_main(argc, argv, team, "histinv-mpi");
    }
    MPI_Finalize();
    return status;
}
