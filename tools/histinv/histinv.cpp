/*
 * Parses histinv's command line and then runs and records a chain-sampling inversion of thermal
 * histories. histinv_main reads the options, or with --resume the options recorded in run.txt. It
 * then sets up the job and the output folder, and makes or loads this process's chains. Next it
 * runs them on threads, polling every 500 ms for progress, signals and due checkpoints, and
 * finally writes tables, figures, report and record. Chains are dealt to processes by rank;
 * process 0 alone prints and writes files, while the others send it their saved chain bytes
 * through team.gather. The signal handler hands the first SIGINT or SIGTERM to the loop through
 * g_signal, and the loop ends with a checkpoint and an "interrupted" record.
 */
#include "histinv.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <thread>

#include "inversion/binary.h"
#include "inversion/job.h"
#include "inversion/output.h"
#include "inversion/run.h"
#include "inversion/run_folder.h"
#include "io/files.h"
#include "io/identity.h"
#include "plots/run_figures.h"

namespace {

// Option and constraints-file part of the help, shared by both programs; histinv_help puts the
// program name and the usage block in front of it, and those two differ under MPI.
const char *const kHelpMiddle =
    "  -s SAMPLE.csv    the sample (as for histpred); every datum needs its\n"
    "                   observation (age_Ma and age_sd_Ma, ...)\n"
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
    "  --overwrite      replace the files of an earlier run in OUTDIR (only those\n"
    "                   its run.txt lists)\n"
    "  --resume OUTDIR  continue the interrupted run of OUTDIR (with -j, --quiet,\n"
    "                   --progress-json and --strict only: the rest is the run's own)\n"
    "  --checkpoint-minutes M\n"
    "                   minutes between checkpoints (default 5)\n"
    "  --quiet          no progress on standard error\n"
    "  --progress-json  progress as one JSON object a line on standard output\n"
    "  --strict         exit with status 3 when the chains have not converged\n"
    "  --title TEXT     title of the figures (default: the sample file's name)\n"
    "  --truth HISTORY  draw this known history on the path density\n"
    "  --dpi N          resolution of the PNG figures (default 150)\n"
    "  --envelopes      shade the paths whose fit is good and acceptable\n"
    "  -h, --help       print this help and exit\n"
    "\n"
    "Constraints file (# starts a comment):\n"
    "  start    t_min t_max T_min T_max   box of the oldest node (Ma, negative; C)\n"
    "  present  T_mean T_sd               today's temperature, Gaussian (default 10 10)\n"
    "  box      t_min t_max T_min T_max [sample NAME]\n"
    "                                     the path (of the reference sample, or of\n"
    "                                     sample NAME) passes through this box\n"
    "  nodes    k_min k_max               number of free nodes (default 0 8)\n"
    "  trange   T_low T_high              free nodes' temperatures (default 0 and\n"
    "                                     the start box's T_max)\n"
    "  model_error f                      model error, a fraction of each age\n"
    "  gradient G_min G_max               each node's geothermal gradient, C/km\n"
    "                                     (required for a profile of samples)\n"
    "  present_gradient G_mean G_sd       today's gradient, Gaussian\n"
    "  maxrate  R                         largest heating or cooling rate, C/Myr\n"
    "\n"
    "Results in OUTDIR: run.txt (the record of the run), chain_<c>.csv,\n"
    "summary.csv, maxlik.hst, predictions.csv, diagnostics.txt, the figures\n"
    "paths, ages, lengths_<grain> and traces (PNG, SVG and PDF; for a profile\n"
    "also paths_deepest, age_elevation and gradient, with gradient.csv), and\n"
    "report.pdf, the whole run in one document. On SIGINT or SIGTERM\n"
    "the run writes a checkpoint and the rows kept so far, and --resume continues\n"
    "it. Exit status 0; 1 with a message on standard error; 3 with --strict when\n"
    "the chains have not converged; 130 (SIGINT) or 143 (SIGTERM) when stopped.\n";

// Accepts text only if all of it is one base-10 integer within [lo, hi]; on false, *out is left
// untouched. For example "12x" stops at 'x' and fails, and "-3" with lo = 0 fails on the range.
bool long_value(const char *text, long lo, long hi, long *out)
{
    // errno is cleared first because strtoll sets it only on overflow; a stale ERANGE from an
    // earlier call would otherwise reject a good value.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        return false;
    *out = static_cast<long>(v);
    return true;
}

}  // namespace

// mpi selects the program name and the usage lines; the shared option text is appended unchanged.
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
                "               [--chains K] [-j THREADS] [--seed S] [--thin M] [--prior-only]\n"
                "               [--overwrite] [--quiet] [--progress-json] [--strict]\n"
                "               [--checkpoint-minutes M] [--title TEXT] [--truth HISTORY]\n"
                "               [--dpi N] [--envelopes]\n"
                "       histinv --resume OUTDIR [-j THREADS] [--quiet] [--progress-json] [--strict]\n\n";
    return text + kHelpMiddle;
}

// Fills a local HistinvOptions and copies it to *out only on success, so a failed parse leaves
// *out as it was and only sets *message. Value options and the flags --prior-only, --overwrite and
// --envelopes are collected in run_options, except -j and --resume. That list must be empty when
// --resume is given.
bool histinv_options(int argc, const char *const *argv, const char *program, HistinvOptions *out,
                     std::string *message)
{
    const std::string name = program;
    HistinvOptions o;
    bool burnin_given = false, thin_given = false;
    std::vector<std::string> run_options;   // options a resumed run takes from its record
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help returns at once, ignoring whatever follows it and skipping the checks for -s, -c
        // and -o.
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            *out = o;
            return true;
        }
        // Flags take no value. --quiet, --strict and --progress-json only shape how this session
        // reports, so they stay out of run_options and may accompany --resume.
        static const char *const flags[] = {"--prior-only", "--overwrite", "--quiet", "--progress-json", "--strict",
                                            "--envelopes"};
        if (std::find(std::begin(flags), std::end(flags), arg) != std::end(flags)) {
            if (arg == "--prior-only") {
                o.settings.prior_only = true;
                run_options.push_back(arg);
            } else if (arg == "--overwrite") {
                o.overwrite = true;
                run_options.push_back(arg);
            } else if (arg == "--envelopes") {
                o.envelopes = true;
                run_options.push_back(arg);
            } else {
                (arg == "--quiet" ? o.quiet : arg == "--strict" ? o.strict : o.progress_json) = true;
            }
            continue;
        }
        // Options that consume the next argument; an argument in neither list is an error here
        // rather than being skipped.
        static const char *const with_value[] = {"-s",      "-c",      "-o",     "-n",       "-b",
                                                 "--chains", "-j",     "--seed", "--thin",   "--resume",
                                                 "--title", "--truth", "--dpi",  "--checkpoint-minutes"};
        if (std::find(std::begin(with_value), std::end(with_value), arg) == std::end(with_value)) {
            *message = "unknown option \"" + arg + "\" (" + name + " -h lists the options)";
            return false;
        }
        // A value option in last place has nothing to read: "histinv -s" fails here.
        if (i + 1 >= argc) {
            *message = "option " + arg + " needs a value";
            return false;
        }
        // ++i consumes the value so the loop continues after it; a value that starts with '-' is
        // taken as it stands, so in "-s -c" the sample is named "-c".
        const char *value = argv[++i];
        // Only -j and --resume may accompany --resume; any other value option marks the command
        // line as one a resumed run must refuse.
        if (arg != "-j" && arg != "--resume")
            run_options.push_back(arg);
        long v = 0;
        // Checks value against [lo, hi] through long_value; on success v holds it, on failure the
        // message names the option and the range.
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
        else if (arg == "--resume")
            o.resume = value;
        else if (arg == "--title")
            o.title = value;
        else if (arg == "--truth")
            o.truth = value;
        else if (arg == "-n") {
            if (!number(1, 1000000000))
                return false;
            o.settings.iterations = v;
        } else if (arg == "-b") {
            // A burn-in of 0 is accepted; burnin_given keeps the default below from replacing it.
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
            // The seed spans the whole unsigned long long range, so it bypasses long_value.
            // strtoull accepts "-1" and negates it to ULLONG_MAX, hence the explicit test of a
            // leading '-'.
            errno = 0;
            char *end = nullptr;
            const unsigned long long s = std::strtoull(value, &end, 10);
            if (end == value || *end != '\0' || errno == ERANGE || value[0] == '-') {
                *message = "option --seed: \"" + std::string(value) + "\" is not a whole number from 0 to "
                           + std::to_string(ULLONG_MAX);
                return false;
            }
            o.settings.seed = s;
        } else if (arg == "--dpi") {
            if (!number(30, 1200))
                return false;
            o.dpi = static_cast<int>(v);
        } else if (arg == "--thin") {
            if (!number(1, 1000000000))
                return false;
            o.settings.thin = v;
            thin_given = true;
        } else if (arg == "--checkpoint-minutes") {
            // Fractional minutes are accepted, so 0.5 checkpoints every 30 s; writing the test as
            // !(m > 0 && m <= 10000) also rejects NaN, which fails every comparison.
            char *end = nullptr;
            const double m = std::strtod(value, &end);
            if (end == value || *end != '\0' || !(m > 0 && m <= 10000)) {
                *message = "option --checkpoint-minutes: \"" + std::string(value)
                           + "\" is not a number of minutes above 0 and at most 10000";
                return false;
            }
            o.checkpoint_minutes = m;
        }
    }
    // With --resume the real options come later from run.txt. So -s, -c and -o are not required
    // here, and the burn-in and thinning defaults are not filled in.
    if (!o.resume.empty()) {
        // run_options.front() names the first offending option in the message.
        if (!run_options.empty()) {
            *message = "option " + run_options.front() + " cannot be given with --resume: a resumed run takes its "
                       "options from its run.txt (only -j, --quiet, --progress-json and --strict may be given)";
            return false;
        }
        *out = o;
        return true;
    }
    if (o.sample.empty() || o.constraints.empty() || o.output.empty()) {
        *message = "a sample (-s), constraints (-c) and an output folder (-o) are needed (" + name + " -h for help)";
        return false;
    }
    // The defaults are derived after the loop from the final -n, so the order of -n and -b on the
    // command line does not matter.
    if (!burnin_given)
        o.settings.burnin = inversion::default_burnin(o.settings.iterations);
    if (!thin_given)
        o.settings.thin = inversion::default_thin(o.settings.iterations);
    *out = o;
    return true;
}

namespace {

// --- Signals: the first SIGINT or SIGTERM asks the run to stop after a
// checkpoint; a second stops it at once. ---------------------------------
volatile std::sig_atomic_t g_signal = 0;
// g_signal keeps the first signal's number for the sampling loop and the exit status; g_signals
// records that one has already arrived.
volatile std::sig_atomic_t g_signals = 0;

// A second signal exits at once with 128 plus its number (130 for SIGINT) and skips the
// checkpoint; _exit is used because only async-signal-safe calls belong in a handler.
extern "C" void on_signal(int sig)
{
    if (g_signals > 0)
        ::_exit(128 + sig);
    g_signals = 1;
    g_signal = sig;
}

// sa_flags stays 0 from the value initialisation, so without SA_RESETHAND the handler remains
// installed and sees the second signal too.
void catch_signals()
{
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// CPU time of the whole process, all its threads included; the sampling loop subtracts its
// starting value to get this session's share.
double cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

using Clock = std::chrono::steady_clock;

// Wall seconds since t on the steady clock, which changes to the system clock do not move.
double seconds_since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// --- Progress: a line on a terminal, a line per 10 % otherwise, JSON lines
// for front ends. ---------------------------------------------------------
class ProgressReport {
public:
    // terminal_ rewrites one line when stderr is a terminal, batch_ prints a line per tenth
    // otherwise, and json_ does not depend on --quiet. next_tenth_ starts past the tenths a
    // resumed run has passed: done_before = 35 of 100 gives 1 + 3 = 4, so the first line comes at
    // 40 %.
    ProgressReport(const HistinvOptions &o, const char *program, long total, long burnin_total, long done_before)
        : terminal_(!o.quiet && ::isatty(STDERR_FILENO) != 0), batch_(!o.quiet && !terminal_), json_(o.progress_json),
          program_(program), total_(total), burnin_total_(burnin_total), done_before_(done_before),
          next_tenth_(1 + static_cast<int>(10.0 * done_before / std::max(1L, total)))
    {
    }

    // The counts of the whole run so far (this session's sampling took
    // `seconds`).
    void update(long done, long burnin_done, long accepted, double seconds)
    {
        // The rate uses only this session's iterations over this session's seconds, so earlier
        // sessions do not inflate it. For example 2000 iterations in 4 s gives 500 per second, and
        // 10000 remaining then shows as 20 s.
        const double rate = seconds > 0 ? (done - done_before_) / seconds : 0;
        const long left = rate > 0 ? static_cast<long>((total_ - done) / rate) : 0;
        // Burn-in is judged on the burn-in iterations summed over all chains against the run's
        // burn-in total.
        const char *phase = burnin_done < burnin_total_ ? "burn-in" : "sampling";
        // accepted comes from this session's counters, so it is divided by this session's
        // iterations only.
        const double acceptance = done > done_before_ ? static_cast<double>(accepted) / (done - done_before_) : 0;
        if (terminal_) {
            // \r puts the report back at the start of the same line; shown_ tells end_line that a
            // newline is owed.
            std::fprintf(stderr, "\r%s: %s, %ld of %ld iterations (%.1f %%), %.0f per second, %.0f %% accepted, "
                                 "%ld min %02ld s left ",
                         program_, phase, done, total_, 100.0 * done / total_, rate, 100 * acceptance, left / 60,
                         left % 60);
            std::fflush(stderr);
            shown_ = true;
        }
        // Integer tenths of the run done: 4999 of 10000 gives 4, so the 50 % line waits for 5000.
        const int tenth = static_cast<int>(10 * done / std::max(1L, total_));
        // When several tenths pass between two updates, only the latest one is printed, and
        // next_tenth_ moves past it.
        if (batch_ && tenth >= next_tenth_) {
            std::fprintf(stderr, "%s: %d %% (%s), %ld of %ld iterations, %.0f per second, %ld min %02ld s left\n",
                         program_, 10 * tenth, phase, done, total_, rate, left / 60, left % 60);
            next_tenth_ = tenth + 1;
        }
        if (json_) {
            // last_phase_ starts empty and last_json_ at -1, so the first update always writes a
            // line. After that one is written on a phase change, half a second after the last, or
            // at the end.
            if (std::strcmp(phase, last_phase_) != 0 || seconds - last_json_ >= 0.5 || done == total_) {
                json(phase, done, rate, acceptance, left);
                last_json_ = seconds;
            }
        }
        // last_phase_ points at a string literal, so keeping the pointer is enough for the
        // comparison above.
        last_phase_ = phase;
        // Kept so that phase() can repeat the latest counts in its JSON line.
        done_ = done;
        rate_ = rate;
        acceptance_ = acceptance;
    }

    // A phase after the sampling: "writing", "done" or "interrupted".
    void phase(const char *name)
    {
        // Ends the terminal line first so that the messages printed after it on stderr start on a
        // fresh line.
        end_line();
        if (json_)
            json(name, done_, rate_, acceptance_, 0);
    }

    void end_line()
    {
        if (shown_)
            std::fputc('\n', stderr);
        shown_ = false;
    }

private:
    // One JSON object per line on stdout, flushed at once because stdout to a pipe is otherwise
    // fully buffered.
    void json(const char *phase, long done, double rate, double acceptance, long left)
    {
        std::printf("{\"phase\":\"%s\",\"iteration\":%ld,\"total\":%ld,\"rate\":%.1f,\"acceptance\":%.3f,"
                    "\"seconds_left\":%ld}\n",
                    phase, done, total_, rate, acceptance, left);
        std::fflush(stdout);
    }

    bool terminal_, batch_, json_;
    const char *program_;
    long total_, burnin_total_, done_before_;
    int next_tenth_;
    bool shown_ = false;
    const char *last_phase_ = "";
    double last_json_ = -1;
    long done_ = 0;
    double rate_ = 0, acceptance_ = 0;
};

// --- The run ------------------------------------------------------------

std::string program_version()
{
    return std::string("histinv ") + THERMO_VERSION;
}

// Returns the path as given when it cannot be made absolute. lexically_normal removes "." and ".."
// parts without touching the file system, so symbolic links stay unresolved.
std::string absolute(const std::string &path)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// Every file the run reads.
std::vector<inversion::ManifestInput> inputs_of(const HistinvOptions &o, const models::Sample &sample)
{
    // The sample and constraints come first; files the sample names are added for each datum that
    // names them, plus the truth history when one is given.
    std::vector<inversion::ManifestInput> in = {{"sample", o.sample, ""}, {"constraints", o.constraints, ""}};
    // Files named in the sample are taken relative to the sample's folder; a bare sample name has
    // an empty parent, so they then stay relative to the working folder.
    const std::filesystem::path folder = std::filesystem::path(o.sample).parent_path();
    for (const models::Datum &d : sample.data) {
        if (!d.lengths_file.empty())
            in.push_back({"lengths", (folder / d.lengths_file).string(), ""});
        if (!d.counts_file.empty())
            in.push_back({"counts", (folder / d.counts_file).string(), ""});
        if (!d.steps_file.empty())
            in.push_back({"steps", (folder / d.steps_file).string(), ""});
    }
    if (!o.truth.empty())
        in.push_back({"truth", o.truth, ""});
    return in;
}

// The names of every file a run writes into its folder.
std::vector<std::string> planned_outputs(const HistinvOptions &o, const inversion::Job &job)
{
    // Fixed names first, then one table per chain counted from 1, one history per sample, and the
    // three formats of each figure; ready_folder receives this list as what the run will write.
    std::vector<std::string> out = {inversion::kManifestName, inversion::kCheckpointName, "summary.csv",
                                    "gradient.csv", "predictions.csv", "diagnostics.txt", "maxlik.hst"};
    for (int c = 1; c <= o.chains; ++c)
        out.push_back("chain_" + std::to_string(c) + ".csv");
    inversion::FileNames names;
    for (const std::string &n : job.structure.names)
        out.push_back("maxlik_" + names.unique(n) + ".hst");
    for (const std::string &base : plots::run_figure_names(job))
        for (const char *ext : {".png", ".svg", ".pdf"})
            out.push_back(base + ext);
    out.push_back("report.pdf");
    return out;
}

// What one invocation carries from set-up to the final record. On resume, options are replaced by
// the recorded ones, and arguments hold the command line stored in run.txt.
struct Session {
    HistinvOptions options;
    std::vector<std::string> arguments;
    inversion::Manifest manifest;
    inversion::Job job;
    models::Path truth;
    std::vector<int> mine;              // the chains of this process
    std::vector<inversion::Chain> chains;
    inversion::Checkpoint times;        // the times of earlier sessions (resume)
    // Start of this session's wall time; earlier sessions' time comes from times.
    Clock::time_point start = Clock::now();
};

// Only process 0 prints, so a failure that every process reaches is reported once; every process
// returns 1.
int fail(const Team &team, const char *program, const std::string &message)
{
    if (team.rank() == 0)
        std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 1;
}

// The options of a resumed run, from its record; the working folder becomes
// the one the run started from.
bool resume_options(Session *s, std::string *message)
{
    // given keeps this invocation's -j, --quiet, --progress-json and --strict, which survive the
    // replacement by the recorded options.
    const HistinvOptions given = s->options;
    const std::string dir = absolute(given.resume);
    if (!inversion::read_manifest(dir, &s->manifest, message))
        return false;
    // A complete run has already removed its checkpoint, so there is nothing to continue.
    if (s->manifest.status == "complete") {
        *message = dir + ": the run there is complete: there is nothing to resume";
        return false;
    }
    // The recorded arguments keep argv[0], which fits histinv_options starting at index 1.
    std::vector<const char *> argv;
    for (const std::string &a : s->manifest.arguments)
        argv.push_back(a.c_str());
    HistinvOptions o;
    // The record is parsed under the name "histinv", so an MPI run's record is read the same way.
    if (!histinv_options(static_cast<int>(argv.size()), argv.data(), "histinv", &o, message)) {
        *message = dir + "/run.txt: its command line is not one of this histinv: " + *message;
        return false;
    }
    // Relative paths in the record were given from the folder the run started in, so the process
    // moves there before any of them is used.
    if (::chdir(s->manifest.cwd.c_str()) != 0) {
        *message = s->manifest.cwd + ": cannot return to the folder the run started from (" + std::strerror(errno)
                   + ")";
        return false;
    }
    // Checks that the recorded -o, now taken from that folder, is the folder given to --resume, so
    // a record describing another folder is refused.
    if (!same_file(o.output, dir)) {
        *message = dir + "/run.txt: the run it records wrote into " + o.output + ", not into this folder";
        return false;
    }
    o.resume = dir;
    // o.resume now holds the absolute folder, which set_up and make_chains test to choose the
    // resuming path.
    o.overwrite = false;
    // -j replaces the recorded thread count only when given; 0 means it was not.
    if (given.threads > 0)
        o.threads = given.threads;
    o.quiet = given.quiet;
    o.progress_json = given.progress_json;
    o.strict = given.strict;
    s->arguments = s->manifest.arguments;
    s->options = o;
    return true;
}

// Reads the inputs; on process 0, readies the output folder and records
// the run in it.
bool set_up(Session *s, Team &team, inversion::FolderLock *lock, std::string *message)
{
    // Every process prepares the job and reads the truth history, since every process needs them;
    // the folder work below runs on process 0 only.
    HistinvOptions &o = s->options;
    inversion::JobOptions jo{o.sample, o.constraints, o.settings, o.chains};
    if (!inversion::prepare_job(jo, &s->job, message))
        return false;
    if (!o.truth.empty()) {
        const models::HistoryRead h = models::read_history(o.truth);
        if (!h.ok) {
            *message = h.message;
            return false;
        }
        s->truth = h.path;
    }
    // Chains are dealt round-robin by rank: 4 chains on 3 processes give rank 0 chains 0 and 3,
    // rank 1 chain 1 and rank 2 chain 2.
    for (int c = team.rank(); c < o.chains; c += team.size())
        s->mine.push_back(c);
    if (team.rank() != 0)
        return true;
    std::vector<inversion::ManifestInput> inputs = inputs_of(o, s->job.sample);
    if (!inversion::digest_inputs(&inputs, message))
        return false;
    // Each input recorded under the same role and path must still have the same digest; an input
    // found on only one side is not compared.
    if (!o.resume.empty()) {
        for (const inversion::ManifestInput &i : s->manifest.inputs)
            for (const inversion::ManifestInput &now : inputs)
                if (i.role == now.role && i.path == now.path && i.sha256 != now.sha256) {
                    *message = now.path + ": the " + now.role + " file has changed since the run started: "
                               "a resumed run must read the same inputs";
                    return false;
                }
        // On resume the folder already holds the run, so it is only locked, not made or readied.
        return lock->acquire(o.output, message);
    }
    if (!inversion::make_folder(o.output, message) || !lock->acquire(o.output, message)
        || !inversion::ready_folder(o.output, o.overwrite, planned_outputs(o, s->job), inputs, message))
        return false;
    // If getcwd fails, "." is recorded, and a later resume then stays in whatever folder it is in.
    char cwd[PATH_MAX];
    inversion::Manifest &m = s->manifest;
    m.status = "running";
    m.version = program_version();
    const std::time_t now = std::time(nullptr);
    char date[32];
    // gmtime gives UTC, which the trailing Z of the format states.
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    m.date = date;
    m.cwd = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    m.arguments = s->arguments;
    m.seed = o.settings.seed;
    m.inputs = inputs;
    // At this stage only the checkpoint is listed as the run's file; record later replaces the
    // list.
    m.files = {inversion::kCheckpointName};
    return inversion::write_files(o.output, {{inversion::kManifestName, inversion::manifest_text(m)}}, message);
}

// The chains of this process: drawn afresh, or loaded from the checkpoint.
bool make_chains(Session *s, std::string *message)
{
    // A fresh run draws its chains; a resumed run rebuilds them from the checkpoint's bytes.
    if (s->options.resume.empty())
        return inversion::make_chains(s->job, s->mine, &s->chains, message);
    inversion::Checkpoint c;
    if (!inversion::read_checkpoint(s->options.output, &c, message))
        return false;
    // The checkpoint must carry this record's run_id and one entry per chain of the whole run,
    // whichever process owns each chain.
    if (c.run != inversion::run_id(s->manifest) || c.chains.size() != static_cast<std::size_t>(s->options.chains)) {
        *message = s->options.output + "/" + inversion::kCheckpointName + ": the checkpoint is not of the run "
                   "recorded in run.txt";
        return false;
    }
    s->times = c;
    s->chains.clear();
    for (int i : s->mine) {
        // Each chain is built with its run-wide index and then overwritten by load from that
        // index's entry.
        s->chains.emplace_back(i, s->job.options.settings, *s->job.prior, *s->job.likelihood);
        if (!s->chains.back().load(c.chains[static_cast<std::size_t>(i)], message))
            return false;
    }
    return true;
}

// The saved bytes of every chain of the run, in chain order, on process 0.
std::vector<std::string> gather_saves(Team &team, const std::vector<int> &mine, const std::vector<std::string> &saves,
                                      int chains)
{
    // Each process packs (chain index, bytes) pairs for its own chains. Process 0 puts every pair
    // into the slot of its index, so the order of the gathered parts does not matter. An index
    // outside 0..chains-1 is dropped, leaving its slot empty.
    inversion::BinaryWriter w;
    for (std::size_t k = 0; k < mine.size(); ++k) {
        w.i64(mine[k]);
        w.bytes(saves[k]);
    }
    const std::vector<std::string> parts = team.gather(w.text());
    // Only process 0 gets one slot per chain; the other processes return an empty vector.
    std::vector<std::string> all(static_cast<std::size_t>(team.rank() == 0 ? chains : 0));
    for (const std::string &p : parts) {
        inversion::BinaryReader r(p);
        // Reads pairs until the part is used up or a read fails.
        while (r.ok() && !r.done()) {
            int c = -1;
            std::string bytes;
            if (r.integer(&c) && r.bytes(&bytes) && c >= 0 && c < chains)
                all[static_cast<std::size_t>(c)] = std::move(bytes);
        }
    }
    return all;
}

// sampling is this session's wall seconds of sampling; cpu is CPU seconds over the same span.
struct Times {
    double sampling = 0, cpu = 0;
};

// Writes the checkpoint (process 0) from every chain's saved bytes.
bool checkpoint(Session *s, Team &team, const std::vector<std::string> &mine_saved, const Times &times,
                std::vector<std::string> *all, std::string *message)
{
    *all = gather_saves(team, s->mine, mine_saved, s->options.chains);
    // team.sum and the gather above are called on every process before the others return at the
    // rank test.
    const double cpu = team.sum(times.cpu);
    if (team.rank() != 0)
        return true;
    inversion::Checkpoint c;
    c.run = inversion::run_id(s->manifest);
    // Times accumulate across sessions as the recorded totals plus this session's: 300 s before
    // and 120 s now gives 420 s.
    c.seconds = s->times.seconds + seconds_since(s->start);
    c.sampling_seconds = s->times.sampling_seconds + times.sampling;
    c.cpu_seconds = s->times.cpu_seconds + cpu;
    c.chains = *all;
    return inversion::write_checkpoint(s->options.output, c, message);
}

// One result per saved chain, in chain order.
std::vector<inversion::ChainResult> results_of(const std::vector<std::string> &saved)
{
    std::vector<inversion::ChainResult> out(saved.size());
    for (std::size_t c = 0; c < saved.size(); ++c)
        inversion::saved_result(saved[c], &out[c]);
    return out;
}

// Rewrites run.txt with the new status and the list of files the run now owns.
bool record(Session *s, const std::string &status, const std::vector<std::string> &files, std::string *message)
{
    s->manifest.status = status;
    s->manifest.files = files;
    return inversion::write_files(s->options.output,
                                  {{inversion::kManifestName, inversion::manifest_text(s->manifest)}}, message);
}

// An interrupted run: its checkpoint, the rows kept so far, and its record.
bool write_interrupted(Session *s, const std::vector<std::string> &saved, std::string *message)
{
    // An interrupted run writes only the chain tables and keeps the checkpoint listed so --resume
    // can find it; c.chain + 1 numbers the files from 1, as in planned_outputs.
    inversion::Report r;
    r.job = &s->job;
    r.chains = results_of(saved);
    std::vector<inversion::OutputFile> files;
    std::vector<std::string> names = {inversion::kCheckpointName};
    for (const inversion::ChainResult &c : r.chains) {
        files.push_back({"chain_" + std::to_string(c.chain + 1) + ".csv", inversion::chain_text(c, r)});
        names.push_back(files.back().name);
    }
    return inversion::write_files(s->options.output, files, message) && record(s, "interrupted", names, message);
}

// The files of a finished run (process 0). *warnings receives what the
// user must hear of.
bool write_results(Session *s, const std::vector<std::string> &saved, const Times &times, int threads, int processes,
                   std::vector<std::string> *warnings, std::string *message)
{
    const std::string &dir = s->options.output;
    inversion::Report r;
    r.job = &s->job;
    r.chains = results_of(saved);
    for (const auto &m : inversion::make_moves(*s->job.prior))
        r.moves.push_back(m->name());
    r.facts.threads = threads;
    r.facts.processes = processes;
    r.facts.sampling_seconds = s->times.sampling_seconds + times.sampling;
    r.facts.cpu_seconds = s->times.cpu_seconds + times.cpu;
    r.facts.version = program_version();
    // A non-empty result_fault stops the writing before any file is made.
    if (const std::string fault = inversion::result_fault(r); !fault.empty()) {
        *message = fault;
        return false;
    }
    std::vector<std::string> written;
    const std::vector<inversion::OutputFile> tables = inversion::table_files(r);
    // Tables, then figures, report and diagnostics; written collects each name, and run.txt lists
    // them only after every step has succeeded.
    if (!inversion::write_files(dir, tables, message))
        return false;
    for (const inversion::OutputFile &f : tables)
        written.push_back(f.name);
    plots::RunFigureOptions figure_options;
    figure_options.title = s->options.title;
    figure_options.dpi = s->options.dpi;
    figure_options.envelopes = s->options.envelopes;
    if (!s->options.truth.empty()) {
        figure_options.truth = s->truth;
        figure_options.truth_label = "known history (" + std::filesystem::path(s->options.truth).filename().string() + ")";
    }
    plots::RunFigures figures(r, figure_options);
    if (!figures.write(dir, &written, message))
        return false;
    *warnings = s->job.warnings;
    // Convergence warnings are appended to the job's own warnings; histinv_main counts what was
    // appended to decide convergence.
    for (const std::string &w : inversion::convergence_warnings(r))
        warnings->push_back(w);
    // Total wall time is taken after the figures, so the report and diagnostics give the time
    // almost to the run's end.
    r.facts.seconds = s->times.seconds + seconds_since(s->start);
    const std::string diagnostics = inversion::diagnostics_text(r, *warnings);
    if (!figures.write_report(dir + "/report.pdf", inversion::command_line(s->manifest), program_version(), s->manifest.date,
                              diagnostics, message))
        return false;
    written.push_back("report.pdf");
    if (!inversion::write_files(dir, {{"diagnostics.txt", diagnostics}}, message))
        return false;
    written.push_back("diagnostics.txt");
    if (!record(s, "complete", written, message))
        return false;
    // The checkpoint is removed only after run.txt says complete.
    std::remove((dir + "/" + inversion::kCheckpointName).c_str());
    return true;
}

}  // namespace

int histinv_main(int argc, const char *const *argv, Team &team, const char *program)
{
    Session s;
    std::string message;
    if (!histinv_options(argc, argv, program, &s.options, &message))
        return fail(team, program, message);
    if (s.options.help) {
        // The MPI help is chosen when there is more than one process or the program is named
        // histinv-mpi.
        if (team.rank() == 0)
            std::fputs(histinv_help(team.size() > 1 || std::strcmp(program, "histinv-mpi") == 0).c_str(), stdout);
        return finish_with_stdout_check(0, (std::string(program) + ": standard output cannot be written").c_str());
    }
    // The whole argv, program name included, becomes the command line stored in run.txt.
    s.arguments.assign(argv, argv + argc);
    // Signals are caught before set-up, so an early SIGINT is kept and stops the run at the first
    // poll of the sampling loop.
    catch_signals();
    // With --resume the options are replaced before set_up, which reads them.
    bool ok = s.options.resume.empty() || resume_options(&s, &message);
    inversion::FolderLock lock;
    ok = team.all(ok && set_up(&s, team, &lock, &message));
    ok = team.all(ok && make_chains(&s, &message));
    // A process that did not fail itself has an empty message and reports the failure of another
    // one.
    if (!ok)
        return fail(team, program, message.empty() ? "another process failed" : message);
    HistinvOptions &o = s.options;
    // -j if given, else 1 per process when there are several, else every core;
    // hardware_concurrency may return 0, hence the max with 1.
    const int threads = o.threads > 0 ? o.threads
                        : team.size() > 1 ? 1
                                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    // A fresh run is resumable from its first moment.
    std::vector<std::string> saved, mine_saved;
    // Iterations each chain runs in all, burn-in included.
    const long per_chain = o.settings.burnin + o.settings.iterations;
    long done_before = 0;
    // Iterations already done by all chains of the run, 0 for a fresh run; the sum passes through
    // a double, which stays exact up to 2^53.
    for (const inversion::Chain &c : s.chains)
        done_before += c.iteration();
    done_before = static_cast<long>(team.sum(static_cast<double>(done_before)));
    // Saved bytes of this process's chains in the order of s.mine; used only while the runner is
    // not running.
    auto save_mine = [&] {
        mine_saved.clear();
        for (const inversion::Chain &c : s.chains)
            mine_saved.push_back(c.save());
    };
    if (o.resume.empty()) {
        save_mine();
        // {} gives zero times, since nothing has been sampled yet.
        ok = team.all(checkpoint(&s, team, mine_saved, {}, &saved, &message));
        if (!ok)
            return fail(team, program, message.empty() ? "another process failed" : message);
    }

    inversion::Progress progress;
    // Totals cover every chain of the run, not only this process's.
    ProgressReport report(o, program, per_chain * o.chains, o.settings.burnin * o.chains, done_before);
    long burnin_before = 0;
    for (const inversion::Chain &c : s.chains)
        burnin_before += std::min(c.iteration(), o.settings.burnin);
    burnin_before = static_cast<long>(team.sum(static_cast<double>(burnin_before)));
    const Clock::time_point sampling_start = Clock::now();
    const double cpu_start = cpu_seconds();
    Clock::time_point last_checkpoint = sampling_start;
    auto times = [&] { return Times{seconds_since(sampling_start), cpu_seconds() - cpu_start}; };

    inversion::ChainRunner runner(&s.chains, threads, &progress);
    runner.start();
    bool stopped = false;
    for (;;) {
        // Waits at most 500 ms, so progress, signals and due checkpoints are handled about twice a
        // second.
        const bool finished = runner.wait_for(std::chrono::milliseconds(500));
        // A signal or a chain error on any process stops every process.
        const bool stop = team.any(g_signal != 0 || !runner.error().empty());
        const bool all_finished = team.all(finished);
        const long done = done_before + static_cast<long>(team.sum(static_cast<double>(progress.iterations.load())));
        const long burnt = burnin_before + static_cast<long>(team.sum(static_cast<double>(progress.burnin.load())));
        const long accepted = static_cast<long>(team.sum(static_cast<double>(progress.accepted.load())));
        // Only process 0 reports, but the sums above are made on every process.
        if (team.rank() == 0)
            report.update(done, burnt, accepted, seconds_since(sampling_start));
        // The stop test comes before the finish test, so a signal that arrives at the very end
        // still takes the interrupted path.
        if (stop) {
            stopped = true;
            break;
        }
        if (all_finished)
            break;
        // The due test goes through team.from_first so that all processes act on one decision.
        const bool due = team.from_first(seconds_since(last_checkpoint) >= 60 * o.checkpoint_minutes);
        if (due) {
            // The state of the running chains comes from runner.snapshot, since they are still
            // being sampled.
            mine_saved = runner.snapshot();
            ok = team.all(checkpoint(&s, team, mine_saved, times(), &saved, &message));
            if (!ok)
                break;
            // Taken after writing, so the interval counts from the end of the last checkpoint.
            last_checkpoint = Clock::now();
        }
    }
    // The chains are stopped whether they finished, were signalled or a checkpoint failed, before
    // their state is saved.
    runner.request_stop();
    runner.join();
    const Times sampled = times();
    const std::string error = runner.error();
    // Saved after join, so the bytes hold where each chain stopped.
    save_mine();
    if (!team.all(ok && error.empty())) {
        if (team.rank() == 0)
            report.end_line();
        return fail(team, program, !error.empty() ? "a chain failed: " + error
                                   : message.empty() ? "another process failed" : message);
    }
    // A finished run also gets a final checkpoint; write_results removes it once run.txt says
    // complete.
    ok = team.all(checkpoint(&s, team, mine_saved, sampled, &saved, &message));
    if (stopped) {
        // With no signal on this process, the stop came from another process's signal, and SIGINT
        // is assumed.
        const int sig = g_signal != 0 ? g_signal : SIGINT;
        if (team.rank() == 0) {
            report.phase("interrupted");
            if (ok)
                ok = write_interrupted(&s, saved, &message);
            if (ok && !o.quiet)
                std::fprintf(stderr, "%s: stopped; the run continues with: %s%s --resume %s\n", program,
                             std::strcmp(program, "histinv-mpi") == 0 ? "mpirun -np P " : "", program,
                             o.output.c_str());
        }
        if (!team.all(ok))
            return fail(team, program, message.empty() ? "another process failed" : message);
        // 128 plus the signal number: 130 for SIGINT, 143 for SIGTERM, as the help states.
        return 128 + sig;
    }
    const double cpu = team.sum(sampled.cpu);
    std::vector<std::string> warnings;
    if (team.rank() == 0) {
        report.phase("writing");
        // The recorded thread count is what can be busy: at most one thread per chain.
        ok = ok && write_results(&s, saved, {sampled.sampling, cpu}, std::min(threads, o.chains), team.size(),
                                 &warnings, &message);
    }
    if (!team.all(ok)) {
        if (team.rank() == 0) {
            std::string ignored;
            // A failed write marks the run failed and keeps the checkpoint listed; an error from
            // this record is dropped so that the first message is the one reported.
            record(&s, "failed", {inversion::kCheckpointName}, &ignored);
        }
        return fail(team, program, message.empty() ? "another process failed" : message);
    }
    if (team.rank() != 0)
        return 0;
    report.phase("done");
    for (const std::string &w : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", program, w.c_str());
    if (!o.quiet)
        std::fprintf(stderr, "%s: done in %.1f s; the results are in %s\n", program,
                     s.times.seconds + seconds_since(s.start), o.output.c_str());
    // Not converged when convergence_warnings added anything to the job's own warnings; with
    // --strict that gives status 3.
    const bool converged = warnings.size() == s.job.warnings.size();
    return finish_with_stdout_check(o.strict && !converged ? 3 : 0,
                                    (std::string(program) + ": standard output cannot be written").c_str());
}
