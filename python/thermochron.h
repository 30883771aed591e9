// The thermochron Python module: the sample models and the inversion seen
// from Python, as NumPy arrays. A thin layer: every check, message and
// number comes from the libraries, as the command-line tools show them.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "inversion/constraints.h"
#include "inversion/likelihood.h"
#include "models/path.h"
#include "models/sample.h"
#include "models/sample_set.h"

namespace thermochron {

namespace py = pybind11;

// A fault of the input, raised in Python as thermochron.Error (a
// ValueError) with the library's message.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Passes each line to Python's warnings module as a
// thermochron.ThermochronWarning (the tools print them as "warning: ...").
void warn(const std::vector<std::string> &warnings);

// A temperature history, with the geothermal gradient at each point for
// the samples of a profile (empty otherwise).
struct History {
    models::Path path;
    std::vector<double> gradient;
    std::string name;   // the file it was read from, or "Path"
};

// A History from arrays of times (Ma), temperatures (C) and, optionally,
// gradients (C/km), checked point by point.
History history_from_arrays(const py::object &times, const py::object &temperatures, const py::object &gradients);
// A History read from a history file, its warnings passed to Python.
History read_history_file(const std::string &file);

// A sample as read and checked, with its models prepared on first use
// (one for each way AFT ages are reported), and the columns of its
// prediction table.
struct SampleData {
    models::Sample sample;
    std::map<bool, models::SampleSet> prepared;   // by normalise
    py::object table;                              // the empty prediction table
};

// From a sample file; from a dict of columns or a list of rows (the header
// first), checked by the sample reader as the text of a file named `name`
// whose side files lie in `folder`.
std::shared_ptr<SampleData> read_sample_file(const std::string &file);
std::shared_ptr<SampleData> sample_from_python(const py::object &data, const std::string &name,
                                               const std::string &folder);

// The models of a sample, prepared for the way AFT ages are reported.
models::SampleSet &prepared(SampleData &s, bool normalise);

// Predictions along a history: the prediction table (a structured array)
// and the fit statistics.
py::object predict(SampleData &s, const History &h, const py::object &gradient, bool normalise);
py::dict fit(SampleData &s, const History &h, const py::object &gradient, bool normalise);

// The lengths of the predicted densities, histpred's grid (-L): 0 to 20 um
// by 0.1 um, as the inversion keeps them.
using inversion::kLengthGrid;
inline double grid_length(int k) { return k / 10.0; }

// The arguments of invert as Python gave them (checked by invert): None
// takes histinv's default.
struct InvertOptions {
    py::object iterations, burnin, chains, seed, threads, thin, progress;
    bool prior_only = false;
};
py::dict invert(const SampleData &s, const inversion::Constraints &c, const InvertOptions &o);

// A record array of columns (NumPy arrays or lists, n values each) under
// their names.
py::object structured(const std::vector<const char *> &names, const std::vector<py::object> &columns, std::size_t n);

// The path given as os.PathLike or str, as a string.
std::string fspath(const py::object &path);

}  // namespace thermochron
