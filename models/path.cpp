#include "path.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "io/files.h"
#include "io/numbers.h"
#include "models/constants.h"
#include "models/csv.h"
#include "models/plausibility.h"

namespace models {

namespace {

// Every rule but the one on the last time, with the index of the first
// point that breaks one.
PathFault check_points(const std::vector<double> &t, const std::vector<double> &T, std::size_t *at)
{
    *at = 0;
    if (t.size() < 2 || t.size() != T.size())
        return PathFault::TooFewPoints;
    for (std::size_t k = 0; k < t.size(); ++k) {
        *at = k;
        if (!std::isfinite(t[k]) || !std::isfinite(T[k]))
            return PathFault::NotFinite;
        if (T[k] <= -kKelvin)
            return PathFault::BelowAbsoluteZero;
        if (T[k] > kMaxPathCelsius)
            return PathFault::TooHot;
        if (k > 0 && !(t[k] > t[k - 1]))
            return PathFault::NotIncreasing;
    }
    *at = 0;
    return t.front() < 0 ? PathFault::None : PathFault::StartNotInPast;
}

}  // namespace

PathFault make_path(std::vector<double> t, std::vector<double> T, Path *out, std::size_t *where)
{
    std::size_t at = 0;
    PathFault fault = check_points(t, T, &at);
    if (fault == PathFault::None && t.back() != 0) {
        fault = PathFault::EndNotPresent;
        at = t.size() - 1;
    }
    if (fault != PathFault::None) {
        if (where)
            *where = at;
        return fault;
    }
    out->t_ = std::move(t);
    out->T_ = std::move(T);
    return PathFault::None;
}

const char *path_fault_text(PathFault fault)
{
    switch (fault) {
    case PathFault::None:
        return "no fault";
    case PathFault::TooFewPoints:
        return "a history needs at least two points";
    case PathFault::NotFinite:
        return "a time or temperature is not a finite number";
    case PathFault::BelowAbsoluteZero:
        return "the temperature is at or below absolute zero (-273.15 C)";
    case PathFault::TooHot:
        return "the temperature is above 1500 C";
    case PathFault::NotIncreasing:
        return "times must increase strictly from one point to the next";
    case PathFault::StartNotInPast:
        return "the first time must be in the past (negative, Ma)";
    case PathFault::EndNotPresent:
        return "the last time must be the present (0)";
    }
    return "unknown fault";
}

namespace {

// The white-space separated tokens of a text, with the line each starts on.
struct Token {
    std::string text;
    int line;
};

std::vector<Token> tokens_of(FILE *fp)
{
    std::vector<Token> out;
    int line = 1, c;
    std::string text;
    int start = 1;
    while ((c = std::getc(fp)) != EOF) {
        if (std::isspace(c) || c == '\0') {
            if (!text.empty()) {
                out.push_back({std::move(text), start});
                text.clear();
            }
            if (c == '\n')
                ++line;
            continue;
        }
        if (text.empty())
            start = line;
        // No number is longer than this: a longer token is text, and only
        // its beginning needs keeping.
        if (text.size() < 80)
            text.push_back(static_cast<char>(c));
    }
    if (!text.empty())
        out.push_back({std::move(text), start});
    return out;
}

enum class Kind { Number, NonFinite, Text };

Kind kind_of(const std::string &text, double *value)
{
    if (parse_double(text.c_str(), value))
        return Kind::Number;
    // strtod reads "nan", "inf" and overflowing values as numbers: they are
    // numbers that cannot be used, not the text that ends the data.
    char *end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' ? Kind::NonFinite : Kind::Text;
}

std::string point_message(const std::string &file, int line, std::size_t point, const std::string &what)
{
    return file + ":" + std::to_string(line) + ": point " + std::to_string(point + 1) + ": " + what;
}

// Temperatures that are possible but unusual for a rock's history, degrees C.
constexpr double kColdest = -50, kHottest = 500;
// Kelvin read as degrees C: every point between these, the present included.
constexpr double kKelvinLow = 273, kKelvinHigh = 700;

// The warnings a readable history deserves: kelvin read as degrees C (then
// every point is hot, and one warning says why), or each point beyond the
// usual temperatures.
void warn_on_temperatures(const std::string &file, const std::vector<double> &T, const std::vector<int> &lines,
                          const Path &path, std::vector<std::string> *warnings)
{
    const std::vector<double> &nodes = path.temperature();
    const bool kelvin = std::all_of(nodes.begin(), nodes.end(), [](double x) { return x >= kKelvinLow && x <= kKelvinHigh; });
    if (kelvin) {
        warnings->push_back(file + ": every temperature lies between 273 and 700 and the present one is " +
                            csv::number_text(nodes.back()) + ": are the temperatures in kelvin? (they are read as degrees C)");
        return;
    }
    for (std::size_t k = 0; k < T.size(); ++k) {
        if (T[k] < kColdest)
            warnings->push_back(point_message(file, lines[k], k, "the temperature " + csv::number_text(T[k]) +
                                                                  " C is colder than any rock at the surface (below -50 C): is the sign right?"));
        else if (T[k] > kHottest)
            warnings->push_back(point_message(file, lines[k], k, "the temperature " + csv::number_text(T[k]) +
                                                                  " C is unusually hot (above 500 C): every system of the models is open far below"));
    }
}

}  // namespace

HistoryRead read_history(const std::string &file)
{
    HistoryRead r;
    InFile fp(std::fopen(file.c_str(), "r"));
    if (!fp) {
        r.message = file + ": cannot open the history file";
        return r;
    }
    const std::vector<Token> tokens = tokens_of(fp.get());
    // Pairs, or triples when the first line of data holds three numbers.
    std::size_t width = 2;
    if (!tokens.empty()) {
        std::size_t on_first = 0;
        double v;
        while (on_first < tokens.size() && tokens[on_first].line == tokens[0].line
               && kind_of(tokens[on_first].text, &v) == Kind::Number)
            ++on_first;
        if (on_first == 3 && (on_first == tokens.size() || tokens[on_first].line != tokens[0].line))
            width = 3;
    }
    std::vector<double> t, T, G;
    std::vector<int> lines;
    std::size_t k = 0;
    for (; k < tokens.size(); ++k) {
        double v;
        const Kind kind = kind_of(tokens[k].text, &v);
        if (kind == Kind::NonFinite) {
            r.message = point_message(file, tokens[k].line, k / width, "not a finite number: \"")
                        + tokens[k].text + "\"";
            return r;
        }
        if (kind == Kind::Text)
            break;
        (k % width == 0 ? t : k % width == 1 ? T : G).push_back(v);
        if (k % width == 0)
            lines.push_back(tokens[k].line);
    }
    if (t.size() != T.size() || (width == 3 && G.size() != t.size())) {
        r.message = point_message(file, lines.back(), t.size() - 1,
                                  width == 3 ? "a point without its temperature and gradient"
                                             : "a time without its temperature");
        return r;
    }
    // Notes after the data are allowed; numbers after them are data the
    // user probably meant, so say that they were not read.
    std::size_t ignored = 0;
    for (std::size_t j = k; j < tokens.size(); ++j) {
        double v;
        if (kind_of(tokens[j].text, &v) != Kind::Text)
            ++ignored;
    }
    if (ignored > 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      ":%d: the data end at \"%.40s\"; %zu number%s after it %s ignored",
                      tokens[k].line, tokens[k].text.c_str(), ignored, ignored > 1 ? "s" : "",
                      ignored > 1 ? "are" : "is");
        r.warnings.push_back(file + buf);
    }
    std::size_t where = 0;
    const PathFault fault = check_points(t, T, &where);
    if (fault == PathFault::TooFewPoints) {
        r.message = file + ": " + path_fault_text(fault);
        return r;
    }
    if (fault != PathFault::None) {
        r.message = point_message(file, lines[where], where, path_fault_text(fault));
        return r;
    }
    if (const std::string fault = start_fault_text(t.front()); !fault.empty()) {
        r.message = point_message(file, lines[0], 0, fault);
        return r;
    }
    const std::vector<double> read_T = T;
    // Up to the present: cut at 0 (interpolated there), or extend the last
    // segment to 0.
    const std::size_t n = t.size();
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), 0.0) - t.begin());
    const bool graded = width == 3;
    if (i == n) {
        if (t.back() < 0) {
            const double f = (0 - t[n - 1]) / (t[n - 1] - t[n - 2]);
            T.push_back(T[n - 1] + (T[n - 1] - T[n - 2]) * f);
            if (graded)
                G.push_back(G[n - 1] + (G[n - 1] - G[n - 2]) * f);
            t.push_back(0);
        }
    } else if (t[i - 1] < 0) {
        const double f = (0 - t[i - 1]) / (t[i] - t[i - 1]);
        const double T0 = T[i - 1] + (T[i] - T[i - 1]) * f;
        if (graded) {
            const double G0 = G[i - 1] + (G[i] - G[i - 1]) * f;
            G.resize(i);
            G.push_back(G0);
        }
        t.resize(i);
        T.resize(i);
        t.push_back(0);
        T.push_back(T0);
    } else {
        t.resize(i);
        T.resize(i);
        if (graded)
            G.resize(i);
    }
    // The gradient as given, and as the history is continued to the
    // present (which may carry it out of the range).
    for (std::size_t j = 0; j < G.size(); ++j)
        if (const std::string fault = gradient_fault_text(G[j]); !fault.empty()) {
            const bool given = j < n;   // not the point the extension to 0 Ma added
            r.message = given ? point_message(file, lines[j], j, fault)
                              : file + ": the history continued to the present (0 Ma) takes the gradient to "
                                    + csv::number_text(G[j]) + " C/km, outside 0 to 500 C/km: give a point at 0 Ma";
            return r;
        }
    if (make_path(t, T, &r.path, &where) != PathFault::None) {
        // Only the point made at the present can fail now.
        r.message = file + ": the history continued to the present (0 Ma) reaches "
                    + (T.back() > 0 ? "more than 1500 C" : "absolute zero");
        return r;
    }
    warn_on_temperatures(file, read_T, lines, r.path, &r.warnings);
    r.gradient = std::move(G);
    r.ok = true;
    return r;
}

std::string gradient_fault_text(double G)
{
    if (G >= 0 && G <= 500)
        return "";
    return "the geothermal gradient must lie between 0 and 500 C/km, found " + csv::number_text(G);
}

std::string start_fault_text(double t0)
{
    if (!(-t0 > kEarthAgeMa))
        return "";
    return "the history starts at " + csv::number_text(t0) + " Ma, before the Earth formed (4567 Ma ago): are the "
           "times in " + likely_time_unit(-t0) + "?";
}

PathFault offset_path(const Path &reference, const std::vector<double> &gradient, double offset_m, Path *out)
{
    std::vector<double> T = reference.temperature();
    for (std::size_t i = 0; i < T.size(); ++i)
        T[i] += gradient[i] * offset_m / 1000;
    return make_path(reference.time(), std::move(T), out);
}

std::string history_text(const Path &path)
{
    std::string out;
    char buf[64];
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%.10g %.10g\n", path.time()[i], path.temperature()[i]);
        out += buf;
    }
    return out;
}

namespace {

// Equal steps from (ta, Ta) to (tb, Tb), at most max_dT and longest each.
void add_steps(double ta, double Ta, double tb, double Tb, double max_dT, double longest, Steps *out)
{
    const double span = tb - ta;
    const double n_dT = std::ceil(std::fabs(Tb - Ta) / max_dT), n_t = std::ceil(span / longest);
    const int n = static_cast<int>(std::max({1.0, n_dT, n_t}));
    for (int k = 0; k < n; ++k) {
        // Step boundaries from the piece's own ends, so that the last step
        // ends exactly on its end.
        const double a = ta + span * k / n;
        const double b = k + 1 == n ? tb : ta + span * (k + 1) / n;
        out->age_start.push_back(-a);
        out->age_end.push_back(-b);
        out->dt.push_back(b - a);
        out->T_K.push_back(Ta + (Tb - Ta) * (k + 0.5) / n + kKelvin);
    }
}

}  // namespace

void resample(const Path &path, const StepRule &rule, Steps *out)
{
    out->age_start.clear();
    out->age_end.clear();
    out->dt.clear();
    out->T_K.clear();
    const std::vector<double> &t = path.time(), &T = path.temperature();
    const double longest = rule.max_fraction * path.duration();
    const double hot = rule.hot_C;
    auto piece = [&](double ta, double Ta, double tb, double Tb) {
        const bool above = std::min(Ta, Tb) >= hot;
        const double f = above ? rule.hot_factor : 1;
        add_steps(ta, Ta, tb, Tb, f * rule.max_dT_C, f * longest, out);
    };
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const double Ta = T[i], Tb = T[i + 1];
        const double tc = t[i] + (t[i + 1] - t[i]) * (hot - Ta) / (Tb - Ta);
        if ((Ta - hot) * (Tb - hot) < 0 && tc > t[i] && tc < t[i + 1]) {
            // The segment crosses hot_C: each side gets its own steps.
            piece(t[i], Ta, tc, hot);
            piece(tc, hot, t[i + 1], Tb);
        } else {
            piece(t[i], Ta, t[i + 1], Tb);
        }
    }
}

}  // namespace models
