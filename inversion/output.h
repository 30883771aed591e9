// The result files of an inversion, as text: chains, summaries, the best
// history, predictions and diagnostics. (The figures and the report are
// drawn by plots/, from the same Report.)
#pragma once

#include <string>
#include <vector>

#include "inversion/job.h"
#include "inversion/sampler.h"

namespace inversion {

// How a run went, for the diagnostics: its threads and processes, the time
// from its start to the writing of the results and the part spent sampling
// (both summed over the sessions of a resumed run), and the CPU time the
// processes got while sampling.
struct RunFacts {
    int threads = 1, processes = 1;
    double seconds = 0, sampling_seconds = 0, cpu_seconds = 0;
    std::string command, version;
};

struct Report {
    const Job *job = nullptr;
    std::vector<ChainResult> chains;   // in chain order
    std::vector<std::string> moves;    // the names of the chains' moves
    RunFacts facts;
};

// Times of the summaries, from the oldest possible start to the present.
inline constexpr int kSummaryTimes = 201;

// Why the chains cannot be reported (no history had a finite likelihood, or
// a kept row has none), naming the data responsible; "" when they can.
std::string result_fault(const Report &report);

// Convergence warnings (split-R-hat above 1.05 or an effective sample size
// below 100 for ln L or a temperature of the summary), one line each, with
// what to do.
std::vector<std::string> convergence_warnings(const Report &report);

// The best history of all chains (the first chain's on a tie); null with
// --prior-only or when no chain has one.
const PathState *best_of(const Report &report);

// All the kept histories of the report.
std::vector<const PathState *> all_paths(const Report &report);
// A kept column of the likelihood (see Likelihood::columns) over every kept
// row of every chain; empty when there is no such column.
std::vector<double> kept_column(const Report &report, const std::string &name);

// A name made safe for a file, unique among those already given (a_1, a.1
// and a 1 are three names, not one).
class FileNames {
public:
    std::string unique(const std::string &name);

private:
    std::vector<std::string> given_;
};

struct OutputFile {
    std::string name;     // in the output folder
    std::string text;
};

// Every text file of the results but the diagnostics: chain_<c>.csv,
// summary.csv (and gradient.csv for a profile), maxlik.hst (and
// maxlik_<sample>.hst for each other sample of a profile), predictions.csv.
std::vector<OutputFile> table_files(const Report &report);
// diagnostics.txt, with the warnings of the run.
std::string diagnostics_text(const Report &report, const std::vector<std::string> &warnings);

// The texts of single files (the tests compare them byte for byte).
std::string chain_text(const ChainResult &chain, const Report &report);
std::string summary_text(const Report &report);

// Writes each file whole under a temporary name, then renames it. False,
// with *message naming the file, on the first that cannot be written.
bool write_files(const std::string &dir, const std::vector<OutputFile> &files, std::string *message);

// Makes the folder dir (and its parents) unless it exists. False with
// *message when it cannot be made or is not a folder.
bool make_folder(const std::string &dir, std::string *message);

}  // namespace inversion
