/*
 * Reads a constraints file, one statement per line, into a Constraints value, checking each
 * statement as it is read and the relations between statements once every line is in.
 * read_constraints loads the whole file and passes its text to parse_constraints, which strips '#'
 * comments, dispatches on the first word and stops at the first fault with a "path:line: text"
 * message. values, box_fault and box_sample do the checks within one statement. The checks across
 * statements (boxes against start, present_gradient against gradient, the default trange) run
 * after the last line, so the order of statements in the file does not matter to them. The result
 * is written out only on success.
 */
#include "constraints.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "io/numbers.h"
#include "models/constants.h"
#include "models/path.h"

namespace inversion {

namespace {

// The oldest solids of the solar system, 4567.30 +- 0.16 Ma (Connelly et al.
// 2012): no history starts before.
constexpr double kOldestMa = 4567;

// Formats as %g: 4567 gives "4567" and 0.5 gives "0.5".
std::string number_text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The unit a time older than the Earth was most likely written in.
std::string likely_time_unit(double t)
{
    // The threshold is 1e6: e.g. -4.5e9 asks about years and -20000 about ka.
    return std::fabs(t) >= 1e6 ? "are the times in years?" : "are the times in ka?";
}

// Builds "file:line: what", e.g. "c.txt:3: nodes: ...".
std::string at_line(const std::string &file, int line, const std::string &what)
{
    return file + ":" + std::to_string(line) + ": " + what;
}

// The values of a statement: exactly n finite numbers.
bool values(std::istringstream &in, int n, std::vector<double> *out, std::string *fault)
{
    std::string word;
    out->clear();
    while (in >> word) {
        // For box, a fifth word "sample" after four numbers is pushed back onto the stream so that
        // box_sample can read it with its name.
        if (n == 4 && out->size() == 4 && word == "sample") {
            // "box ... sample NAME": the caller reads the name.
            in.seekg(-static_cast<std::streamoff>(word.size()), std::ios_base::cur);
            break;
        }
        double v;
        // Any word that parse_double rejects fails the whole statement.
        if (!parse_double(word.c_str(), &v)) {
            *fault = "\"" + word + "\" is not a finite number";
            return false;
        }
        out->push_back(v);
    }
    // Too few and too many numbers both fail; e.g. "present 20" reports expected 2 numbers, found
    // 1.
    if (static_cast<int>(out->size()) != n) {
        *fault = "expected " + std::to_string(n) + " numbers, found " + std::to_string(out->size());
        return false;
    }
    return true;
}

bool temperature_ok(double T)
{
    // The range is open at absolute zero and closed at the path's upper limit.
    return T > -models::kKelvin && T <= models::kMaxPathCelsius;
}

// A t-T box: t_min < t_max <= 0 and T_min < T_max within the temperatures
// a path may take.
std::string box_fault(const TtBox &b)
{
    // The checks run in this order and only the first fault is reported; e.g. box -100 -50 60 40
    // fails on T_min must be below T_max.
    if (!(b.t_min < b.t_max))
        return "t_min must be below t_max";
    // t_max equal to 0, the present, is accepted.
    if (b.t_max > 0)
        return "times are in the past: they cannot be after 0 Ma";
    if (!(b.T_min < b.T_max))
        return "T_min must be below T_max";
    if (!temperature_ok(b.T_min) || !temperature_ok(b.T_max))
        return "temperatures must lie above -273.15 C and at most 1500 C";
    // E.g. a t_min of -20000 reports a start at -20000 Ma and asks whether the times are in ka.
    if (b.t_min < -kOldestMa)
        return "it starts at " + number_text(b.t_min) + " Ma, before the Earth formed (4567 Ma): "
               + likely_time_unit(b.t_min);
    return "";
}

// The name after "sample" at the end of a box statement, if any.
bool box_sample(std::istringstream &in, std::string *name, std::string *fault)
{
    std::string word;
    // Nothing after the four numbers means no sample, which is allowed.
    if (!(in >> word))
        return true;
    std::string extra;
    // Fails when the word is not "sample", when no name follows or when anything follows the name,
    // so "sample A B" is rejected.
    if (word != "sample" || !(in >> *name) || (in >> extra)) {
        *fault = "after the four numbers, only \"sample NAME\" may follow";
        return false;
    }
    return true;
}

}  // namespace

bool read_constraints(const std::string &path, Constraints *out, std::string *message)
{
    std::ifstream file(path);
    if (!file) {
        *message = path + ": cannot open the constraints file";
        return false;
    }
    std::ostringstream text;
    // The whole file is read at once, so parsing sees the same text as a direct call to
    // parse_constraints.
    text << file.rdbuf();
    return parse_constraints(text.str(), path, out, message);
}

bool parse_constraints(const std::string &statements, const std::string &path, Constraints *out,
                       std::string *message)
{
    std::istringstream file(statements);
    // Results are built in c and copied to out only at the end, so out is left untouched by any
    // failure.
    Constraints c;
    c.path = path;
    bool has_start = false, has_trange = false;
    int present_gradient_line = 0;
    std::map<std::string, int> first_line;
    std::vector<int> box_lines;
    std::string text;
    int line = 0;
    while (std::getline(file, text)) {
        ++line;
        // Everything from the first '#' to the end of the line is dropped, wherever it stands in
        // the statement.
        if (const std::size_t hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        std::istringstream in(text);
        std::string keyword, fault;
        // Blank lines and lines holding only a comment are skipped without any check.
        if (!(in >> keyword))
            continue;
        // Every statement but box is given once: a second would silently
        // replace the first.
        if (keyword != "box") {
            // The line of each keyword's first use is kept so that a repeat can cite it.
            const auto [first, fresh] = first_line.emplace(keyword, line);
            if (!fresh) {
                *message = at_line(path, line, keyword + ": given twice (first on line "
                                                   + std::to_string(first->second) + ")");
                return false;
            }
        }
        std::vector<double> v;
        // Reads exactly n numbers and, on failure, builds the message with file, line and keyword.
        auto statement = [&](int n) {
            if (values(in, n, &v, &fault))
                return true;
            *message = at_line(path, line, keyword + ": " + fault);
            return false;
        };
        if (keyword == "start" || keyword == "box") {
            if (!statement(4))
                return false;
            // The four numbers are taken in the order t_min, t_max, T_min, T_max; the line is kept
            // so later checks can cite it.
            TtBox b{v[0], v[1], v[2], v[3], "", line};
            // Only box reads a trailing sample name.
            if (keyword == "box" && !box_sample(in, &b.sample, &fault)) {
                *message = at_line(path, line, "box: " + fault);
                return false;
            }
            if (const std::string f = box_fault(b); !f.empty()) {
                *message = at_line(path, line, keyword + ": " + f);
                return false;
            }
            if (keyword == "start") {
                // Unlike a box, which may end at 0, the start box must end strictly before the
                // present.
                if (!(b.t_max < 0)) {
                    *message = at_line(path, line, "start: the oldest node must lie in the past (t_max < 0)");
                    return false;
                }
                c.start = b;
                has_start = true;
            } else {
                c.boxes.push_back(b);
                // box_lines parallels boxes so the check after the last line can cite each box's
                // line.
                box_lines.push_back(line);
            }
        } else if (keyword == "present") {
            if (!statement(2))
                return false;
            if (!temperature_ok(v[0]) || !(v[1] > 0)) {
                *message = at_line(path, line, "present: the mean must be a temperature above -273.15 C "
                                               "and the standard deviation above 0");
                return false;
            }
            c.present_mean = v[0];
            c.present_sd = v[1];
        } else if (keyword == "nodes") {
            if (!statement(2))
                return false;
            // Comparing with floor rejects fractions such as 2.5; only the lower bound of k_min
            // and the upper bound of k_max are tested here, since k_min <= k_max is enforced next,
            // e.g. "nodes 5 3" passes here and fails there.
            if (v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]) || v[0] < 0 || v[1] > kMaxNodes) {
                *message = at_line(path, line, "nodes: k_min and k_max must be whole numbers from 0 to "
                                               + std::to_string(kMaxNodes));
                return false;
            }
            if (v[0] > v[1]) {
                *message = at_line(path, line, "nodes: k_min must not exceed k_max");
                return false;
            }
            // The casts are exact, since both values are whole and within 0..kMaxNodes.
            c.k_min = static_cast<int>(v[0]);
            c.k_max = static_cast<int>(v[1]);
        } else if (keyword == "trange") {
            if (!statement(2))
                return false;
            if (!(v[0] < v[1]) || !temperature_ok(v[0]) || !temperature_ok(v[1])) {
                *message = at_line(path, line, "trange: T_low must be below T_high, both above -273.15 C "
                                               "and at most 1500 C");
                return false;
            }
            c.T_low = v[0];
            c.T_high = v[1];
            c.trange_line = line;
            has_trange = true;
        } else if (keyword == "gradient") {
            if (!statement(2))
                return false;
            // G_min may be 0 but must be strictly below G_max; e.g. "gradient 30 30" fails.
            if (!(v[0] >= 0 && v[0] < v[1] && v[1] <= kMaxGradient)) {
                *message = at_line(path, line, "gradient: G_min must be below G_max, both from 0 to "
                                               + number_text(kMaxGradient) + " C/km");
                return false;
            }
            c.has_gradient = true;
            c.G_min = v[0];
            c.G_max = v[1];
            c.gradient_line = line;
        } else if (keyword == "present_gradient") {
            if (!statement(2))
                return false;
            // Only the standard deviation is checked here; the mean is checked against the
            // gradient's range after the last line, since gradient may come later in the file.
            if (!(v[1] > 0)) {
                *message = at_line(path, line, "present_gradient: the standard deviation must be above 0");
                return false;
            }
            c.has_present_gradient = true;
            c.present_G_mean = v[0];
            c.present_G_sd = v[1];
            // Kept locally so that the checks after the last line can cite this statement.
            present_gradient_line = line;
        } else if (keyword == "maxrate") {
            if (!statement(1))
                return false;
            if (!(v[0] > 0)) {
                *message = at_line(path, line, "maxrate: the largest rate must be above 0 C/Myr");
                return false;
            }
            c.has_maxrate = true;
            c.maxrate = v[0];
            c.maxrate_line = line;
        } else if (keyword == "model_error") {
            if (!statement(1))
                return false;
            // A fraction of the age in [0, 1); e.g. 0.05 passes and 1 fails.
            if (!(v[0] >= 0 && v[0] < 1)) {
                *message = at_line(path, line, "model_error: a fraction of the age, from 0 to below 1");
                return false;
            }
            c.model_error = v[0];
        } else {
            *message = at_line(path, line, "unknown keyword \"" + keyword
                                               + "\" (start, present, box, nodes, trange, model_error, gradient, "
                                                 "present_gradient, maxrate)");
            return false;
        }
    }
    if (!has_start) {
        *message = path + ": no start box (a line \"start t_min t_max T_min T_max\")";
        return false;
    }
    // Each box must start no earlier than the start box's t_min; checked here because start may
    // follow the boxes in the file.
    for (std::size_t b = 0; b < c.boxes.size(); ++b)
        if (c.boxes[b].t_min < c.start.t_min) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "box: it starts at %g Ma, before the oldest possible start of the path (%g Ma)",
                          c.boxes[b].t_min, c.start.t_min);
            *message = at_line(path, box_lines[b], buf);
            return false;
        }
    if (c.has_present_gradient && !c.has_gradient) {
        *message = at_line(path, present_gradient_line,
                           "present_gradient: it needs the gradient's range (a line \"gradient G_min G_max\")");
        return false;
    }
    // The mean may equal either end of the range, since both bounds are inclusive.
    if (c.has_present_gradient && !(c.present_G_mean >= c.G_min && c.present_G_mean <= c.G_max)) {
        *message = at_line(path, present_gradient_line, "present_gradient: the mean must lie in the gradient's range ("
                                                            + number_text(c.G_min) + " to " + number_text(c.G_max)
                                                            + " C/km)");
        return false;
    }
    // Without trange the free nodes range from 0 C to the start box's T_max; e.g. a T_max of 120
    // gives 0 to 120, while a T_max at or below 0 leaves no range and fails.
    if (!has_trange) {
        c.T_low = 0;
        c.T_high = c.start.T_max;
        if (!(c.T_high > c.T_low)) {
            *message = path + ": the start box lies below 0 C: give the free nodes' range with \"trange\"";
            return false;
        }
    }
    *out = c;
    return true;
}

}  // namespace inversion
