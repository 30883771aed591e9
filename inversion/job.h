// What an inversion needs, read and checked before any chain starts, and what
// it yields once the chains are done: shared by histinv, histinv-mpi, the
// resume of an interrupted run and the Python module.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "inversion/constraints.h"
#include "inversion/likelihood.h"
#include "inversion/prior.h"
#include "inversion/sample_likelihood.h"
#include "inversion/sampler.h"
#include "models/sample.h"
#include "models/sample_set.h"

namespace inversion {

struct JobOptions {
    std::string sample, constraints;
    SamplerSettings settings;
    int chains = 4;
};

struct Job {
    JobOptions options;
    models::Sample sample;
    Constraints constraints;
    models::SampleSet model;
    Structure structure;
    std::unique_ptr<Prior> prior;
    // The data's likelihood (for predictions, even with prior_only), and
    // the one the chains sample with (NoLikelihood with prior_only).
    std::unique_ptr<SampleLikelihood> data;
    std::unique_ptr<Likelihood> likelihood;
    // Warnings of the readers (values possible but unusual).
    std::vector<std::string> warnings;
};

// Reads the sample (every datum must have its observation) and the
// constraints, prepares the models, the shape of the histories (a profile,
// the grain parameters) and the prior, and checks that the prior can be
// drawn from. False with *message (one line naming the file, the line and
// the value) otherwise.
bool prepare_job(const JobOptions &options, Job *job, std::string *message);

// The chains `indices` of the run, each with its first history drawn (or,
// with resume bytes, loaded from them). False, with *message, when one
// cannot start.
bool make_chains(const Job &job, const std::vector<int> &indices, std::vector<Chain> *out, std::string *message);

// The names of the grain parameters a history carries, in order.
std::vector<std::string> parameter_names(const Job &job);

}  // namespace inversion
