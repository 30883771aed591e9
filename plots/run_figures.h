// The figures of an inversion and its report, drawn from the report of the
// run: the path density of the reference sample (and of the deepest sample
// of a profile), the ages (observed against predicted, residuals, against
// eU and radius), the track lengths of each fission-track datum with
// lengths, the traces of the chains, and for a profile the age against
// position and the gradient through time; then report.pdf, one document of
// the inputs, the figures, the fit and the diagnostics.
#pragma once

#include <string>
#include <vector>

#include "inversion/output.h"
#include "models/path.h"
#include "plots/drawing.h"

namespace plots {

struct RunFigureOptions {
    std::string title;                 // "" : the sample file's name
    models::Path truth;                // a known history to draw (none when empty)
    std::string truth_label;           // its name in the legend
    double dpi = 150;                  // of the PNG files
    bool envelopes = false;            // shade the good and acceptable paths
};

// The base names (without the extension) of the figures a run of this job
// writes.
std::vector<std::string> run_figure_names(const inversion::Job &job);

class RunFigures {
public:
    RunFigures(const inversion::Report &report, const RunFigureOptions &options);

    // Writes every figure (PNG, SVG, PDF) into dir; *written receives the
    // names of the files. False with *message naming the file that could
    // not be written, or the data that could not be drawn.
    bool write(const std::string &dir, std::vector<std::string> *written, std::string *message);

    // Every figure as drawn, with its name. False with *message when one
    // cannot be drawn.
    bool drawings(std::vector<std::pair<std::string, const Drawing *>> *out, std::string *message);

    // The report: the command line, version and date of the run, the
    // inputs (the sample table, the constraints), the figures, the fit of
    // the maximum-likelihood history and the diagnostics.
    bool write_report(const std::string &path, const std::string &command, const std::string &version,
                      const std::string &date, const std::string &diagnostics, std::string *message);

private:
    struct Figure {
        std::string name, caption;
        Drawing drawing;
    };
    bool draw_all(std::string *message);

    const inversion::Report &r_;
    RunFigureOptions o_;
    std::vector<Figure> figures_;
    bool drawn_ = false;
};

}  // namespace plots
