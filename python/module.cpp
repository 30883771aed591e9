// The thermochron module: its classes and functions, with the documentation
// help() shows.
#include <pybind11/stl.h>

#include <limits>

#include "inversion/curves.h"

#include "thermochron.h"

namespace py = pybind11;
using namespace pybind11::literals;
using namespace thermochron;

namespace {

// The module's help text, assigned to m.doc() at import. It is a raw string, so its indentation
// and line breaks reach help(thermochron) exactly as laid out here. It names Error and
// ThermochronWarning, which the module function registers further down.
const char *const kModuleDoc = R"(Thermal histories and the (U-Th)/He and fission-track data of rock samples.

The sample models and the thermal-history inversion of the command-line
tools histpred and histinv, with NumPy arrays in and out. The numbers are the
tools' own, computed in double precision; every input is checked as the tools
check their files.

Units: times in Ma on the history axis (past negative, the present 0),
temperatures in degrees C, geothermal gradients in C/km, lengths in um, ages
in Ma.

Classes
    Path         a thermal history: times, temperatures (and gradients)
    Sample       a sample's data: a dict of columns or a list of rows
    Constraints  the prior of an inversion, from the text of a constraints file

Functions
    read_history(file)       a Path from a history file
    read_sample(file)        a Sample from a sample file
    read_constraints(file)   Constraints from a constraints file
    predict(sample, path)    ages, ejection factors, track lengths, log-likelihoods
    fit(sample, path)        how well a history fits each observation
    invert(sample, constraints, ...)
                             the histories the data allow (reversible-jump MCMC)

Errors
    Every fault of an input raises thermochron.Error (a ValueError) with the
    message the command-line tools print: the file (or "Path", or the name
    given to a Sample), the line, the column or point, and the value. Values
    that are possible but unusual are reported as ThermochronWarning.

Example
    >>> import numpy as np, thermochron as tc
    >>> path = tc.Path(np.array([-120.0, -30, 0]), np.array([140.0, 70, 15]))
    >>> rock = tc.read_sample("rock.csv")
    >>> table = tc.predict(rock, path)
    >>> table["grain"], table["pred_age_Ma"]
)";

// Docstring of the Path class. Function signatures are disabled while the module is built, so this
// first line is the only signature help(thermochron.Path) shows. A change to the constructor's
// arguments or defaults in the binding below must be copied here by hand.
const char *const kPathDoc = R"(Path(times, temperatures, gradients=None)

A thermal history: a piecewise-linear path from its oldest point to the
present.

Parameters
    times : array of float, shape (n,)
        Ma on the history axis, strictly increasing, the first negative (in
        the past, at most 4567 Ma ago) and the last 0 (the present).
    temperatures : array of float, shape (n,)
        degrees C, above -273.15 and at most 1500.
    gradients : array of float, shape (n,), optional
        the geothermal gradient at each point, C/km (0 to 500), for the
        samples of a profile (as a history file's third column): a sample dz
        metres below the reference sample is hotter by G dz / 1000.

Raises
    Error
        with one of the messages
            Path: a history needs at least two points
            Path: point N (t Ma, T C): a time or temperature is not a finite number
            Path: point N (t Ma, T C): the temperature is at or below absolute zero (-273.15 C)
            Path: point N (t Ma, T C): the temperature is above 1500 C
            Path: point N (t Ma, T C): times must increase strictly from one point to the next
            Path: point N (t Ma, T C): the first time must be in the past (negative, Ma)
            Path: point N (t Ma, T C): the last time must be the present (0)
            Path: point N (t Ma, T C): the geothermal gradient must lie between 0 and 500 C/km, found G
            Path: point 1 (t Ma, T C): the history starts at t Ma, before the Earth
                formed (4567 Ma ago): are the times in ka? (or years?)
            times: a one-dimensional array is needed, found shape (2, 3)
            Path: times and temperatures differ in length (5 and 4)
        where N counts the points from 1.

Attributes
    times, temperatures : ndarray, shape (n,)      Ma and degrees C
    gradients : ndarray, shape (n,), or None       C/km
)";

// Docstring of the Sample class. Its Attributes list describes the read-only properties bound to
// Sample below (path, header, rows, grains, systems, eU_ppm, sites, warnings), so a property added
// or renamed there belongs here too.
const char *const kSampleDoc = R"(Sample(data, name="sample", folder="")

The data of a rock sample (or of several down a profile): one row per datum,
with the columns of a sample file (see histpred(1)): grain, system (AHe, ZHe,
AFT, ...), radius_um, U_ppm, Th_ppm, Sm_ppm, dpar_um, lengths_file, age_Ma,
age_sd_Ma, and so on.

Parameters
    data : dict or list
        a dict of columns {name: list of values}, every list as long, or a
        list of rows whose first row is the header. A value is a str (as a
        file would hold it), an int, a float, or None (an empty cell).
    name : str
        the name messages give the sample (as a file's name): its rows are
        lines 2, 3, ... (the header is line 1). Its stem names the sample
        when there is no sample column.
    folder : str
        where the files the rows name (lengths_file, counts_file, steps_file)
        are looked for ("": the working folder).

The data are checked as the sample file is: a fault raises Error with the
reader's message, for example
    sample:3:3: radius_um: the radius must be above 0 um, found "0"
(name, line, column number, column name, what is wrong); unusual values are
reported as ThermochronWarning.

Attributes
    path : str                  the name (or the file read)
    header : list of str        the column names, as given
    rows : list of list of str  the cells of each row, as given
    grains, systems : list of str
    eU_ppm : ndarray            effective uranium of each He grain, ppm:
                                U + 0.238 Th + 0.0012 Sm (NaN for other data)
    sites : list of str         the samples of a profile (one for a rock)
    warnings : list of str      the unusual values found
)";

// Docstring of the Constraints class. Its first line gives the constructor's signature, including
// the default name "constraints" that the binding below sets.
const char *const kConstraintsDoc = R"(Constraints(text, name="constraints")

The prior of an inversion: the statements of a constraints file (see
histinv(1)), one a line, '#' starting a comment:
    start    t_min t_max T_min T_max   box of the oldest node (Ma, negative; C)
    present  T_mean T_sd               today's temperature, Gaussian (default 10 10)
    box      t_min t_max T_min T_max [sample NAME]
    nodes    k_min k_max               number of free nodes (default 0 8)
    trange   T_low T_high              free nodes' temperatures, C
    model_error f                      model error, a fraction of each age
    gradient G_min G_max               each node's geothermal gradient, C/km
    present_gradient G_mean G_sd       today's gradient, C/km
    maxrate  R                         largest heating or cooling rate, C/Myr

Raises Error with the reader's message, naming `name` and the line:
    constraints:2: nodes: k_min must not exceed k_max
)";

// Docstring of predict. Its first line has to match the defaults bound with predict (gradient
// None, normalise True), because pybind11 adds no signature of its own here.
const char *const kPredictDoc = R"(predict(sample, path, gradient=None, normalise=True) -> numpy structured array

Every datum of a sample along a thermal history, as histpred computes it.

Parameters
    sample : Sample, or the name of a sample file
    path : Path, or the name of a history file
    gradient : float, optional
        the geothermal gradient of a profile, C/km, constant through time
        (histpred's -G); or the path's own gradients. Needed for the samples
        of a profile, refused for a single one.
    normalise : bool
        divide AFT ages by 0.893, the reduced density of the age standard, as
        zeta-calibrated ages are (histpred's default; False is
        --no-normalise).

Returns
    numpy structured array, one record per datum in the sample's order,
    with the columns histpred prints:
        the sample's own columns     str, the cells as given
        pred_age_Ma       float, Ma: He raw age; AFT pooled age; ZFT age
        ft                float: He production-weighted ejection factor
        pred_mtl_um       float, um: AFT, ZFT mean predicted length (c-axis
                          projected when the lengths have angles)
        pred_mtl_sd_um    float, um: their standard deviation
        loglik            float: log-likelihood of the datum's observation
        pred_ro_pct       float, %: vitrinite reflectance (only when the
                          sample has vitrinite data)
        obs_pooled_age_Ma, obs_central_age_Ma, dispersion
                          float: what grain counts give alone (only when
                          the sample has grain counts)
        length_density    float (201,), 1/um: AFT predicted length density
                          on LENGTH_GRID_UM (0 to 20 um by 0.1 um)
    NaN where histpred leaves a cell empty: a column that does not apply to
    the datum, no track left, no observation, an impossible observation.

Raises
    Error
        with histpred's message: a datum the models cannot predict, a
        profile without a gradient, a path that would pass 1500 C at depth,
        a prediction that is not a number.

Warnings
    ThermochronWarning: a datum whose measured tracks the history makes
    impossible (loglik NaN).

The models of a Sample are prepared at its first prediction and reused: one
call costs the models' own time plus a few microseconds.
)";

// Docstring of fit. It is bound with the same argument names and defaults as predict, which is why
// it can say "Parameters as for predict".
const char *const kFitDoc = R"(fit(sample, path, gradient=None, normalise=True) -> dict

How well a history fits each observation of a sample: the statistics of
histpred --fit (HeFTy's, Ketcham 2005). Parameters as for predict.

Returns
    dict with
        statistics : numpy structured array, one record per statistic:
            sample, grain, system : str
            statistic : str    age_z (an age's z-score), lengths_ks (the
                               Kolmogorov-Smirnov distance of a track-length
                               set), mtl_z (the mean length's z-score)
            n : int            the observations it rests on
            observed, predicted, sigma : float   Ma or um (NaN: no value)
            value : float      the z-score or the K-S distance
            p : float          its p (two-sided for z)
        verdict : str    good (every p at least 0.5), acceptable (every p at
                         least 0.05), poor, or "" without any observation
        p : float        the least p (NaN without any)
        n : int          the number of statistics
)";

// Docstring of invert. The defaults in its first two lines (iterations 100000, chains 4, seed 1,
// the rest None or False) are the ones the invert binding sets. Editing either place means editing
// the other.
const char *const kInvertDoc = R"(invert(sample, constraints, iterations=100000, burnin=None, chains=4, seed=1,
       threads=None, thin=None, prior_only=False, progress=None) -> dict

The thermal histories a sample's data allow: histinv's reversible-jump
Markov chain Monte Carlo over piecewise-linear t-T paths.

Parameters
    sample : Sample, or the name of a sample file; every datum needs its
        observation (age_Ma and age_sd_Ma, ...)
    constraints : Constraints, or the name of a constraints file
    iterations : int     per chain after burn-in (1 to 10^9)
    burnin : int         burn-in iterations per chain (default half of
                         iterations)
    chains : int         number of chains (1 to 1000)
    seed : int           seed of the random streams (0 to 2^64 - 1): the same
                         seed gives the same chains as histinv --seed, for
                         any number of threads
    threads : int        threads (default every core)
    thin : int           keep every thin-th iteration (default: at most
                         10000 rows per chain)
    prior_only : bool    sample the prior alone (histinv --prior-only)
    progress : bool      a progress line on standard error (default: when
                         it is a terminal)

The chains run without the GIL: other Python threads go on meanwhile.
Called from the main thread, Ctrl-C (KeyboardInterrupt) stops them after
their current slice of 100 iterations and raises KeyboardInterrupt; nothing
is returned.

Returns
    dict with
        chains : list of dict, one per chain (chain c is histinv's
            chain_<c+1>.csv), n kept rows each:
            iteration : int (n,)     the iteration of each row
            loglik : float (n,)      ln L
            k : int (n,)             number of free nodes
            nodes : float (N, 2) or (N, 3)
                the points of every kept history, oldest first: time Ma,
                temperature C (and gradient C/km in a profile); row i's
                history is nodes[offsets[i]:offsets[i + 1]] (start node,
                free nodes, present), so
                np.split(nodes, offsets[1:-1]) lists them
            offsets : int (n + 1,)
            parameters : float (n, p)  the grain parameters, see
                                       parameter_names
            kept : float (n, q)        the predictions kept with each row,
                                       see kept_columns
            tried, accepted : int (m,) proposals of each move after burn-in,
                                       see moves
            evaluations : int          likelihood evaluations
        parameter_names, kept_columns, moves : list of str
        profile : bool; samples : list of str; offsets_m : float array
            the samples and their metres below the reference sample
        summary : numpy structured array (time_Ma, mean_C, median_C, lo95_C,
            hi95_C) on 201 times from the oldest possible start to 0, as
            histinv's summary.csv (NaN where no history has started); for a
            profile, a dict of them by sample
        gradient : the same for the gradient (C/km) of a profile, or None
        best : dict (loglik, nodes, parameters) of the best history, or None
        rhat, ess : dict, split-R-hat and effective sample size of loglik
            and k over the chains
        warnings : list of str, convergence warnings (also issued as
            ThermochronWarning)

Raises
    Error
        with histinv's message: a datum without its observation, a fault of
        the constraints that no history can meet, a chain that cannot start
        or fails; or an argument out of its range.
)";

// Turns predict's, fit's or invert's sample argument into a SampleData. A Sample object is
// returned as a shared_ptr that shares ownership with the Python object, so state kept in it
// persists between calls. Any other argument is read as a sample file, which yields a fresh
// SampleData on every call.
std::shared_ptr<SampleData> sample_of(const py::object &sample)
{
    // Checked before fspath so that a Sample object is never treated as a file name. The cast to
    // shared_ptr works only because Sample is bound with a shared_ptr holder.
    if (py::isinstance<SampleData>(sample))
        return sample.cast<std::shared_ptr<SampleData>>();
    return read_sample_file(fspath(sample));
}

// Same as sample_of, but for histories. cast<History>() returns the History by value, so the
// caller gets its own copy of a Path object rather than a reference to it.
History history_of(const py::object &path)
{
    if (py::isinstance<History>(path))
        return path.cast<History>();
    return read_history_file(fspath(path));
}

// Accepts a Constraints object, returned as a copy, or a file name. It is also bound directly as
// read_constraints, so read_constraints(c) with a Constraints c returns a copy of c instead of
// reading a file.
inversion::Constraints constraints_of(const py::object &c)
{
    if (py::isinstance<inversion::Constraints>(c))
        return c.cast<inversion::Constraints>();
    inversion::Constraints out;
    std::string message;
    // read_constraints reports failure with false plus a message rather than by throwing.
    // Rethrowing the message as Error lets pybind11 turn it into thermochron.Error, a ValueError
    // carrying the reader's text.
    if (!inversion::read_constraints(fspath(c), &out, &message))
        throw Error(message);
    return out;
}

// Copies v into a new one-dimensional NumPy array of the same length; an empty vector gives shape
// (0,). The array owns its copy, so writing to it could never change the C++ object. Marking it
// read-only makes that visible by raising on assignment instead of silently diverging.
py::array_t<double> values(const std::vector<double> &v)
{
    py::array_t<double> a(static_cast<py::ssize_t>(v.size()), v.data());
    a.attr("flags").attr("writeable") = false;
    return a;
}

// Builds a fresh Python list of str, one per string, in order. Mutating the returned list leaves
// the C++ vector unchanged.
py::list strings(const std::vector<std::string> &v)
{
    py::list out;
    for (const std::string &s : v)
        out.append(s);
    return out;
}

// A function of a sample along a history, taking either as an object or
// as the name of its file.
template <class Result>
auto along(Result (*f)(SampleData &, const History &, const py::object &, bool))
{
    // Adapts a C++ function that takes a loaded sample and history into a Python-callable one
    // whose first two arguments may also be file names. The lambda's four parameters fix the
    // Python arity that predict and fit are bound with.
    return [f](const py::object &sample, const py::object &path, const py::object &gradient, bool normalise) {
        // s keeps the SampleData alive for the whole call, which matters when it was just read
        // from a file and nothing else owns it. The History from history_of is a temporary that
        // lives until the call returns.
        const std::shared_ptr<SampleData> s = sample_of(sample);
        return f(*s, history_of(path), gradient, normalise);
    };
}

// A list of one value of each item.
template <class T, class F>
py::list each(const std::vector<T> &items, F value)
{
    // Applies value to each item in order and appends the result, letting pybind11 convert it to a
    // Python object. The list therefore lines up index for index with items.
    py::list out;
    for (const T &item : items)
        out.append(value(item));
    return out;
}

// Per-datum and per-site accessors passed to each by the Sample properties. system_of's C string
// becomes a Python str when appended.
py::list row_cells(const models::Datum &d) { return strings(d.cells); }
std::string grain_of(const models::Datum &d) { return d.grain; }
const char *system_of(const models::Datum &d) { return models::system_name(d.system); }
std::string site_name(const models::Site &s) { return s.name; }

}  // namespace

// Defines the extension's init function. The name thermochron must match the name of the built
// library, or Python will not find the function on import.
PYBIND11_MODULE(thermochron, m)
{
    // Each docstring starts with its own signature, as a manual page does.
    py::options options;
    // The options object is scoped, so the disabled signatures last until this function returns,
    // which covers every class and function defined below. Each docstring therefore has to carry
    // its own signature line.
    options.disable_function_signatures();
    m.doc() = kModuleDoc;
    m.attr("__version__") = THERMO_VERSION;
    // Creates thermochron.Error as a subclass of ValueError and registers a translator, so any
    // Error thrown by C++ code called from these bindings reaches Python as that class with its
    // message. Code catching ValueError also catches it.
    py::register_exception<Error>(m, "Error", PyExc_ValueError).doc() =
        "A fault of an input (a file, an array, an argument), with the message the command-line tools print.";
    // PyErr_NewExceptionWithDoc returns a new reference, and reinterpret_steal takes it over
    // without an extra increment, so the module attribute ends up holding the class's only
    // reference from here. Basing it on UserWarning lets warnings filters select it by category.
    m.attr("ThermochronWarning") = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "thermochron.ThermochronWarning",
        "A value that is possible but unusual (a likely unit slip), or chains that have not converged.",
        PyExc_UserWarning, nullptr));
    // The grid is computed once at import from grid_length(k), k = 0 to kLengthGrid - 1. It is
    // exposed read-only so users can plot predict's length_density column against the same
    // abscissa the models use.
    std::vector<double> grid;
    for (int k = 0; k < kLengthGrid; ++k)
        grid.push_back(grid_length(k));
    m.attr("LENGTH_GRID_UM") = values(grid);

    // Path wraps History with pybind11's default holder. Functions that return a History, such as
    // read_history, hand Python a new Path holding its own copy.
    py::class_<History>(m, "Path", kPathDoc)
        .def(py::init(&history_from_arrays), "times"_a, "temperatures"_a, "gradients"_a = py::none())
        .def_property_readonly("times", [](const History &h) { return values(h.path.time()); },
                               "Ma, oldest first (a read-only array)")
        .def_property_readonly("temperatures", [](const History &h) { return values(h.path.temperature()); },
                               "degrees C at each time (a read-only array)")
        .def_property_readonly("gradients",
                               [](const History &h) -> py::object {
                                   // An empty gradient vector is how a History without gradients
                                   // is told apart; it is shown as None rather than as a
                                   // zero-length array.
                                   return h.gradient.empty() ? py::none() : py::object(values(h.gradient));
                               }, "C/km at each point, or None (a read-only array)")
        .def("__len__", [](const History &h) { return h.path.size(); })
        .def("__repr__", [](const History &h) {
            // py::repr of a Python float gives the shortest round-trip form, for example "-120.0",
            // where std::to_string would print "-120.000000". front() needs at least one point,
            // which the constructor's documented minimum of two points covers.
            return "<thermochron.Path of " + std::to_string(h.path.size()) + " points from "
                   + py::repr(py::float_(h.path.time().front())).cast<std::string>() + " Ma"
                   + (h.gradient.empty() ? "" : ", with gradients") + ">";
        });

    // The shared_ptr holder is what allows sample_of to cast a Sample to
    // std::shared_ptr<SampleData>. Changing the holder would break predict, fit and invert for
    // Sample arguments.
    py::class_<SampleData, std::shared_ptr<SampleData>>(m, "Sample", kSampleDoc)
        .def(py::init(&sample_from_python), "data"_a, "name"_a = "sample", "folder"_a = "")
        .def_property_readonly("path", [](const SampleData &s) { return s.sample.path; },
                               "the name given, or the file read")
        .def_property_readonly("header", [](const SampleData &s) { return strings(s.sample.header); },
                               "the column names, as given")
        .def_property_readonly("rows", [](const SampleData &s) { return each(s.sample.data, &row_cells); },
                               "the cells of each row, as given")
        .def_property_readonly("grains", [](const SampleData &s) { return each(s.sample.data, &grain_of); },
                               "the grain of each row")
        .def_property_readonly("systems", [](const SampleData &s) { return each(s.sample.data, &system_of); },
                               "the system of each row: AHe, ZHe, AFT, ZFT or VR")
        .def_property_readonly("sites", [](const SampleData &s) { return each(s.sample.sites, &site_name); },
                               "the samples (rocks) of the data, in order of first appearance")
        .def_property_readonly("eU_ppm",
                               [](const SampleData &s) {
                                   // One entry per datum, so eU_ppm[i] matches rows[i], grains[i]
                                   // and systems[i]. By the docstring's formula, a grain with U
                                   // 10, Th 20 and Sm 100 ppm gets 10 + 4.76 + 0.12 = 14.88 ppm.
                                   std::vector<double> eU;
                                   for (const models::Datum &d : s.sample.data)
                                       eU.push_back(d.system == models::System::AHe || d.system == models::System::ZHe
                                                        ? inversion::effective_uranium(d)
                                                        : std::numeric_limits<double>::quiet_NaN());
                                   // Returned as a read-only copy, like the Path arrays, and
                                   // rebuilt on each access of the property.
                                   return values(eU);
                               },
                               "effective uranium of each He grain, ppm: U + 0.238 Th + 0.0012 Sm "
                               "(NaN for other data)")
        .def_property_readonly("warnings", [](const SampleData &s) { return strings(s.sample.warnings); },
                               "the unusual values the reader found, one line each")
        .def("__len__", [](const SampleData &s) { return s.sample.data.size(); })
        .def("__repr__", [](const SampleData &s) {
            // The path is the name passed to the constructor, or the file read, so a repr made in
            // memory shows "sample" by default.
            return "<thermochron.Sample " + s.sample.path + ": " + std::to_string(s.sample.data.size()) + " data>";
        });

    py::class_<inversion::Constraints>(m, "Constraints", kConstraintsDoc)
        .def(py::init([](const std::string &text, const std::string &name) {
                 // The constructor parses text given in memory, and name is only the file name
                 // used in messages. read_constraints is the way to parse from a file.
                 inversion::Constraints c;
                 std::string message;
                 // On failure the parser leaves a message such as "constraints:2: nodes: k_min
                 // must not exceed k_max", which is raised as thermochron.Error.
                 if (!inversion::parse_constraints(text, name, &c, &message))
                     throw Error(message);
                 return c;
             }),
             "text"_a, "name"_a = "constraints")
        .def_property_readonly("path", [](const inversion::Constraints &c) { return c.path; },
                               "the name given, or the file read")
        .def("__repr__", [](const inversion::Constraints &c) { return "<thermochron.Constraints " + c.path + ">"; });

    // Like sample_of and history_of, the argument goes through fspath. The History returned
    // becomes a new Path object.
    m.def(
        "read_history", [](const py::object &file) { return read_history_file(fspath(file)); }, "file"_a,
        R"(read_history(file) -> Path

A history file: pairs "time temperature" (Ma, past negative; degrees C), or
triples with the gradient (C/km), separated by any blanks; the data end at
the first token that is not a number. A last time before 0 is continued to
the present along the last segment. Raises Error with histpred's message
(file:line: point N: ...); unusual values are ThermochronWarning.)");
    // The returned shared_ptr becomes the Python Sample's holder directly, so that object owns the
    // only reference to the SampleData it was read into.
    m.def(
        "read_sample", [](const py::object &file) { return read_sample_file(fspath(file)); }, "file"_a,
        R"(read_sample(file) -> Sample

A sample file (CSV, one row per datum; see histpred(1)) and the files its
rows name, relative to its folder. Raises Error with the reader's message
(file:line:column: column name: ...); unusual values are ThermochronWarning.)");
    // Bound to constraints_of itself, so besides a file name it also accepts a Constraints object
    // and returns a copy of it.
    m.def("read_constraints", &constraints_of, "file"_a,
          R"(read_constraints(file) -> Constraints

A constraints file (see Constraints and histinv(1)). Raises Error with the
reader's message (file:line: statement: ...).)");

    // along(&predict) deduces Result from predict's return type. It compiles only while predict
    // keeps exactly the parameters (SampleData &, const History &, const py::object &, bool).
    m.def("predict", along(&predict), "sample"_a, "path"_a, "gradient"_a = py::none(), "normalise"_a = true,
          kPredictDoc);
    // fit goes through the same adapter, so it takes sample and path as objects or file names just
    // as predict does.
    m.def("fit", along(&fit), "sample"_a, "path"_a, "gradient"_a = py::none(), "normalise"_a = true, kFitDoc);
    // The tuning arguments stay py::object so that None remains distinct from a number and can
    // select a default. invert receives them unconverted.
    m.def(
        "invert",
        [](const py::object &sample, const py::object &constraints, const py::object &iterations,
           const py::object &burnin, const py::object &chains, const py::object &seed, const py::object &threads,
           const py::object &thin, bool prior_only, const py::object &progress) {
            // s holds the sample for the whole run. Only invert itself is shown a plain reference,
            // and it may run long.
            const std::shared_ptr<SampleData> s = sample_of(sample);
            // A braced list fills its members in declaration order, here with progress before
            // prior_only, the reverse of their order in the Python signature. The list must follow
            // the options type's declaration, not the keyword order.
            return invert(*s, constraints_of(constraints),
                          {iterations, burnin, chains, seed, threads, thin, progress, prior_only});
        },
        "sample"_a, "constraints"_a, "iterations"_a = 100000, "burnin"_a = py::none(), "chains"_a = 4, "seed"_a = 1,
        "threads"_a = py::none(), "thin"_a = py::none(), "prior_only"_a = false, "progress"_a = py::none(),
        kInvertDoc);
}
