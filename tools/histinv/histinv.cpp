#include "histinv.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "io/numbers.h"

namespace {

const char *const kHelpMiddle =
    "  -s SAMPLE.csv    the sample (as for histpred); every datum needs age_Ma and\n"
    "                   age_sd_Ma\n"
    "  -c CONSTRAINTS   the prior: start box, present temperature, boxes, number of\n"
    "                   nodes, node temperatures, model error (one statement a line)\n"
    "  -o OUTDIR        folder of the results (made if missing)\n"
    "  -n ITERATIONS    iterations per chain after burn-in (default 100000)\n"
    "  -b BURNIN        burn-in iterations per chain (default half of -n)\n"
    "  --chains K       number of chains (default 4)\n"
    "  -j THREADS       threads (default: every core; under MPI, 1 per process)\n"
    "  --seed S         seed of the random streams (default 1); the same seed gives\n"
    "                   the same files for any -j and any number of MPI processes\n"
    "  --thin M         keep every M-th iteration (default: at most 10000 per chain)\n"
    "  --prior-only     sample the prior alone (no likelihood)\n"
    "  -h, --help       print this help and exit\n"
    "\n"
    "Constraints file (# starts a comment):\n"
    "  start    t_min t_max T_min T_max   box of the oldest node (Ma, negative; C)\n"
    "  present  T_mean T_sd               today's temperature, Gaussian (default 10 10)\n"
    "  box      t_min t_max T_min T_max   the path passes through this box\n"
    "  nodes    k_min k_max               number of free nodes (default 0 8)\n"
    "  trange   T_low T_high              free nodes' temperatures (default 0 and\n"
    "                                     the start box's T_max)\n"
    "  model_error f                      model error, a fraction of each age\n"
    "\n"
    "Results in OUTDIR: chain_<c>.csv, summary.csv, maxlik.hst, predictions.csv,\n"
    "diagnostics.txt, and the figures paths, ages, lengths_<grain> and traces\n"
    "(PNG and SVG). Exit status 0, or 1 with a message on standard error.\n";

}  // namespace

std::string histinv_help(bool mpi)
{
    const std::string name = mpi ? "histinv-mpi" : "histinv";
    std::string text = name + ": thermal histories allowed by a sample's ages and track lengths\n\n";
    if (mpi)
        text += "Usage: mpirun -np P histinv-mpi -s SAMPLE.csv -c CONSTRAINTS -o OUTDIR [options]\n"
                "       (the chains are spread over the P processes; the options are those of\n"
                "       histinv)\n\n";
    else
        text += "Usage: histinv -s SAMPLE.csv -c CONSTRAINTS -o OUTDIR [-n ITERATIONS] [-b BURNIN]\n"
                "               [--chains K] [-j THREADS] [--seed S] [--thin M] [--prior-only]\n\n";
    return text + kHelpMiddle;
}

namespace {

bool long_value(const char *text, long lo, long hi, long *out)
{
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        return false;
    *out = static_cast<long>(v);
    return true;
}

}  // namespace

bool histinv_options(int argc, char **argv, HistinvOptions *out, std::string *message)
{
    HistinvOptions o;
    bool burnin_given = false, thin_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            *out = o;
            return true;
        }
        if (arg == "--prior-only") {
            o.settings.prior_only = true;
            continue;
        }
        static const char *const with_value[] = {"-s", "-c", "-o", "-n", "-b", "--chains", "-j", "--seed", "--thin"};
        if (std::find(std::begin(with_value), std::end(with_value), arg) == std::end(with_value)) {
            *message = "unknown option \"" + arg + "\" (histinv -h lists the options)";
            return false;
        }
        if (i + 1 >= argc) {
            *message = "option " + arg + " needs a value";
            return false;
        }
        const char *value = argv[++i];
        long v = 0;
        auto number = [&](long lo, long hi) {
            if (long_value(value, lo, hi, &v))
                return true;
            *message = "option " + arg + ": \"" + value + "\" is not a whole number from " + std::to_string(lo)
                       + " to " + std::to_string(hi);
            return false;
        };
        if (arg == "-s")
            o.sample = value;
        else if (arg == "-c")
            o.constraints = value;
        else if (arg == "-o")
            o.output = value;
        else if (arg == "-n") {
            if (!number(1, 1000000000))
                return false;
            o.settings.iterations = v;
        } else if (arg == "-b") {
            if (!number(0, 1000000000))
                return false;
            o.settings.burnin = v;
            burnin_given = true;
        } else if (arg == "--chains") {
            if (!number(1, 1000))
                return false;
            o.chains = static_cast<int>(v);
        } else if (arg == "-j") {
            if (!number(1, 1024))
                return false;
            o.threads = static_cast<int>(v);
        } else if (arg == "--seed") {
            errno = 0;
            char *end = nullptr;
            const unsigned long long s = std::strtoull(value, &end, 10);
            if (end == value || *end != '\0' || errno == ERANGE || value[0] == '-') {
                *message = "option --seed: \"" + std::string(value) + "\" is not a whole number from 0 to "
                           + std::to_string(ULLONG_MAX);
                return false;
            }
            o.settings.seed = s;
        } else if (arg == "--thin") {
            if (!number(1, 1000000000))
                return false;
            o.settings.thin = v;
            thin_given = true;
        }
    }
    if (o.sample.empty() || o.constraints.empty() || o.output.empty()) {
        *message = "a sample (-s), constraints (-c) and an output folder (-o) are needed (histinv -h for help)";
        return false;
    }
    if (!burnin_given)
        o.settings.burnin = o.settings.iterations / 2;
    if (!thin_given)
        o.settings.thin = (o.settings.iterations + 9999) / 10000;
    *out = o;
    return true;
}

bool prepare_job(const HistinvOptions &options, bool make_output, Job *job, std::string *message)
{
    job->options = options;
    if (!models::read_sample(options.sample, &job->sample, message))
        return false;
    for (const models::Datum &d : job->sample.data)
        if (!d.has_age) {
            *message = options.sample + ":" + std::to_string(d.line) + ": grain " + d.grain
                       + ": no observed age (age_Ma, age_sd_Ma): an inversion needs one for every datum";
            return false;
        }
    if (!inversion::read_constraints(options.constraints, &job->constraints, message))
        return false;
    models::ModelSettings settings;
    settings.model_error = job->constraints.model_error;
    if (!job->model.prepare(job->sample, settings, message))
        return false;
    const inversion::Prior prior(job->constraints);
    inversion::Rng rng(options.settings.seed, 0);
    inversion::PathState probe;
    if (!prior.draw(rng, &probe)) {
        const int k = job->constraints.k_max;
        *message = options.constraints + ": no history passes through every box with at most " + std::to_string(k)
                   + (k == 1 ? " free node" : " free nodes");
        return false;
    }
    return !make_output || inversion::make_folder(options.output, message);
}

std::unique_ptr<inversion::Likelihood> likelihood_of(const Job &job)
{
    if (job.options.settings.prior_only)
        return std::make_unique<inversion::NoLikelihood>();
    return std::make_unique<inversion::SampleLikelihood>(job.model);
}

ProgressLine::ProgressLine(long total_iterations, const inversion::Progress *progress)
    : shown_(::isatty(STDERR_FILENO) != 0), total_(total_iterations), progress_(progress),
      start_(std::chrono::steady_clock::now())
{
}

void ProgressLine::update()
{
    if (!shown_)
        return;
    const long done = progress_->iterations.load(std::memory_order_relaxed);
    const long accepted = progress_->accepted.load(std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    const long left = rate > 0 ? static_cast<long>((total_ - done) / rate) : 0;
    std::fprintf(stderr, "\rhistinv: %ld of %ld iterations (%.1f %%), %.0f per second, %.0f %% accepted, "
                         "%ld min %02ld s left ",
                 done, total_, 100.0 * done / total_, rate, done ? 100.0 * accepted / done : 0.0, left / 60,
                 left % 60);
    std::fflush(stderr);
}

void ProgressLine::finish()
{
    if (!shown_)
        return;
    update();
    std::fputc('\n', stderr);
}

bool finish_job(const Job &job, std::vector<inversion::ChainResult> chains, int threads, int processes,
                double seconds, std::string *message)
{
    inversion::Report report;
    report.sample_path = job.options.sample;
    report.constraints_path = job.options.constraints;
    report.sample = &job.sample;
    report.constraints = &job.constraints;
    report.settings = &job.options.settings;
    report.chains = std::move(chains);
    report.threads = threads;
    report.processes = processes;
    report.seconds = seconds;
    return inversion::write_report(job.options.output, report, job.model, message);
}
