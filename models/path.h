// A thermal history (t-T path) and its resampling into solver steps.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace models {

// Why a list of points is not a usable path.
enum class PathFault {
    None,
    TooFewPoints,        // fewer than two points
    NotFinite,           // a time or temperature is NaN or infinite
    BelowAbsoluteZero,   // a temperature at or below -273.15 C
    TooHot,              // a temperature above kMaxPathCelsius
    NotIncreasing,       // times do not strictly increase
    StartNotInPast,      // the first time is not negative
    EndNotPresent,       // the last time is not 0
};

// Hottest temperature a path may reach, degrees C. Every He and track
// system of the models is open long before; the bound keeps the annealing
// laws inside the range where their lines of equal annealing do not meet.
inline constexpr double kMaxPathCelsius = 1500;

// A piecewise-linear t-T path from its oldest point to the present: times in
// Ma on the history axis (past negative, the last point at 0), temperatures
// in degrees C. Immutable once made; made only through make_path, so every
// Path is valid.
class Path {
public:
    Path() = default;
    const std::vector<double> &time() const { return t_; }
    const std::vector<double> &temperature() const { return T_; }
    std::size_t size() const { return t_.size(); }
    // Duration from the first point to the present, Myr.
    double duration() const { return t_.empty() ? 0 : -t_.front(); }

private:
    friend PathFault make_path(std::vector<double> t, std::vector<double> T, Path *out,
                               std::size_t *where);
    std::vector<double> t_, T_;
};

// Checks the points and makes a path of them. On a fault *out is untouched
// and *where (when not null) receives the index of the offending point.
PathFault make_path(std::vector<double> t, std::vector<double> T, Path *out,
                    std::size_t *where = nullptr);

// English description of a fault, for the tools' messages.
const char *path_fault_text(PathFault fault);

// A path read from the toolkit's history file: pairs "time temperature"
// separated by any white space (time in Ma, past negative; degrees C); the
// data end at the first token that is not a number. A file whose last time
// is before 0 is extended to 0 along its last segment, as the history tools
// do; points after 0 are cut at 0 (interpolated there).
//
// Besides the rules of make_path, a history may not start before the Earth
// formed (kEarthAgeMa): the message names the likely unit of the times (ka,
// years). What is possible but unusual is warned about: numbers after the
// end of the data, a point colder than -50 C or hotter than 500 C, and
// temperatures that all lie between 273 and 700 (kelvin read as degrees C?).
//
// A file whose first line of data holds three numbers gives a geothermal
// gradient (C/km) at each point, for the samples of a profile: then every
// point is a triple "time temperature gradient".
struct HistoryRead {
    bool ok = false;
    std::string message;            // on failure: names the file and the point
    // One line each, naming the file, the line and the point, the value and
    // its likely cause.
    std::vector<std::string> warnings;
    Path path;
    // The gradient at each point of path (empty for a file of pairs).
    std::vector<double> gradient;
};
HistoryRead read_history(const std::string &file);

// The rules of a history beyond those of every path, shared by the readers
// of histories: the sentence that refuses a gradient outside 0-500 C/km, or
// a history starting at t0 (Ma, past negative) before the Earth formed; ""
// when the value keeps the rule.
std::string gradient_fault_text(double G);
std::string start_fault_text(double t0);

// The path of a sample offset_m metres below the reference sample whose
// path is `reference`, the geothermal gradient (C/km) being gradient[i] at
// point i: T + G dz / 1000, linear between the points as both are.
PathFault offset_path(const Path &reference, const std::vector<double> &gradient, double offset_m, Path *out);

// Writes a path in the history file format ("%.10g %.10g" per line).
std::string history_text(const Path &path);

// How a path is cut into solver steps. Each segment of the path is divided
// into equal steps, as many as it takes for no step to change the
// temperature by more than max_dT_C and to last more than max_fraction of the
// whole duration. Where the path lies above hot_C, both limits are hot_factor
// times larger (a segment that crosses hot_C is cut there): above the
// temperatures where a sample's systems retain anything, steps need not
// resolve the path finely.
struct StepRule {
    double max_dT_C = 1.0;
    double max_fraction = 0.01;
    double hot_C = std::numeric_limits<double>::infinity();
    double hot_factor = 5;
};

// The steps of a path, oldest first. Step n runs from age_start[n] to
// age_end[n] (Myr before present, age_start > age_end >= 0) at the mean
// temperature of the path over the step (the midpoint of a linear segment).
struct Steps {
    std::vector<double> age_start, age_end, dt, T_K;
    std::size_t size() const { return dt.size(); }
};

// Resamples path into *out (whose storage is reused).
void resample(const Path &path, const StepRule &rule, Steps *out);

}  // namespace models
