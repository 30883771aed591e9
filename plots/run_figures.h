// The figures of an inversion, drawn from its report: the path density
// (of each sample that a profile shows), the ages, the track lengths of each
// fission-track datum with lengths, and the traces of the chains.
#pragma once

#include <string>
#include <vector>

#include "inversion/output.h"
#include "models/path.h"

namespace plots {

struct RunFigureOptions {
    std::string title;                 // "" : the sample file's name
    models::Path truth;                // a known history to draw (none when empty)
};

// The base names (without the extension) of the figures a run of this job
// writes.
std::vector<std::string> run_figure_names(const inversion::Job &job);

// Writes every figure of the report into dir. *written receives the names of
// the files written (in dir). False with *message naming the file that
// could not be written.
bool write_run_figures(const std::string &dir, const inversion::Report &report, const RunFigureOptions &options,
                       std::vector<std::string> *written, std::string *message);

}  // namespace plots
