#include "grain_files.h"

#include <limits>
#include <utility>

#include "csv.h"
#include "models/constants.h"

namespace models::grain_files {

namespace {

using csv::at;
using csv::number_text;
using csv::quote_value;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The data lines of a file a row names: CSV records, of which the first may
// name the columns (any first line whose first cell is not a number).
class Lines {
public:
    Lines(const std::string &path, std::string_view text) : file_(csv::shown(path)), reader_(text) {}

    const std::string &file() const { return file_; }
    // The names of the columns by position, for the messages.
    void name_columns(std::vector<const char *> names) { names_ = std::move(names); }

    // The next data line, its first `keep` cells stored. False at the end of
    // the file, or on a fault of the CSV syntax with *message set (failed()).
    bool next(std::size_t keep, csv::Record *r, std::string *message)
    {
        for (;;) {
            csv::Fault fault;
            const csv::Reader::Result result = reader_.next(keep, r, &fault);
            if (result == csv::Reader::Result::End)
                return false;
            if (result == csv::Reader::Result::Fault) {
                failed_ = true;
                *message = place(fault.line, fault.cell) + fault.what;
                return false;
            }
            const bool first = !started_;
            started_ = true;
            if (first && csv::names_a_column(r->cells[0])) {
                header_ = *r;
                continue;
            }
            return true;
        }
    }
    bool failed() const { return failed_; }
    // The line that names the columns (line 0 when the file has none).
    const csv::Record &header() const { return header_; }

    // "<file>:<line>:<cell>: <column name>: ", without a name beyond the
    // columns named.
    std::string place(int line, std::size_t cell) const
    {
        return at(file_, line, cell) + (cell >= 1 && cell <= names_.size() ? std::string(names_[cell - 1]) + ": " : "");
    }
    // False with the message of a cell.
    bool fail(int line, std::size_t cell, const std::string &what, std::string *message) const
    {
        *message = place(line, cell) + what;
        return false;
    }
    // The number of a cell within its bounds (a whole number with whole).
    bool value(const csv::Record &r, std::size_t i, const csv::Bounds &b, bool whole, double *out,
               std::string *message) const
    {
        const std::string &cell = r.cells[i];
        std::string why;
        if (cell.empty())
            return fail(r.line, i + 1, "a value is required, the cell is empty", message);
        const bool ok = whole ? csv::bounded_count(cell, b, out, &why) : csv::bounded_number(cell, b, out, &why);
        return ok || fail(r.line, i + 1, why, message);
    }

private:
    std::string file_;
    csv::Reader reader_;
    std::vector<const char *> names_;
    csv::Record header_;
    bool started_ = false, failed_ = false;
};

// False with a message about the file as a whole.
bool whole_file(const Lines &lines, const std::string &what, std::string *message)
{
    *message = lines.file() + ": " + what;
    return false;
}

// What set the number of cells of a file's lines, for the messages: "the
// header (line 1)" or "the first track (line 3)".
std::string pattern_of(const Lines &lines, const char *first_kind, int first_line)
{
    return lines.header().line > 0 ? "the header (line " + std::to_string(lines.header().line) + ")"
                                   : std::string("the first ") + first_kind + " (line " + std::to_string(first_line) + ")";
}

// ---- Track lengths ----------------------------------------------------------

const csv::Bounds kLengthBounds{"a track length", " um", 0, true, 25, false};
const csv::Bounds kAngleBounds{"the angle to the c axis", " degrees", 0, false, 180, false};

// ---- Fission-track counts ---------------------------------------------------

const csv::Bounds kCountBounds{"a track count", "", 0, false, 1e9, false};
const csv::Bounds kAreaBounds{"the counted area", " cm2", 0, true, kInf, false};
const csv::Bounds kSpotUBounds{"a U content", " ppm", 0, true, 1e6, false};
// The largest grain counted (a 1-mm square); an area above it is most
// likely in um2 (1 um2 = 1e-8 cm2).
constexpr double kMaxAreaCm2 = 0.01;
// Apatite rarely holds more U than this (ppm): a higher value is most often
// in ppb.
constexpr double kHighApatiteU = 1000;

// ---- Step heating -----------------------------------------------------------

const csv::Bounds kLabTBounds{"the temperature", " C", -kKelvin, true, kInf, false};
const csv::Bounds kDurationBounds{"the duration", " min", 0, true, kInf, false};
const csv::Bounds kAmountBounds{"an amount", "", 0, false, kInf, false};
const csv::Bounds kAmountSdBounds{"a 1-sigma", "", 0, true, kInf, false};
// A lab step lasts minutes to hours: longer than a day, the durations are
// most likely in seconds.
constexpr double kLongStepMin = 1440;

}  // namespace

bool parse_track_lengths(const std::string &path, std::string_view text, TrackLengths *out,
                         std::string *message)
{
    Lines lines(path, text);
    lines.name_columns({"length_um", "c_axis_angle_deg"});
    const auto extra_cell = [&](const csv::Record &r) {
        return lines.fail(r.line, 3, "extra cell " + quote_value(r.cells[2]) + ": a track has a length and at most an angle",
                          message);
    };
    TrackLengths got;
    std::size_t width = 0;          // 1 or 2 once the header or the first track has set it
    std::string pattern;
    csv::Record r;
    while (lines.next(3, &r, message)) {
        if (width == 0) {
            const csv::Record &h = lines.header();
            if (h.count > 2)
                return extra_cell(h);
            width = h.line > 0 ? h.count : r.count;
            pattern = pattern_of(lines, "track", r.line);
        }
        if (r.count > 2)
            return extra_cell(r);
        if (r.count != width)
            return lines.fail(r.line, 2,
                              (r.count == 2 ? "this track has an angle, " + pattern + " has none"
                                            : "this track has no angle, " + pattern + " has one") +
                                  ": either every track has an angle or none has",
                              message);
        TrackLength t;
        t.line = r.line;
        if (!lines.value(r, 0, kLengthBounds, false, &t.length_um, message) ||
            (r.count == 2 && !lines.value(r, 1, kAngleBounds, false, &t.angle_deg, message)))
            return false;
        // An angle measured from the other end of the c axis: the track's
        // angle to the axis is its supplement.
        if (t.angle_deg > 90)
            t.angle_deg = 180 - t.angle_deg;
        got.tracks.push_back(t);
    }
    if (lines.failed())
        return false;
    if (got.tracks.empty())
        return whole_file(lines, "no track in the file", message);
    got.has_angles = width == 2;
    *out = std::move(got);
    return true;
}

bool parse_ft_counts(const std::string &path, std::string_view text, FtCounts *out,
                     std::vector<std::string> *warnings, std::string *message)
{
    using Method = FtCounts::Method;
    Lines lines(path, text);
    FtCounts got;
    std::vector<std::string> notes;
    std::string pattern;
    double sum_Ni = 0;
    std::size_t lines_read = 0;
    csv::Record r;
    while (lines.next(4, &r, message)) {
        ++lines_read;
        if (got.method == Method::None) {
            const csv::Record &h = lines.header();
            const std::size_t width = h.line > 0 ? h.count : r.count;
            const int line = h.line > 0 ? h.line : r.line;
            if (width != 2 && width != 3)
                return lines.fail(line, 1,
                                  "a line holds Ns,Ni (external detector) or Ns,area_cm2,U_ppm (LA-ICP-MS), found " +
                                      std::to_string(width) + (width == 1 ? " cell" : " cells"),
                                  message);
            got.method = width == 2 ? Method::ExternalDetector : Method::LaIcpMs;
            pattern = pattern_of(lines, "grain", r.line);
            if (width == 2)
                lines.name_columns({"Ns", "Ni"});
            else
                lines.name_columns({"Ns", "area_cm2", "U_ppm"});
        }
        const bool edm = got.method == Method::ExternalDetector;
        const std::size_t width = edm ? 2 : 3;
        if (r.count != width)
            return lines.fail(r.line, 1,
                              "this line has " + std::to_string(r.count) + " cells, " + pattern + " has " +
                                  std::to_string(width) + (edm ? " (Ns,Ni: external detector)" : " (Ns,area_cm2,U_ppm: LA-ICP-MS)") +
                                  ": one method per file",
                              message);
        FtGrainCount g;
        if (!lines.value(r, 0, kCountBounds, true, &g.Ns, message))
            return false;
        if (edm) {
            if (!lines.value(r, 1, kCountBounds, true, &g.Ni, message))
                return false;
            if (g.Ns + g.Ni == 0) {
                notes.push_back(lines.place(r.line, 1) + "the grain has Ns = Ni = 0: it carries no information and is left out");
                continue;
            }
            sum_Ni += g.Ni;
        } else {
            if (!lines.value(r, 1, kAreaBounds, false, &g.area_cm2, message) ||
                !lines.value(r, 2, kSpotUBounds, false, &g.U_ppm, message))
                return false;
            if (g.area_cm2 > kMaxAreaCm2)
                return lines.fail(r.line, 2,
                                  "an area of " + number_text(g.area_cm2) + " cm2 is larger than any grain (" +
                                      number_text(kMaxAreaCm2) + " cm2): is it in um2 (1 um2 = 1e-8 cm2)?",
                                  message);
            if (g.U_ppm > kHighApatiteU)
                notes.push_back(lines.place(r.line, 3) + "U " + number_text(g.U_ppm) +
                                " ppm is unusually high for apatite (above 1000 ppm): is it in ppb?");
        }
        got.grains.push_back(g);
    }
    if (lines.failed())
        return false;
    if (lines_read == 0)
        return whole_file(lines, "no grain in the file", message);
    if (got.method == Method::ExternalDetector) {
        if (got.grains.empty())
            return whole_file(lines, "Ns, Ni: every grain has Ns = Ni = 0: the counts carry no information", message);
        if (sum_Ni == 0)
            return whole_file(lines, "Ni: no grain has an induced track (the sum of Ni is 0): "
                                     "the ratio Ns/Ni, and the age, are undefined", message);
    }
    *out = std::move(got);
    warnings->insert(warnings->end(), notes.begin(), notes.end());
    return true;
}

namespace {

// Whether a column of amounts never decreases from line to line.
bool never_decreases(const std::vector<HeatingStep> &steps, double HeatingStep::*amount)
{
    for (std::size_t k = 1; k < steps.size(); ++k)
        if (steps[k].*amount < steps[k - 1].*amount)
            return false;
    return true;
}

// The sum of a column of amounts over the lines before the last.
double sum_before_last(const std::vector<HeatingStep> &steps, double HeatingStep::*amount)
{
    double sum = 0;
    for (std::size_t k = 0; k + 1 < steps.size(); ++k)
        sum += steps[k].*amount;
    return sum;
}

// Running totals typed for each step's own release: every amount is at least
// the one before, in both isotopes, and the last is less than the sum of those
// before it (a per-step table that never decreases ends on its largest
// release, which is no less than that sum only when it holds most of the gas,
// as a fusion step after a short schedule does; running totals count the
// early gas again on every line).
bool looks_cumulative(const std::vector<HeatingStep> &steps)
{
    if (steps.size() < 3 || !never_decreases(steps, &HeatingStep::he3) || !never_decreases(steps, &HeatingStep::he4))
        return false;
    return steps.back().he3 < sum_before_last(steps, &HeatingStep::he3) &&
           steps.back().he4 < sum_before_last(steps, &HeatingStep::he4);
}

}  // namespace

bool parse_heating_steps(const std::string &path, std::string_view text, std::vector<HeatingStep> *out,
                         std::vector<std::string> *warnings, std::string *message)
{
    Lines lines(path, text);
    lines.name_columns({"T_C", "duration_min", "He3", "He3_sd", "He4", "He4_sd"});
    std::vector<HeatingStep> got;
    std::vector<std::string> notes;
    double sum3 = 0, sum4 = 0;
    std::size_t heated = 0;         // 1 + the index of the last step with a lab temperature
    csv::Record r;
    while (lines.next(7, &r, message)) {
        if (r.count != 6)
            return lines.fail(r.line, r.count < 6 ? r.count + 1 : 7,
                              "a step holds T_C,duration_min,He3,He3_sd,He4,He4_sd, found " + std::to_string(r.count) +
                                  (r.count == 1 ? " cell" : " cells"),
                              message);
        if (!got.empty() && got.back().fusion)
            return lines.fail(got.back().line, 1,
                              "the fusion step (T_C empty) must be the last line, line " + std::to_string(r.line) +
                                  " follows it",
                              message);
        HeatingStep s;
        s.line = r.line;
        s.fusion = r.cells[0].empty();
        if (!s.fusion && !lines.value(r, 0, kLabTBounds, false, &s.T_C, message))
            return false;
        // The fusion step releases what is left however long it lasts: its
        // duration may be left empty.
        if ((!s.fusion || !r.cells[1].empty()) && !lines.value(r, 1, kDurationBounds, false, &s.duration_min, message))
            return false;
        if (!lines.value(r, 2, kAmountBounds, false, &s.he3, message) ||
            !lines.value(r, 3, kAmountSdBounds, false, &s.he3_sd, message) ||
            !lines.value(r, 4, kAmountBounds, false, &s.he4, message) ||
            !lines.value(r, 5, kAmountSdBounds, false, &s.he4_sd, message))
            return false;
        if (s.duration_min > kLongStepMin)
            notes.push_back(lines.place(r.line, 2) + "a step of " + number_text(s.duration_min) +
                            " min is longer than a day: are the durations in seconds?");
        if (!s.fusion && heated > 0 && !(s.T_C > got[heated - 1].T_C))
            notes.push_back(lines.place(r.line, 1) + "the lab temperature " + number_text(s.T_C) +
                            " C is not above the step before (" + number_text(got[heated - 1].T_C) + " C, line " +
                            std::to_string(got[heated - 1].line) + "): steps are heated in increasing order");
        sum3 += s.he3;
        sum4 += s.he4;
        got.push_back(s);
        if (!s.fusion)
            heated = got.size();
    }
    if (lines.failed())
        return false;
    if (got.size() < 2)
        return whole_file(lines, "a step-heating experiment needs at least two steps, found " + std::to_string(got.size()),
                          message);
    if (!(sum3 > 0))
        return whole_file(lines, "He3: the steps release no 3He (the sum is 0): there is no ratio evolution", message);
    if (!(sum4 > 0))
        return whole_file(lines, "He4: the steps release no 4He (the sum is 0): there is no ratio evolution", message);
    if (looks_cumulative(got))
        return whole_file(lines,
                          "He3, He4: the amounts never decrease from the first line to the last, and the last (" +
                              number_text(got.back().he3) + " 3He) is less than the sum of those before it (" +
                              number_text(sum_before_last(got, &HeatingStep::he3)) +
                              "): they look like running totals; the file gives each step's own release",
                          message);
    *out = std::move(got);
    warnings->insert(warnings->end(), notes.begin(), notes.end());
    return true;
}

}  // namespace models::grain_files
