/*
 * Builds a Job for an inversion in a fixed order. It reads the sample, requires an observation for
 * every datum, reads the constraints, and prepares the models with the constraints' model error.
 * It then derives the history structure, checks it against the constraints, builds the prior and
 * both likelihoods, and tests one draw from the prior. Each step returns false at its first
 * failure with *message set. make_chains then builds and starts the requested chains from the
 * finished Job's settings, prior and likelihood.
 */
#include "job.h"

#include "inversion/sample_likelihood.h"

namespace inversion {

namespace {

// The observation a datum is fitted to, by its kind.
bool has_observation(const models::Datum &d)
{
    // Vitrinite needs a reflectance. AFT accepts either an age or a counts method other than None.
    // Every other system needs an age.
    switch (d.system) {
    case models::System::VR:
        return d.has_ro;
    case models::System::AFT:
        return d.has_age || d.counts.method != models::FtCounts::Method::None;
    default:
        return d.has_age;
    }
}

// Covers the same cases as has_observation, naming the sample columns that would supply the
// missing observation.
const char *observation_name(const models::Datum &d)
{
    switch (d.system) {
    case models::System::VR:
        return "no observed reflectance (ro_pct, ro_sd_pct)";
    case models::System::AFT:
        return "no observed age (age_Ma, age_sd_Ma) or counts (counts_file)";
    default:
        return "no observed age (age_Ma, age_sd_Ma)";
    }
}

Structure structure_of(const models::Sample &sample, const models::SampleSet &set)
{
    Structure s;
    s.offsets_m.clear();
    s.names.clear();
    // One offset and one name per site of the set, in site order, so summaries and output files
    // can index both by site.
    for (std::size_t i = 0; i < set.sites(); ++i) {
        s.offsets_m.push_back(set.offset_m(i));
        s.names.push_back(set.name(i));
    }
    s.profile = set.profile();
    // Each parameter is named as its kind, a colon and its grain, and keeps the prior's mean, sd
    // and bounds.
    for (const models::GrainParameter &p : set.parameters())
        s.parameters.push_back({std::string(models::parameter_name(p.kind)) + ":" + sample.data[p.datum].grain, p.mean,
                                p.sd, p.lo, p.hi});
    return s;
}

}  // namespace

bool prepare_job(const JobOptions &options, Job *job, std::string *message)
{
    job->options = options;
    if (!models::read_sample(options.sample, &job->sample, message))
        return false;
    // The reader's warnings are copied before any check that can fail, so they are kept even when
    // the job is refused.
    job->warnings = job->sample.warnings;
    for (const models::Datum &d : job->sample.data)
        if (!has_observation(d)) {
            *message = options.sample + ":" + std::to_string(d.line) + ": grain " + d.grain + ": "
                       + observation_name(d) + ": an inversion needs one for every datum";
            return false;
        }
    if (!read_constraints(options.constraints, &job->constraints, message))
        return false;
    models::ModelSettings settings;
    // The same model error goes into the models' settings and into the SampleLikelihood below.
    settings.model_error = job->constraints.model_error;
    if (!job->model.prepare(job->sample, settings, message))
        return false;
    job->structure = structure_of(job->sample, job->model);
    // check_structure reports a mismatch as a non-empty message; an empty string means the
    // structure fits the constraints.
    if (const std::string fault = check_structure(job->constraints, job->structure); !fault.empty()) {
        *message = fault;
        return false;
    }
    job->prior = std::make_unique<Prior>(job->constraints, job->structure);
    job->data = std::make_unique<SampleLikelihood>(job->sample, job->model, job->constraints.model_error);
    // data is always built, so predictions can be made even when the chains sample the prior
    // through NoLikelihood.
    if (options.settings.prior_only)
        job->likelihood = std::make_unique<NoLikelihood>();
    else
        job->likelihood = job->data->copy();
    // A prior that cannot be drawn from is refused before anything is
    // written (the chains draw again, each from its own stream).
    Rng rng(options.settings.seed, static_cast<std::uint64_t>(-1));
    PathState probe;
    return job->prior->draw(rng, &probe, message);
}

bool make_chains(const Job &job, const std::vector<int> &indices, std::vector<Chain> *out, std::string *message)
{
    out->clear();
    out->reserve(indices.size());
    for (int c : indices) {
        out->emplace_back(c, job.options.settings, *job.prior, *job.likelihood);
        std::string why;
        // Stops at the first chain that cannot start, reporting its number 1-based. The chains
        // built so far stay in *out.
        if (!out->back().start(&why)) {
            *message = "chain " + std::to_string(c + 1) + " could not start: " + why;
            return false;
        }
    }
    return true;
}

std::vector<std::string> parameter_names(const Job &job)
{
    std::vector<std::string> out;
    for (const ParameterPrior &p : job.structure.parameters)
        out.push_back(p.name);
    return out;
}

}  // namespace inversion
