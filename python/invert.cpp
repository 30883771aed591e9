// invert: the chains of histinv, run on threads while Python goes on, and
// their results as NumPy arrays.
#include <chrono>
#include <climits>
#include <cstdio>
#include <numeric>
#include <thread>

#include <pybind11/stl.h>

#include "inversion/diagnostics.h"
#include "inversion/job.h"
#include "inversion/output.h"
#include "inversion/run.h"
#include "inversion/summary.h"
#include "thermochron.h"

namespace thermochron {

using namespace pybind11::literals;

namespace {

// A whole number argument within [lo, hi].
long long whole(const py::object &v, const char *name, long long lo, long long hi)
{
    // bool is rejected although it is an int; anything with __index__, such as a NumPy integer, is
    // accepted. Values outside long long set overflow instead of raising, so iterations=0 and
    // iterations=10**30 both give "is not a whole number from 1 to 1000000000".
    if (py::isinstance<py::bool_>(v) || !py::hasattr(v, "__index__"))
        throw py::type_error(std::string(name) + ": a whole number is needed");
    int overflow = 0;
    const long long x = PyLong_AsLongLongAndOverflow(py::int_(v).ptr(), &overflow);
    if (overflow != 0 || x < lo || x > hi)
        throw Error(std::string(name) + ": " + py::str(v).cast<std::string>() + " is not a whole number from "
                    + std::to_string(lo) + " to " + std::to_string(hi));
    return x;
}

// The job options plus the two settings used only while the chains run: the thread count and
// whether progress is shown.
struct Run {
    inversion::JobOptions job;
    int threads = 1;
    bool progress = false;
};

// The arguments, with histinv's ranges and defaults: a burn-in of half the
// iterations, at most 10000 rows kept per chain, every core.
Run run_of(const SampleData &s, const inversion::Constraints &c, const InvertOptions &o)
{
    Run r;
    r.job.sample = s.sample.path;
    r.job.constraints = c.path;
    inversion::SamplerSettings &st = r.job.settings;
    st.iterations = whole(o.iterations, "iterations", 1, 1000000000);
    // Burn-in and thinning, when None, are derived from the iteration count by histinv's defaults.
    st.burnin =
        o.burnin.is_none() ? inversion::default_burnin(st.iterations) : whole(o.burnin, "burnin", 0, 1000000000);
    st.thin = o.thin.is_none() ? inversion::default_thin(st.iterations) : whole(o.thin, "thin", 1, 1000000000);
    st.prior_only = o.prior_only;
    r.job.chains = static_cast<int>(whole(o.chains, "chains", 1, 1000));
    // The seed spans the whole unsigned long long range, beyond whole's signed bounds, so it has
    // its own check.
    if (py::isinstance<py::bool_>(o.seed) || !py::hasattr(o.seed, "__index__"))
        throw py::type_error("seed: a whole number is needed");
    // Negative or too large values make this conversion set a Python error rather than throw; that
    // error is cleared and replaced by the range message.
    st.seed = PyLong_AsUnsignedLongLong(py::int_(o.seed).ptr());
    if (PyErr_Occurred()) {
        PyErr_Clear();
        throw Error("seed: " + py::str(o.seed).cast<std::string>() + " is not a whole number from 0 to "
                    + std::to_string(ULLONG_MAX));
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one thread.
    r.threads = o.threads.is_none() ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))
                                    : static_cast<int>(whole(o.threads, "threads", 1, 1024));
    // By default progress is shown only when standard error is a terminal, so redirected output is
    // not filled with carriage returns.
    r.progress = o.progress.is_none() ? py::module_::import("sys").attr("stderr").attr("isatty")().cast<bool>()
                                      : static_cast<bool>(py::bool_(o.progress));
    return r;
}

// One line of progress on standard error, rewritten in place.
void show_progress(const inversion::Progress &p, const inversion::JobOptions &job, bool last)
{
    // The total counts burn-in and sampling across all chains: 1000 burn-in and 4000 iterations on
    // 4 chains give 20000. With at least one iteration and one chain it is never zero, so the
    // percentage below never divides by zero.
    const long total = (job.settings.burnin + job.settings.iterations) * job.chains;
    const long done = p.iterations.load();
    // The phase is still burn-in while the shared burn-in counter is below the burn-in of all
    // chains together.
    const bool burning = p.burnin.load() < job.settings.burnin * job.chains;
    char line[160];
    // The leading carriage return rewrites the same line; only the last report ends it with a
    // newline.
    std::snprintf(line, sizeof line, "\rinvert: %s, %ld of %ld iterations (%.1f %%)%s",
                  burning ? "burn-in" : "sampling", done, total, 100.0 * done / total, last ? "\n" : "");
    const py::object err = py::module_::import("sys").attr("stderr");
    err.attr("write")(line);
    err.attr("flush")();
}

// Runs the chains to their end on threads, without the GIL. Every tenth
// of a second the calling thread takes the GIL back to let Python handle
// its signals: a KeyboardInterrupt (or any exception a handler raises)
// stops the threads after their current slice and is raised once they have
// ended.
void run_chains(std::vector<inversion::Chain> *chains, const Run &r)
{
    inversion::Progress progress;
    bool interrupted = false;
    std::string error;
    {
        // Releasing the GIL lets the worker threads run and other Python threads go on while this
        // thread waits.
        py::gil_scoped_release released;
        inversion::ChainRunner runner(chains, r.threads, &progress);
        runner.start();
        int ticks = 0;
        while (!runner.wait_for(std::chrono::milliseconds(100))) {
            // The GIL is needed each pass for PyErr_CheckSignals and for writing to sys.stderr.
            py::gil_scoped_acquire held;
            // A nonzero result leaves the handler's exception set in Python; it is rethrown only
            // after the threads are joined.
            if (PyErr_CheckSignals() != 0) {
                interrupted = true;
                break;
            }
            // The wait is 100 ms, so progress is written about every half second.
            if (r.progress && ++ticks % 5 == 0)
                show_progress(progress, r.job, false);
        }
        // Stop is requested and the threads joined on every path, normal end or interrupt, so no
        // thread outlives the chains when the function returns or throws.
        runner.request_stop();
        runner.join();
        error = runner.error();
    }
    // error_already_set picks up the pending Python exception, so a KeyboardInterrupt reaches the
    // caller as it was raised.
    if (interrupted)
        throw py::error_already_set();
    if (r.progress)
        show_progress(progress, r.job, true);
    if (!error.empty())
        throw Error("a chain failed: " + error);
}

// Without a base object pybind11 copies the data, so the array owns its values and outlives the
// vector.
template <class T>
py::array_t<T> vector_array(const std::vector<T> &v)
{
    return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

// The points of a history, oldest first: (t Ma, T C) or, in a profile,
// (t Ma, T C, G C/km), as histinv writes them.
void append_nodes(const inversion::PathState &p, bool profile, std::vector<double> *out)
{
    const auto node = [&](const inversion::Node &n, double t) {
        out->push_back(t);
        out->push_back(n.T);
        if (profile)
            out->push_back(n.G);
    };
    // The start node keeps its own time, each inner node its own, and the present node is written
    // at time 0.
    node(p.start, p.start.t);
    for (const inversion::Node &n : p.nodes)
        node(n, n.t);
    node(p.present, 0);
}

// The values of v, row after row, as an array of `rows` rows.
py::array_t<double> matrix(const std::vector<double> &v, std::size_t rows, std::size_t width)
{
    // v must hold rows × width values, laid out row after row.
    py::array_t<double> a({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(width)});
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

py::dict chain_dict(const inversion::ChainResult &c, const inversion::Job &job)
{
    // Points of all kept histories are stacked into one matrix; history i occupies rows offsets[i]
    // to offsets[i+1], so histories of 3 and 4 points give offsets 0, 3, 7.
    const bool profile = job.structure.profile;
    const std::size_t width = profile ? 3 : 2;
    std::vector<double> nodes, params;
    std::vector<long long> offsets{0};
    for (const inversion::PathState &p : c.path) {
        append_nodes(p, profile, &nodes);
        offsets.push_back(static_cast<long long>(nodes.size() / width));
        params.insert(params.end(), p.params.begin(), p.params.end());
    }
    // The counters are widened to long long so NumPy receives 64-bit integer arrays.
    std::vector<long long> iteration(c.iteration.begin(), c.iteration.end()), k(c.k.begin(), c.k.end()),
        tried(c.tried.begin(), c.tried.end()), accepted(c.accepted.begin(), c.accepted.end());
    const std::size_t rows = c.path.size();
    return py::dict("iteration"_a = vector_array(iteration), "loglik"_a = vector_array(c.loglik),
                    "k"_a = vector_array(k), "nodes"_a = matrix(nodes, nodes.size() / width, width),
                    "offsets"_a = vector_array(offsets),
                    "parameters"_a = matrix(params, rows, job.structure.parameters.size()),
                    "kept"_a = matrix(c.kept, rows, job.likelihood->columns().size()),
                    "tried"_a = vector_array(tried), "accepted"_a = vector_array(accepted),
                    "evaluations"_a = c.evaluations);
}

// A temperature (or gradient) summary as a record array, under the names
// of histinv's summary.csv (or gradient.csv).
py::object summary_array(const inversion::TemperatureSummary &s, const char *unit)
{
    // The unit suffixes each name, so "C" gives mean_C, median_C, lo95_C and hi95_C; the names
    // array stays alive while structured reads its c_str pointers.
    const std::string u = unit;
    const std::string names[] = {"mean_" + u, "median_" + u, "lo95_" + u, "hi95_" + u};
    return structured({"time_Ma", names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str()},
                      {vector_array(s.time), vector_array(s.mean), vector_array(s.median), vector_array(s.lo95),
                       vector_array(s.hi95)},
                      s.time.size());
}

py::object summaries(const inversion::Report &r)
{
    const std::vector<const inversion::PathState *> paths = inversion::all_paths(r);
    const double oldest = r.job->constraints.start.t_min;
    const inversion::Structure &st = r.job->structure;
    // Without a profile there is one record array; with one, a dict maps each site's name to a
    // summary taken at that site's offset.
    if (!st.profile)
        return summary_array(inversion::summarise(paths, oldest, inversion::kSummaryTimes), "C");
    py::dict by_sample;
    for (std::size_t site = 0; site < st.names.size(); ++site)
        by_sample[py::str(st.names[site])] =
            summary_array(inversion::summarise(paths, oldest, inversion::kSummaryTimes, st.offsets_m[site]), "C");
    return by_sample;
}

// k is converted to doubles so both statistics take the same kind of series as the log-likelihood.
py::dict diagnostics(const inversion::Report &r)
{
    std::vector<std::vector<double>> loglik, k;
    for (const inversion::ChainResult &c : r.chains) {
        loglik.push_back(c.loglik);
        k.emplace_back(c.k.begin(), c.k.end());
    }
    return py::dict("rhat"_a = py::dict("loglik"_a = inversion::split_rhat(loglik), "k"_a = inversion::split_rhat(k)),
                    "ess"_a = py::dict("loglik"_a = inversion::effective_sample_size(loglik),
                                       "k"_a = inversion::effective_sample_size(k)));
}

// best_of returns a pointer into one chain's result; its log-likelihood is found by matching that
// address against each chain's best, leaving 0 if none matches.
py::object best(const inversion::Report &r)
{
    const inversion::PathState *b = inversion::best_of(r);
    if (b == nullptr)
        return py::none();
    double loglik = 0;
    for (const inversion::ChainResult &c : r.chains)
        if (&c.best == b)
            loglik = c.best_loglik;
    const bool profile = r.job->structure.profile;
    std::vector<double> nodes;
    append_nodes(*b, profile, &nodes);
    return py::dict("loglik"_a = loglik, "nodes"_a = matrix(nodes, nodes.size() / (profile ? 3 : 2), profile ? 3 : 2),
                    "parameters"_a = vector_array(b->params));
}

}  // namespace

// The steps run in order: check arguments, prepare the job, make the chains, run them, gather a
// report. report.job points at the local job, so the report is used only within this call.
py::dict invert(const SampleData &s, const inversion::Constraints &c, const InvertOptions &o)
{
    const Run r = run_of(s, c, o);
    inversion::Job job;
    std::string message;
    if (!inversion::prepare_job(r.job, s.sample, c, &job, &message))
        throw Error(message);
    // Chains are numbered 0 to chains − 1 for make_chains.
    std::vector<int> indices(static_cast<std::size_t>(r.job.chains));
    std::iota(indices.begin(), indices.end(), 0);
    std::vector<inversion::Chain> chains;
    if (!inversion::make_chains(job, indices, &chains, &message))
        throw Error(message);
    run_chains(&chains, r);

    inversion::Report report;
    report.job = &job;
    for (inversion::Chain &chain : chains)
        report.chains.push_back(chain.take_result());
    for (const auto &m : inversion::make_moves(*job.prior))
        report.moves.push_back(m->name());
    // The results are checked for a fault before any conversion to Python objects.
    if (const std::string fault = inversion::result_fault(report); !fault.empty())
        throw Error(fault);
    // Convergence warnings are raised through Python and also returned under "warnings" in the
    // result.
    const std::vector<std::string> warnings = inversion::convergence_warnings(report);
    warn(warnings);

    py::list chain_list;
    for (const inversion::ChainResult &chain : report.chains)
        chain_list.append(chain_dict(chain, job));
    py::list parameter_names, kept_columns, samples;
    for (const std::string &n : inversion::parameter_names(job))
        parameter_names.append(n);
    for (const std::string &n : job.likelihood->columns())
        kept_columns.append(n);
    for (const std::string &n : job.structure.names)
        samples.append(n);
    py::dict out("chains"_a = chain_list, "parameter_names"_a = parameter_names, "kept_columns"_a = kept_columns,
                 "moves"_a = py::cast(report.moves), "profile"_a = job.structure.profile, "samples"_a = samples,
                 "offsets_m"_a = vector_array(job.structure.offsets_m), "summary"_a = summaries(report),
                 "gradient"_a = py::none(), "best"_a = best(report), "warnings"_a = py::cast(warnings));
    // The "gradient" key is always present: None unless the job is a profile.
    if (job.structure.profile)
        out["gradient"] = summary_array(
            inversion::summarise_gradient(inversion::all_paths(report), c.start.t_min, inversion::kSummaryTimes),
            "C_per_km");
    // update merges the "rhat" and "ess" entries into the top level of the result.
    out.attr("update")(diagnostics(report));
    return out;
}

}  // namespace thermochron
