// predict and fit: a sample along a history, as histpred computes and checks
// it, into NumPy arrays.
#include <cmath>
#include <cstring>
#include <limits>

#include "histpred.h"
#include "models/csv.h"
#include "models/fit.h"
#include "thermochron.h"

namespace thermochron {

using namespace pybind11::literals;

namespace {

// Marks an empty cell: fit writes it for each non-finite statistic and starts its search for the
// least p from it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The gradient at each point of the history for the samples of a profile:
// the argument (histpred's -G) or the path's own gradients.
std::vector<double> gradient_of(const SampleData &s, const History &h, const py::object &gradient)
{
    HistpredOptions o;
    o.history = h.name;
    // None keeps the path's own gradients. A number goes through Python's float(), and the negated
    // range test also rejects NaN, since both comparisons with NaN are false: 0 and 500 pass,
    // while -1, 600 and NaN raise Error.
    if (!gradient.is_none()) {
        const double g = py::float_(gradient);
        if (!(g >= 0 && g <= 500))
            throw Error("gradient: " + models::csv::number_text(g) + " is not a gradient from 0 to 500 C/km");
        o.has_gradient = true;
        o.gradient = g;
    }
    models::HistoryRead read;
    read.path = h.path;
    read.gradient = h.gradient;
    std::vector<double> out;
    std::string message;
    // profile_gradient gets both the option and the path's own gradients, and its failure message
    // becomes the Python error.
    if (!profile_gradient(o, s.sample, read, &out, &message))
        throw Error(message);
    return out;
}

// Every datum along the history, checked as histpred checks it; the
// warnings passed to Python.
models::SampleSet &predicted(SampleData &s, const History &h, const py::object &gradient, bool normalise,
                             std::vector<models::Prediction> *p)
{
    // Order matters here. The gradient is checked before the sample's models are prepared, and
    // predict fills p before check_predictions reads it. Warnings reach Python only after both
    // succeed, so a failing check raises with no warnings shown.
    const std::vector<double> G = gradient_of(s, h, gradient);
    models::SampleSet &set = prepared(s, normalise);
    std::string message;
    if (!set.predict(h.path, G, p, &message))
        throw Error(message);
    std::vector<std::string> warnings;
    if (!check_predictions(s.sample, set, *p, &warnings, &message))
        throw Error(message);
    warn(warnings);
    return set;
}

// dtype.fields maps each field name to a tuple whose second item is the field's byte offset in a
// record. An unknown name raises from Python.
py::ssize_t offset(const py::object &table, const char *field)
{
    return table.attr("dtype").attr("fields")[field].cast<py::tuple>()[1].cast<py::ssize_t>();
}

}  // namespace

py::object predict(SampleData &s, const History &h, const py::object &gradient, bool normalise)
{
    std::vector<models::Prediction> p;
    const models::SampleSet &set = predicted(s, h, gradient, normalise, &p);

    // histpred's columns, NaN where it leaves a cell empty.
    py::array table = s.table.attr("copy")();
    // The copy leaves the empty table held in s untouched, so each call returns its own array. Row
    // i is addressed as base + i * itemsize, one record per datum in the order of s.sample.data.
    const py::ssize_t size = table.dtype().itemsize();
    std::vector<py::ssize_t> at;
    // at[c] is the offset of the c-th column, and prediction_values must give its values in the
    // same order.
    for (const std::string &name : prediction_columns(s.sample))
        at.push_back(offset(table, name.c_str()));
    // This is the start of kLengthGrid consecutive doubles in each row. Cell k sits k * 8 bytes
    // further on and holds the density at grid_length(k) = k / 10 um, so k = 35 is 280 bytes in
    // and holds the density at 3.5 um.
    const py::ssize_t density = offset(table, "length_density");
    auto *base = static_cast<char *>(table.mutable_data());
    for (std::size_t i = 0; i < s.sample.data.size(); ++i) {
        char *row = base + static_cast<py::ssize_t>(i) * size;
        // memcpy writes the double whatever the alignment of the field within the record.
        const auto put = [row](py::ssize_t to, double v) { std::memcpy(row + to, &v, sizeof v); };
        const std::vector<double> values = prediction_values(s.sample, set, p, i);
        for (std::size_t c = 0; c < values.size(); ++c)
            put(at[c], values[c]);
        // Only AFT data get length densities; other rows keep the copied table's values there.
        if (s.sample.data[i].system == models::System::AFT)
            for (int k = 0; k < kLengthGrid; ++k)
                put(density + k * static_cast<py::ssize_t>(sizeof(double)), set.lengths(i).density(grid_length(k)));
    }
    return table;
}

py::dict fit(SampleData &s, const History &h, const py::object &gradient, bool normalise)
{
    std::vector<models::Prediction> p;
    const models::SampleSet &set = predicted(s, h, gradient, normalise, &p);
    // There is one row per fit statistic, not per datum: a datum adds as many rows as its fit
    // returns, possibly none.
    py::list site, grain, system, statistic;
    std::vector<long long> n;
    std::vector<double> observed, predicted_value, sigma, value, prob;
    const auto cell = [](double v) { return std::isfinite(v) ? v : kNaN; };
    for (std::size_t i = 0; i < s.sample.data.size(); ++i) {
        const models::Datum &d = s.sample.data[i];
        for (const models::FitStatistic &f : set.datum(i).fit(p[i])) {
            // A site index outside the sample's sites gives an empty name.
            site.append(d.site < s.sample.sites.size() ? s.sample.sites[d.site].name : "");
            grain.append(d.grain);
            system.append(models::system_name(d.system));
            statistic.append(f.name);
            n.push_back(static_cast<long long>(f.n));
            observed.push_back(cell(f.observed));
            predicted_value.push_back(cell(f.predicted));
            sigma.push_back(cell(f.sigma));
            value.push_back(cell(f.value));
            prob.push_back(f.p);
        }
    }
    const std::size_t rows = n.size();
    const py::module_ np = py::module_::import("numpy");
    const auto text = [&np](const py::list &v) { return np.attr("array")(v, "dtype"_a = "U"); };
    const auto numbers = [](const std::vector<double> &v) {
        return py::object(py::array_t<double>(v.size(), v.data()));
    };
    py::object statistics = structured(
        {"sample", "grain", "system", "statistic", "n", "observed", "predicted", "sigma", "value", "p"},
        {text(site), text(grain), text(system), text(statistic), py::object(py::array_t<long long>(rows, n.data())),
         numbers(observed), numbers(predicted_value), numbers(sigma), numbers(value), numbers(prob)},
        rows);
    const models::Verdict v = models::verdict_of(prob);
    double least = kNaN;
    // The first value replaces the NaN seed, and after that only smaller ones do: {0.3, 0.1, 0.5}
    // gives 0.1. With no statistics p stays NaN, and a NaN after the first value never replaces
    // the minimum.
    for (double q : prob)
        least = std::isnan(least) || q < least ? q : least;
    return py::dict("statistics"_a = statistics, "verdict"_a = models::verdict_name(v), "p"_a = least,
                    "n"_a = rows);
}

}  // namespace thermochron
