#include "sample.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "csv.h"
#include "io/numbers.h"

namespace models {

namespace {

using csv::quote_value;

// The columns of the sample file, in the order the documentation lists them
// (the order in which the cells of a row are checked).
enum Col : std::size_t {
    kGrain, kSystem, kModel, kGeometry, kRadius, kU, kTh, kSm, kD0, kEa, kStopping,
    kRmr0, kDpar, kL0, kAge, kAgeSd, kLengthsFile, kColumns
};

constexpr std::array<const char *, kColumns> kNames = {
    "grain", "system", "model", "geometry", "radius_um", "U_ppm", "Th_ppm", "Sm_ppm",
    "D0_cm2_s", "Ea_kJ_mol", "stopping", "rmr0", "dpar_um", "l0_um", "age_Ma", "age_sd_Ma",
    "lengths_file"};

constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The range a value must fall in, and how a message names it.
struct Bounds {
    const char *what;           // "the radius"
    const char *unit;           // " um", or "" for a ratio
    double lo;
    bool lo_open;
    double hi;                  // kInf: no upper limit
    bool hi_open;
};

const Bounds kRadiusBounds{"the radius", " um", 0, true, 1e4, false};
// ppm by mass: no phase holds more than its own mass of an element.
const Bounds kPpmBounds{"a concentration", " ppm", 0, false, 1e6, false};
const Bounds kD0Bounds{"D0", " cm2/s", 0, true, kInf, false};
const Bounds kEaBounds{"Ea", " kJ/mol", 0, true, kInf, false};
const Bounds kRmr0Bounds{"rmr0", "", 0, false, 1, true};
const Bounds kDparBounds{"Dpar", " um", 0, true, kInf, false};
// 25 um is beyond any unannealed fission track in apatite (about 16-17 um).
const Bounds kL0Bounds{"l0", " um", 0, true, 25, false};
const Bounds kAgeBounds{"the age", " Ma", 0, false, kInf, false};
const Bounds kAgeSdBounds{"the 1-sigma of the age", " Ma", 0, true, kInf, false};
const Bounds kLengthBounds{"a track length", " um", 0, true, 25, false};
const Bounds kAngleBounds{"the angle to the c axis", " degrees", 0, false, 90, false};

std::string number_text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Why a cell that parse_double refused is not a value.
std::string not_a_value(const std::string &text)
{
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && *end == '\0') {
        if (std::isnan(v))
            return "NaN is not a value";
        if (errno == ERANGE)
            return "the number is out of the range of a double";
        if (std::isinf(v))
            return "infinity is not a value";
    }
    return "expected a number";
}

// Reads a number in its bounds; false with *why set otherwise.
bool bounded_number(const std::string &text, const Bounds &b, double *out, std::string *why)
{
    double v = 0;
    if (!parse_double(text.c_str(), &v)) {
        *why = not_a_value(text) + ", found " + quote_value(text);
        return false;
    }
    const bool low = b.lo_open ? !(v > b.lo) : !(v >= b.lo);
    const bool high = b.hi_open ? !(v < b.hi) : !(v <= b.hi);
    if (low || high) {
        *why = std::string(b.what) + " must be " +
               (low ? (b.lo_open ? "above " : "at least ") + number_text(b.lo)
                    : (b.hi_open ? "below " : "at most ") + number_text(b.hi)) +
               b.unit + ", found " + quote_value(text);
        return false;
    }
    *out = v;
    return true;
}

bool fail(std::string *message, std::string text)
{
    *message = std::move(text);
    return false;
}

std::string at(const std::string &file, int line)
{
    return file + ":" + std::to_string(line) + ": ";
}

std::string at(const std::string &file, int line, std::size_t column)
{
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

const char *row_kind(System s)
{
    switch (s) {
    case System::AHe: return "an AHe row";
    case System::ZHe: return "a ZHe row";
    case System::AFT: return "an AFT row";
    case System::ZFT: return "a ZFT row";
    case System::VR: return "a VR row";
    }
    return "";
}

const char *law_name(HeLaw law)
{
    switch (law) {
    case HeLaw::Rdaam: return "rdaam";
    case HeLaw::Zrdaam: return "zrdaam";
    case HeLaw::Arrhenius: return "arrhenius";
    }
    return "";
}

// Whether a column has a meaning for a row: the others stay empty.
bool applies(Col c, System s, HeLaw law)
{
    const bool he = s != System::AFT;
    switch (c) {
    case kGeometry: case kRadius: case kU: case kTh: case kSm: case kStopping:
        return he;
    case kD0: case kEa:
        return he && law == HeLaw::Arrhenius;
    case kRmr0: case kDpar: case kL0: case kLengthsFile:
        return !he;
    default:
        return true;
    }
}

template <typename T>
struct Choice {
    const char *name;
    T value;
};

template <typename T>
std::string choice_list(std::initializer_list<Choice<T>> choices)
{
    std::string list;
    std::size_t i = 0;
    for (const Choice<T> &c : choices) {
        if (i > 0)
            list += i + 1 == choices.size() ? " or " : ", ";
        list += c.name;
        ++i;
    }
    return list;
}

// Where each column stands in the rows of one file.
struct Layout {
    std::array<std::size_t, kColumns> index;   // position of each column, or kAbsent
    std::vector<Col> column_at;                 // column at each position
};

bool read_header(const std::string &file, const csv::Record &r, Layout *layout, std::string *message)
{
    layout->index.fill(kAbsent);
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
        const std::string &name = r.cells[i];
        const std::string here = at(file, r.line, i + 1);
        if (name.empty())
            return fail(message, here + "empty column name");
        std::size_t c = 0;
        while (c < kColumns && !csv::iequals(name, kNames[c]))
            ++c;
        if (c == kColumns) {
            std::string known;
            for (const char *n : kNames)
                known += std::string(known.empty() ? "" : ", ") + n;
            return fail(message, here + "unknown column " + quote_value(name) + "; the columns are " + known);
        }
        if (layout->index[c] != kAbsent)
            return fail(message, here + "duplicate column " + quote_value(name) + ", already column " +
                                     std::to_string(layout->index[c] + 1));
        layout->index[c] = i;
        layout->column_at.push_back(static_cast<Col>(c));
    }
    // A header of more cells than there are columns repeats one or names an
    // unknown one: the loop above has stopped at it.
    for (Col c : {kGrain, kSystem}) {
        if (layout->index[c] == kAbsent)
            return fail(message, at(file, r.line) + kNames[c] + ": missing column: every row needs one");
    }
    return true;
}

// One data row being checked: its cells by column, and the messages that
// name them.
class Row {
public:
    Row(const std::string &file, const csv::Record &record, const Layout &layout, std::string *message)
        : file_(file), record_(record), layout_(layout), message_(message)
    {
    }

    // The cell of column c, or nullptr when the file has no such column.
    const std::string *cell(Col c) const
    {
        const std::size_t i = layout_.index[c];
        return i == kAbsent ? nullptr : &record_.cells[i];
    }
    bool filled(Col c) const
    {
        const std::string *text = cell(c);
        return text != nullptr && !text->empty();
    }

    // False, with a message naming the cell of column c.
    bool fail(Col c, const std::string &what) const
    {
        return models::fail(message_, at(file_, record_.line, layout_.index[c] + 1) + kNames[c] + ": " + what);
    }
    // False, with a message naming the row and the columns concerned.
    bool fail_row(const std::string &columns, const std::string &what) const
    {
        return models::fail(message_, at(file_, record_.line) + columns + ": " + what);
    }
    // A value that who requires is missing: the cell is empty, or the file
    // has no such column.
    bool absent(Col c, const std::string &who) const
    {
        if (cell(c) == nullptr)
            return fail_row(kNames[c], who + " requires this column, which the header lacks");
        return fail(c, who + " requires a value, the cell is empty");
    }

    // A keyword matched without case; an empty cell or an absent column
    // gives the fallback, or is an error without one.
    template <typename T>
    bool keyword(Col c, std::initializer_list<Choice<T>> choices, std::optional<T> fallback,
                 const std::string &who, T *out) const
    {
        if (!filled(c)) {
            if (!fallback)
                return absent(c, who);
            *out = *fallback;
            return true;
        }
        for (const Choice<T> &choice : choices) {
            if (csv::iequals(*cell(c), choice.name)) {
                *out = choice.value;
                return true;
            }
        }
        return fail(c, who + " takes " + choice_list(choices) + ", found " + quote_value(*cell(c)));
    }

    // An optional number: *has tells whether the cell holds one.
    bool number(Col c, const Bounds &b, double *out, bool *has) const
    {
        *has = filled(c);
        std::string why;
        if (*has && !bounded_number(*cell(c), b, out, &why))
            return fail(c, why);
        return true;
    }
    bool required_number(Col c, const Bounds &b, const std::string &who, double *out) const
    {
        bool has = false;
        if (!number(c, b, out, &has))
            return false;
        return has || absent(c, who);
    }

private:
    const std::string &file_;
    const csv::Record &record_;
    const Layout &layout_;
    std::string *message_;
};

bool read_cell_count(const std::string &file, const csv::Record &r, const Layout &layout,
                     std::string *message)
{
    const std::size_t width = layout.column_at.size();
    const std::string cells = " (" + std::to_string(r.count) + " cells for " + std::to_string(width) + " columns)";
    if (r.count < width)
        return fail(message, at(file, r.line, r.count + 1) + kNames[layout.column_at[r.count]] +
                                 ": the row ends before this column" + cells);
    if (r.count > width)
        return fail(message, at(file, r.line, width + 1) + "extra cell " + quote_value(r.cells[width]) +
                                 " beyond the header's columns" + cells);
    return true;
}

// The kind of row that leaves the cell of column c empty.
std::string kind_without(Col c, System s, HeLaw law)
{
    std::string kind = row_kind(s);
    if (s != System::AFT && (c == kD0 || c == kEa))
        kind += std::string(" with model ") + law_name(law);
    return kind;
}

bool read_he(const Row &row, const std::string &kind, Datum *d)
{
    bool has_sm = false;
    if (!row.keyword<Geometry>(kGeometry, {{"sphere", Geometry::Sphere}, {"slab", Geometry::Slab}},
                               Geometry::Sphere, kind, &d->geometry) ||
        !row.required_number(kRadius, kRadiusBounds, kind, &d->radius_um) ||
        !row.required_number(kU, kPpmBounds, kind, &d->U_ppm) ||
        !row.required_number(kTh, kPpmBounds, kind, &d->Th_ppm) ||
        !row.number(kSm, kPpmBounds, &d->Sm_ppm, &has_sm))
        return false;
    if (!(d->U_ppm + d->Th_ppm + d->Sm_ppm > 0))
        return row.fail_row("U_ppm, Th_ppm, Sm_ppm",
                            "U + Th + Sm must be above 0: a grain with no parent makes no He");
    if (d->he_law == HeLaw::Arrhenius &&
        (!row.required_number(kD0, kD0Bounds, "the arrhenius model", &d->D0_cm2_s) ||
         !row.required_number(kEa, kEaBounds, "the arrhenius model", &d->Ea_kJ_mol)))
        return false;
    return row.keyword<Stopping>(kStopping, {{"ketcham2011", Stopping::Ketcham2011}, {"farley1996", Stopping::Farley1996}},
                                 Stopping::Ketcham2011, kind, &d->stopping);
}

bool parse_track_lengths(const std::string &path, std::string_view text, TrackLengths *out,
                         std::string *message);

bool read_aft(const Row &row, const std::filesystem::path &folder, std::string *message, Datum *d)
{
    if (!row.number(kRmr0, kRmr0Bounds, &d->rmr0, &d->has_rmr0) ||
        !row.number(kDpar, kDparBounds, &d->dpar_um, &d->has_dpar) ||
        !row.number(kL0, kL0Bounds, &d->l0_um, &d->has_l0))
        return false;
    if (!d->has_rmr0 && !d->has_dpar)
        return row.fail_row("rmr0, dpar_um",
                            "an AFT row requires rmr0 or dpar_um (a kinetic parameter is never guessed)");
    if (!row.filled(kLengthsFile))
        return true;
    d->lengths_file = *row.cell(kLengthsFile);
    const std::string path = (folder / d->lengths_file).string();
    std::string text, why;
    if (!csv::load(path, true, &text, &why))
        return row.fail(kLengthsFile, "length file " + quote_value(path) + ": " + why);
    return parse_track_lengths(path, text, &d->lengths, message);
}

// Checks one data row into *d. Length files are looked for in folder.
bool read_row(const std::string &file, const std::filesystem::path &folder, const csv::Record &r,
              const Layout &layout, std::unordered_map<std::string, int> *grains, Datum *d,
              std::string *message)
{
    if (!read_cell_count(file, r, layout, message))
        return false;
    const Row row(file, r, layout, message);
    d->line = r.line;
    if (!row.filled(kGrain))
        return row.absent(kGrain, "every row");
    d->grain = *row.cell(kGrain);
    const auto [first, unique] = grains->emplace(d->grain, r.line);
    if (!unique)
        return row.fail(kGrain, "grain " + quote_value(d->grain) + " is already on line " + std::to_string(first->second));
    if (!row.keyword<System>(kSystem, {{"AHe", System::AHe}, {"ZHe", System::ZHe}, {"AFT", System::AFT}},
                             std::nullopt, "every row", &d->system))
        return false;
    const std::string kind = row_kind(d->system);
    bool ok = true;
    switch (d->system) {
    case System::AHe:
        ok = row.keyword<HeLaw>(kModel, {{"rdaam", HeLaw::Rdaam}, {"arrhenius", HeLaw::Arrhenius}},
                                HeLaw::Rdaam, kind, &d->he_law);
        break;
    case System::ZHe:
        ok = row.keyword<HeLaw>(kModel, {{"zrdaam", HeLaw::Zrdaam}, {"arrhenius", HeLaw::Arrhenius}},
                                HeLaw::Zrdaam, kind, &d->he_law);
        break;
    case System::AFT:
        ok = row.keyword<FtLaw>(kModel, {{"ketcham2007", FtLaw::Ketcham2007}, {"ketcham1999", FtLaw::Ketcham1999}},
                                FtLaw::Ketcham2007, kind, &d->ft_law);
        break;
    case System::ZFT:
    case System::VR:
        // Not read yet: the keyword list above does not offer them.
        break;
    }
    if (!ok)
        return false;
    // A filled cell that the row has no use for is most often a row shifted
    // by a missing or an extra comma: refused rather than ignored.
    for (Col c : layout.column_at) {
        if (!applies(c, d->system, d->he_law) && row.filled(c))
            return row.fail(c, kind_without(c, d->system, d->he_law) + " leaves this cell empty, found " +
                                   quote_value(*row.cell(c)));
    }
    ok = d->system == System::AFT ? read_aft(row, folder, message, d) : read_he(row, kind, d);
    if (!ok)
        return false;
    bool has_sd = false;
    if (!row.number(kAge, kAgeBounds, &d->age_Ma, &d->has_age) ||
        !row.number(kAgeSd, kAgeSdBounds, &d->age_sd_Ma, &has_sd))
        return false;
    if (d->has_age && !has_sd)
        return row.absent(kAgeSd, "an age (age_Ma)");
    if (has_sd && !d->has_age)
        return row.absent(kAge, "a 1-sigma (age_sd_Ma)");
    d->cells = r.cells;
    return true;
}

// The columns of a track-length file, by position.
constexpr std::array<const char *, 2> kTrackColumns = {"length_um", "c_axis_angle_deg"};

std::string track_cell(const std::string &file, int line, std::size_t cell)
{
    return at(file, line, cell) + (cell <= kTrackColumns.size() ? std::string(kTrackColumns[cell - 1]) + ": " : "");
}

bool is_track_header(const csv::Record &r)
{
    return csv::iequals(r.cells[0], kTrackColumns[0]);
}

bool parse_track_lengths(const std::string &path, std::string_view text, TrackLengths *out,
                         std::string *message)
{
    const std::string file = csv::shown(path);
    csv::Reader reader(text);
    csv::Record r;
    csv::Fault fault;
    TrackLengths got;
    std::size_t width = 0;          // 1 or 2 once the header or the first track has set it
    std::string pattern;            // what set it, for the messages
    for (;;) {
        const csv::Reader::Result result = reader.next(kTrackColumns.size() + 1, &r, &fault);
        if (result == csv::Reader::Result::End)
            break;
        if (result == csv::Reader::Result::Fault)
            return fail(message, track_cell(file, fault.line, fault.cell) + fault.what);
        if (r.count > kTrackColumns.size())
            return fail(message, at(file, r.line, kTrackColumns.size() + 1) + "extra cell " +
                                     quote_value(r.cells[kTrackColumns.size()]) +
                                     ": a track has a length and at most an angle");
        if (width == 0 && is_track_header(r)) {
            if (r.count == 2 && !csv::iequals(r.cells[1], kTrackColumns[1]))
                return fail(message, at(file, r.line, 2) + "unknown column " + quote_value(r.cells[1]) +
                                         "; the columns are length_um and c_axis_angle_deg");
            width = r.count;
            pattern = "the header (line " + std::to_string(r.line) + ")";
            continue;
        }
        if (width == 0) {
            width = r.count;
            pattern = "the first track (line " + std::to_string(r.line) + ")";
        } else if (r.count != width) {
            return fail(message, track_cell(file, r.line, 2) +
                                     (r.count == 2 ? "this track has an angle, " + pattern + " has none"
                                                   : "this track has no angle, " + pattern + " has one") +
                                     ": either every track has an angle or none has");
        }
        TrackLength t;
        std::string why;
        for (std::size_t i = 0; i < r.count; ++i) {
            const std::string &cell = r.cells[i];
            double *value = i == 0 ? &t.length_um : &t.angle_deg;
            if (cell.empty())
                return fail(message, track_cell(file, r.line, i + 1) + "a value is required, the cell is empty");
            if (!bounded_number(cell, i == 0 ? kLengthBounds : kAngleBounds, value, &why))
                return fail(message, track_cell(file, r.line, i + 1) + why);
        }
        got.tracks.push_back(t);
    }
    if (got.tracks.empty())
        return fail(message, file + ": no track in the file");
    got.has_angles = width == 2;
    *out = std::move(got);
    return true;
}

}  // namespace

const char *system_name(System system)
{
    switch (system) {
    case System::AHe: return "AHe";
    case System::ZHe: return "ZHe";
    case System::AFT: return "AFT";
    case System::ZFT: return "ZFT";
    case System::VR: return "VR";
    }
    return "";
}

bool read_sample(const std::string &path, Sample *out, std::string *message)
{
    const std::string file = csv::shown(path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::string text, why;
    if (!csv::load(path, false, &text, &why))
        return fail(message, file + ": " + why);
    csv::Reader reader(text);
    csv::Record r;
    csv::Fault fault;
    Sample sample;
    sample.path = path;
    Layout layout;
    std::unordered_map<std::string, int> grains;
    bool have_header = false;
    for (;;) {
        const std::size_t keep = have_header ? layout.column_at.size() + 1 : kColumns + 1;
        const csv::Reader::Result result = reader.next(keep, &r, &fault);
        if (result == csv::Reader::Result::End)
            break;
        if (result == csv::Reader::Result::Fault) {
            const bool named = have_header && fault.cell <= layout.column_at.size();
            return fail(message, at(file, fault.line, fault.cell) +
                                     (named ? std::string(kNames[layout.column_at[fault.cell - 1]]) + ": " : "") +
                                     fault.what);
        }
        if (!have_header) {
            if (!read_header(file, r, &layout, message))
                return false;
            sample.header = r.cells;
            have_header = true;
            continue;
        }
        Datum d;
        if (!read_row(file, folder, r, layout, &grains, &d, message))
            return false;
        sample.data.push_back(std::move(d));
    }
    if (!have_header)
        return fail(message, file + ": no header: the file is empty or holds only comments and blank lines");
    if (sample.data.empty())
        return fail(message, file + ": no data row after the header");
    // A file without a sample column is one sample, named after the file.
    sample.sites = {Site{std::filesystem::path(path).stem().string(), 0, 0, sample.data.front().line}};
    *out = std::move(sample);
    return true;
}

bool read_track_lengths(const std::string &path, TrackLengths *out, std::string *message)
{
    std::string text, why;
    if (!csv::load(path, true, &text, &why))
        return fail(message, csv::shown(path) + ": " + why);
    return parse_track_lengths(path, text, out, message);
}

}  // namespace models
