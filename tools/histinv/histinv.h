// histinv: the inversion of a sample into thermal histories. What the
// threaded and the MPI programs share: the options, the run itself (set-up,
// chains, progress, checkpoints, results), and what differs between one
// process and several (the Team).
#pragma once

#include <string>
#include <vector>

#include "inversion/sampler.h"

struct HistinvOptions {
    std::string sample, constraints, output;
    std::string resume;           // --resume OUTDIR
    inversion::SamplerSettings settings;
    int chains = 4;
    int threads = 0;              // 0: every core (under MPI: 1 per process)
    bool help = false;
    bool overwrite = false, quiet = false, progress_json = false, strict = false;
    double checkpoint_minutes = 5;
    // Figures.
    std::string title, truth;
    int dpi = 150;
    bool envelopes = false;
};

// The help text of histinv, or of histinv-mpi.
std::string histinv_help(bool mpi);

// Reads the command line (argv[1] on) of `program` (which messages name).
// False with *message (one line) on an unknown option, a missing or invalid
// value, a missing -s, -c or -o, or options given with --resume that the
// resumed run takes from its record.
bool histinv_options(int argc, const char *const *argv, const char *program, HistinvOptions *out,
                     std::string *message);

// What differs between a run in one process and one spread over the
// processes of an MPI job: how they agree and what they send each other.
// Process 0 writes the files.
class Team {
public:
    virtual ~Team() = default;
    virtual int rank() const = 0;
    virtual int size() const = 0;
    // Whether every process says yes, and whether any does.
    virtual bool all(bool mine) = 0;
    virtual bool any(bool mine) = 0;
    // The value of process 0, on every process.
    virtual bool from_first(bool mine) = 0;
    // The sum over the processes.
    virtual double sum(double mine) = 0;
    // Every process's bytes, in process order, on process 0 (empty elsewhere).
    virtual std::vector<std::string> gather(const std::string &mine) = 0;
};

// The one process of histinv.
class SoloTeam : public Team {
public:
    int rank() const override { return 0; }
    int size() const override { return 1; }
    bool all(bool mine) override { return mine; }
    bool any(bool mine) override { return mine; }
    bool from_first(bool mine) override { return mine; }
    double sum(double mine) override { return mine; }
    std::vector<std::string> gather(const std::string &mine) override { return {mine}; }
};

// The whole program (options to exit status) in a team of processes;
// `program` names it in messages ("histinv" or "histinv-mpi").
int histinv_main(int argc, const char *const *argv, Team &team, const char *program);
