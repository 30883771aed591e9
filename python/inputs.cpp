// The inputs from Python: histories from arrays or files, samples from
// files, dicts of columns or lists of rows, and their prediction tables.
#include <cmath>

#include "histpred.h"
#include "models/csv.h"
#include "thermochron.h"

namespace thermochron {

using namespace pybind11::literals;

// Each message goes through Python's warnings.warn with the package's ThermochronWarning category
// and a stacklevel of 1, so Python's warning filters decide whether it is shown, raised as an
// error or hidden.
void warn(const std::vector<std::string> &warnings)
{
    // Returning on no warnings saves importing the two modules on every successful read.
    if (warnings.empty())
        return;
    const py::object category = py::module_::import("thermochron").attr("ThermochronWarning");
    const py::object warn = py::module_::import("warnings").attr("warn");
    for (const std::string &w : warnings)
        warn(w, category, 1);
}

// os.fsdecode accepts str, bytes and os.PathLike objects, so a pathlib.Path or a bytes name
// reaches the C++ readers as one std::string.
std::string fspath(const py::object &path)
{
    return py::module_::import("os").attr("fsdecode")(path).cast<std::string>();
}

namespace {

using models::csv::number_text;

// A one-dimensional array of numbers, or a message naming the argument.
std::vector<double> numbers(const py::object &values, const char *name)
{
    // forcecast converts lists, tuples and integer arrays to a C-contiguous array of doubles,
    // copying when needed; ensure returns an empty handle instead of throwing when no conversion
    // exists, hence the test below.
    const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
    if (!a)
        throw Error(std::string(name) + ": not an array of numbers");
    // The message lists every dimension, so a 2 by 3 array reads "found shape (2, 3)".
    if (a.ndim() != 1) {
        std::string shape;
        for (py::ssize_t d = 0; d < a.ndim(); ++d)
            shape += (d ? ", " : "") + std::to_string(a.shape(d));
        throw Error(std::string(name) + ": a one-dimensional array is needed, found shape (" + shape + ")");
    }
    // c_style makes the elements contiguous in index order, so copying from data() for size()
    // values yields them in order.
    return std::vector<double>(a.data(), a.data() + a.size());
}

// Points are numbered from 1 for the reader, so index k = 0 is reported as point 1; the fault text
// is appended after the colon.
std::string point(std::size_t k, double t, double T)
{
    return "Path: point " + std::to_string(k + 1) + " (" + number_text(t) + " Ma, " + number_text(T) + " C): ";
}

}  // namespace

// The rules of a history file, point by point: those of every path
// (models::make_path), a gradient within 0-500 C/km, and no start before the
// Earth formed. An array must end at the present itself: only a file is
// continued to 0.
History history_from_arrays(const py::object &times, const py::object &temperatures, const py::object &gradients)
{
    History h;
    h.name = "Path";
    // Both arrays are converted before their lengths are compared, so an argument that is not
    // numbers is named before any length mismatch.
    std::vector<double> t = numbers(times, "times"), T = numbers(temperatures, "temperatures");
    if (t.size() != T.size())
        throw Error("Path: times and temperatures differ in length (" + std::to_string(t.size()) + " and "
                    + std::to_string(T.size()) + ")");
    // Gradients are optional: None leaves h.gradient empty, and the gradient check below then
    // loops over nothing.
    if (!gradients.is_none()) {
        h.gradient = numbers(gradients, "gradients");
        if (h.gradient.size() != t.size())
            throw Error("Path: times and gradients differ in length (" + std::to_string(t.size()) + " and "
                        + std::to_string(h.gradient.size()) + ")");
    }
    // make_path reports the index of the offending point through where, which is used to name that
    // point's time and temperature.
    std::size_t where = 0;
    const models::PathFault fault = models::make_path(t, T, &h.path, &where);
    // Too few points has no single point to blame, so that message has no point prefix.
    if (fault == models::PathFault::TooFewPoints)
        throw Error(std::string("Path: ") + models::path_fault_text(fault));
    if (fault != models::PathFault::None)
        throw Error(point(where, t[where], T[where]) + models::path_fault_text(fault));
    // Gradients are checked only after the path itself is accepted, so a point breaking both rules
    // is reported for its path fault.
    for (std::size_t k = 0; k < h.gradient.size(); ++k)
        if (const std::string fault = models::gradient_fault_text(h.gradient[k]); !fault.empty())
            throw Error(point(k, t[k], T[k]) + fault);
    if (const std::string fault = models::start_fault_text(t.front()); !fault.empty())
        throw Error(point(0, t[0], T[0]) + fault);
    return h;
}

// A failed read raises the reader's message and emits no warnings; warnings are raised only once
// the read has succeeded, and the history is named after the file rather than "Path".
History read_history_file(const std::string &file)
{
    const models::HistoryRead r = models::read_history(file);
    if (!r.ok)
        throw Error(r.message);
    warn(r.warnings);
    return {r.path, r.gradient, file};
}

namespace {

// The text of a cell: a string as it is, None empty, an integer in its
// digits, any other number as Python writes a float (the shortest text that
// reads back as the same double).
std::string cell_text(const py::handle &v)
{
    // The order of the tests matters: bool is a subclass of int and has __index__, so it must be
    // rejected before the integer branch would turn True into "1".
    if (v.is_none())
        return "";
    if (py::isinstance<py::str>(v))
        return v.cast<std::string>();
    if (py::isinstance<py::bool_>(v))
        throw py::type_error("a cell is True or False: give the value as text or a number");
    // Python ints and NumPy integer scalars are written through int(), so large integers keep
    // every digit instead of passing through a double.
    if (py::hasattr(v, "__index__"))
        return py::str(py::int_(py::reinterpret_borrow<py::object>(v))).cast<std::string>();
    // Anything else goes through float(), for example a NumPy float or a Decimal; an object
    // float() cannot convert raises Python's own error.
    return py::repr(py::float_(py::reinterpret_borrow<py::object>(v))).cast<std::string>();
}

// Cells are joined by commas with no trailing comma and each line ends in a newline, so an empty
// row becomes a bare newline.
void append_row(std::string *text, const std::vector<std::string> &cells)
{
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0)
            *text += ',';
        *text += models::csv_quote(cells[k]);
    }
    *text += '\n';
}

// The rows (header first) of a dict of columns or a list of rows.
std::vector<std::vector<std::string>> rows_of(const py::object &data)
{
    std::vector<std::vector<std::string>> rows;
    // A dict keeps insertion order, so the header follows the order of the keys.
    if (py::isinstance<py::dict>(data)) {
        const py::dict columns = data.cast<py::dict>();
        std::vector<std::string> header;
        std::vector<py::sequence> values;
        for (const auto &[name, column] : columns) {
            if (!py::isinstance<py::str>(name))
                throw py::type_error("the names of the columns must be strings");
            // A str is itself a sequence and would otherwise be read as one cell per character.
            if (py::isinstance<py::str>(column) || !py::isinstance<py::sequence>(column))
                throw py::type_error("column \"" + name.cast<std::string>() + "\": a list of values is needed");
            header.push_back(name.cast<std::string>());
            values.push_back(py::reinterpret_borrow<py::sequence>(column));
        }
        rows.push_back(header);
        // The first column sets the row count and every other column must match it; an empty dict
        // yields just an empty header row.
        const std::size_t n = values.empty() ? 0 : values[0].size();
        for (std::size_t j = 1; j < values.size(); ++j)
            if (values[j].size() != n)
                throw Error("column \"" + header[j] + "\" has " + std::to_string(values[j].size())
                            + " values where \"" + header[0] + "\" has " + std::to_string(n));
        // The columns are transposed into rows, taking cell i of each column in header order.
        for (std::size_t i = 0; i < n; ++i) {
            rows.emplace_back();
            for (const py::sequence &column : values)
                rows.back().push_back(cell_text(column[i]));
        }
        return rows;
    }
    // As for columns, a bare string is rejected here, before it could be read as a sequence of
    // rows.
    if (py::isinstance<py::str>(data) || !py::isinstance<py::sequence>(data))
        throw py::type_error("a sample is a dict of columns or a list of rows (the header first); "
                             "read a file with thermochron.read_sample");
    for (const py::handle row : data.cast<py::sequence>()) {
        if (py::isinstance<py::str>(row) || !py::isinstance<py::sequence>(row))
            throw py::type_error("each row of a sample must be a list of cells");
        rows.emplace_back();
        for (const py::handle cell : row.cast<py::sequence>())
            rows.back().push_back(cell_text(cell));
    }
    return rows;
}

// The prediction table without predictions: the sample's own columns as
// strings, then the predictions (NaN).
py::object empty_table(const models::Sample &sample)
{
    const py::module_ np = py::module_::import("numpy");
    py::list descr, columns;
    // Each sample column becomes a NumPy Unicode array whose width NumPy takes from its longest
    // cell; reusing that array's dtype in the descriptor keeps every cell from being truncated.
    for (std::size_t j = 0; j < sample.header.size(); ++j) {
        py::list cells;
        for (const models::Datum &d : sample.data)
            cells.append(py::str(d.cells[j]));
        const py::object column = np.attr("array")(cells, "dtype"_a = "U");
        descr.append(py::make_tuple(sample.header[j], column.attr("dtype")));
        columns.append(column);
    }
    const std::vector<std::string> predicted = prediction_columns(sample);
    for (const std::string &name : predicted)
        descr.append(py::make_tuple(name, "<f8"));
    // length_density is a subarray field: each record holds kLengthGrid doubles.
    descr.append(py::make_tuple("length_density", "<f8", py::make_tuple(kLengthGrid)));
    // np.empty leaves the fields uninitialised, so every field is filled afterwards: the sample's
    // strings, then NaN in each prediction and in the whole length density.
    py::object table = np.attr("empty")(sample.data.size(), "dtype"_a = np.attr("dtype")(descr));
    for (std::size_t j = 0; j < sample.header.size(); ++j)
        table[py::str(sample.header[j])] = columns[j];
    for (const std::string &name : predicted)
        table[py::str(name)] = np.attr("nan");
    table["length_density"] = np.attr("nan");
    return table;
}

// Warnings are raised before the table is built, and the table is made from the sample as stored
// in s after the move.
std::shared_ptr<SampleData> with_table(models::Sample sample)
{
    warn(sample.warnings);
    auto s = std::make_shared<SampleData>();
    s->sample = std::move(sample);
    s->table = empty_table(s->sample);
    return s;
}

}  // namespace

// A record array of columns (NumPy arrays or lists) under their names.
py::object structured(const std::vector<const char *> &names, const std::vector<py::object> &columns, std::size_t n)
{
    // asarray keeps an array's own dtype, so each field takes the dtype of its column; each column
    // should hold n values, or be broadcastable to them, for the assignment below to succeed.
    const py::module_ np = py::module_::import("numpy");
    py::list descr;
    std::vector<py::object> arrays;
    for (std::size_t j = 0; j < names.size(); ++j) {
        arrays.push_back(np.attr("asarray")(columns[j]));
        descr.append(py::make_tuple(names[j], arrays.back().attr("dtype")));
    }
    py::object out = np.attr("empty")(n, "dtype"_a = np.attr("dtype")(descr));
    for (std::size_t j = 0; j < names.size(); ++j)
        out[names[j]] = arrays[j];
    return out;
}

std::shared_ptr<SampleData> read_sample_file(const std::string &file)
{
    models::Sample sample;
    std::string message;
    if (!models::read_sample(file, &sample, &message))
        throw Error(message);
    return with_table(std::move(sample));
}

// The Python data is written out as CSV text and handed to the same parser used for files, so both
// routes apply identical rules; a cell's quoting is left to csv_quote.
std::shared_ptr<SampleData> sample_from_python(const py::object &data, const std::string &name,
                                               const std::string &folder)
{
    std::string text;
    for (const std::vector<std::string> &row : rows_of(data))
        append_row(&text, row);
    models::Sample sample;
    std::string message;
    if (!models::parse_sample(text, name, folder, &sample, &message))
        throw Error(message);
    return with_table(std::move(sample));
}

// Prepared sets are cached per sample under the normalise flag, so each flag is prepared at most
// once; a failed prepare throws before anything is stored, and a later call tries again.
models::SampleSet &prepared(SampleData &s, bool normalise)
{
    const auto found = s.prepared.find(normalise);
    if (found != s.prepared.end())
        return found->second;
    models::ModelSettings settings;
    settings.normalise_aft = normalise;
    models::SampleSet set;
    std::string message;
    if (!set.prepare(s.sample, settings, &message))
        throw Error(message);
    return s.prepared.emplace(normalise, std::move(set)).first->second;
}

}  // namespace thermochron
