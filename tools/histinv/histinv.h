// histinv: the inversion of a sample into thermal histories. What the
// threaded and the MPI programs share: the options, the checked inputs, the
// progress line and the report.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "inversion/constraints.h"
#include "inversion/likelihood.h"
#include "inversion/output.h"
#include "inversion/prior.h"
#include "inversion/sampler.h"
#include "models/sample.h"
#include "models/sample_model.h"

struct HistinvOptions {
    std::string sample, constraints, output;
    inversion::SamplerSettings settings;
    int chains = 4;
    int threads = 0;          // 0: every core
    bool help = false;
};

// The help text of histinv, or of histinv-mpi.
std::string histinv_help(bool mpi);

// Reads the command line. False with *message (one line) on an unknown
// option, a missing or invalid value, or a missing -s, -c or -o.
bool histinv_options(int argc, char **argv, HistinvOptions *out, std::string *message);

// Everything a run needs, read and checked before any chain starts.
struct Job {
    HistinvOptions options;
    models::Sample sample;
    inversion::Constraints constraints;
    models::SampleModel model;
};

// Reads the sample (every datum must have an observed age) and the
// constraints, prepares the model, checks that the prior can be drawn from,
// and (with make_output) makes the output folder. False with *message (one
// line) otherwise; nothing is written then.
bool prepare_job(const HistinvOptions &options, bool make_output, Job *job, std::string *message);

// The likelihood of the job's data (none with --prior-only).
std::unique_ptr<inversion::Likelihood> likelihood_of(const Job &job);

// The progress line on standard error, when it is a terminal.
class ProgressLine {
public:
    ProgressLine(long total_iterations, const inversion::Progress *progress);
    void update();
    void finish();

private:
    bool shown_;
    long total_;
    const inversion::Progress *progress_;
    std::chrono::steady_clock::time_point start_;
};

// Writes the report of the chains (in chain order) into the output folder.
bool finish_job(const Job &job, std::vector<inversion::ChainResult> chains, int threads, int processes,
                double seconds, std::string *message);
