#include "constraints.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "io/numbers.h"
#include "models/constants.h"
#include "models/path.h"

namespace inversion {

namespace {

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
        double v;
        if (!parse_double(word.c_str(), &v)) {
            *fault = "\"" + word + "\" is not a finite number";
            return false;
        }
        out->push_back(v);
    }
    if (static_cast<int>(out->size()) != n) {
        *fault = "expected " + std::to_string(n) + " numbers, found " + std::to_string(out->size());
        return false;
    }
    return true;
}

bool temperature_ok(double T)
{
    return T > -models::kKelvin && T <= models::kMaxPathCelsius;
}

// A t-T box: t_min < t_max <= 0 and T_min < T_max within the temperatures
// a path may take.
std::string box_fault(const TtBox &b)
{
    if (!(b.t_min < b.t_max))
        return "t_min must be below t_max";
    if (b.t_max > 0)
        return "times are in the past: they cannot be after 0 Ma";
    if (!(b.T_min < b.T_max))
        return "T_min must be below T_max";
    if (!temperature_ok(b.T_min) || !temperature_ok(b.T_max))
        return "temperatures must lie above -273.15 C and at most 1500 C";
    return "";
}

}  // namespace

bool read_constraints(const std::string &path, Constraints *out, std::string *message)
{
    std::ifstream file(path);
    if (!file) {
        *message = path + ": cannot open the constraints file";
        return false;
    }
    Constraints c;
    bool has_start = false, has_trange = false;
    std::vector<int> box_lines;
    std::string text;
    int line = 0;
    while (std::getline(file, text)) {
        ++line;
        if (const std::size_t hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        std::istringstream in(text);
        std::string keyword, fault;
        if (!(in >> keyword))
            continue;
        std::vector<double> v;
        auto statement = [&](int n) {
            if (values(in, n, &v, &fault))
                return true;
            *message = at_line(path, line, keyword + ": " + fault);
            return false;
        };
        if (keyword == "start" || keyword == "box") {
            if (!statement(4))
                return false;
            const TtBox b{v[0], v[1], v[2], v[3]};
            if (const std::string f = box_fault(b); !f.empty()) {
                *message = at_line(path, line, keyword + ": " + f);
                return false;
            }
            if (keyword == "start") {
                if (!(b.t_max < 0)) {
                    *message = at_line(path, line, "start: the oldest node must lie in the past (t_max < 0)");
                    return false;
                }
                c.start = b;
                has_start = true;
            } else {
                c.boxes.push_back(b);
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
            if (v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]) || v[0] < 0 || v[1] > kMaxNodes) {
                *message = at_line(path, line, "nodes: k_min and k_max must be whole numbers from 0 to "
                                               + std::to_string(kMaxNodes));
                return false;
            }
            if (v[0] > v[1]) {
                *message = at_line(path, line, "nodes: k_min must not exceed k_max");
                return false;
            }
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
            has_trange = true;
        } else if (keyword == "model_error") {
            if (!statement(1))
                return false;
            if (!(v[0] >= 0 && v[0] < 1)) {
                *message = at_line(path, line, "model_error: a fraction of the age, from 0 to below 1");
                return false;
            }
            c.model_error = v[0];
        } else {
            *message = at_line(path, line, "unknown keyword \"" + keyword
                                               + "\" (start, present, box, nodes, trange, model_error)");
            return false;
        }
    }
    if (!has_start) {
        *message = path + ": no start box (a line \"start t_min t_max T_min T_max\")";
        return false;
    }
    for (std::size_t b = 0; b < c.boxes.size(); ++b)
        if (c.boxes[b].t_min < c.start.t_min) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "box: it starts at %g Ma, before the oldest possible start of the path (%g Ma)",
                          c.boxes[b].t_min, c.start.t_min);
            *message = at_line(path, box_lines[b], buf);
            return false;
        }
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
