#include "sample.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "csv.h"
#include "models/fission_track.h"
#include "models/ft_counts.h"
#include "models/vitrinite.h"
#include "models/zircon_ft.h"
#include "grain_files.h"
#include "models/plausibility.h"

namespace models {

namespace {

using csv::at;
using csv::Bounds;
using csv::number_text;
using csv::quote_value;

// The columns of the sample file, in the order the documentation lists them.
enum Col : std::size_t {
    kGrain, kSample, kElevation, kDepth, kSystem, kModel,
    kGeometry, kRadius, kRadiusSd, kU, kTh, kSm, kEuRsd, kD0, kEa, kStopping, kStepsFile,
    kRmr0, kRmr0Sd, kDpar, kDparSd, kL0, kCountsFile, kZeta, kZetaSd, kRhoD, kNd,
    kAge, kAgeSd, kLengthsFile, kRo, kRoSd, kColumns
};

constexpr std::array<const char *, kColumns> kNames = {
    "grain", "sample", "elevation_m", "depth_m", "system", "model",
    "geometry", "radius_um", "radius_sd_um", "U_ppm", "Th_ppm", "Sm_ppm", "eU_rsd", "D0_cm2_s", "Ea_kJ_mol",
    "stopping", "steps_file",
    "rmr0", "rmr0_sd", "dpar_um", "dpar_sd_um", "l0_um", "counts_file", "zeta", "zeta_sd", "rho_d", "Nd",
    "age_Ma", "age_sd_Ma", "lengths_file", "ro_pct", "ro_sd_pct"};

constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

const Bounds kRadiusBounds{"the radius", " um", 0, true, kInf, false};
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
const Bounds kRadiusSdBounds{"the 1-sigma of the radius", " um", 0, false, kInf, false};
const Bounds kEuRsdBounds{"the relative 1-sigma of eU", "", 0, false, kInf, false};
const Bounds kDparSdBounds{"the 1-sigma of Dpar", " um", 0, false, kInf, false};
const Bounds kRmr0SdBounds{"the 1-sigma of rmr0", "", 0, false, kInf, false};
const Bounds kZetaBounds{"zeta", "", 0, true, kInf, false};
const Bounds kZetaSdBounds{"the 1-sigma of zeta", "", 0, false, kInf, false};
const Bounds kRhoDBounds{"rho_d", " tracks/cm2", 0, true, kInf, false};
const Bounds kNdBounds{"Nd", "", 0, true, 1e12, false};
const Bounds kRoBounds{"%Ro", " %", 0, true, kInf, false};
const Bounds kRoSdBounds{"the 1-sigma of %Ro", " %", 0, true, kInf, false};
const Bounds kElevationBounds{"the elevation", " m", -kInf, false, kInf, false};
const Bounds kDepthBounds{"the depth", " m", 0, false, kInf, false};

// ---- Plausibility: what no sample has (refused), what few have (warned) ----

// Ages: older than any rock of the crust (the Acasta gneiss, about 4.0 Ga).
constexpr double kOldAgeMa = 4000;
// Radii: alpha ejection leaves no He in a grain of radius at or below half
// the stopping distance (9.4 um in apatite), and none dated is as large as
// 500 um; most lie between 30 and 200 um.
constexpr double kMinRadius = 5, kMaxRadius = 500, kSmallRadius = 30, kLargeRadius = 200;
// Dpar: the domain of the rmr0 laws (rmr0 is 0 above 4.58 um and held at
// 0.84 below 1.60-1.75 um); measured values lie between 1 and 4.58 um.
constexpr double kMinDpar = 0.5, kMaxDpar = 5, kLowDpar = 1.0, kHighDpar = 4.58;
// Concentrations, ppm: above these, ppb typed as ppm is the likely cause.
constexpr double kHighApatiteU = 1000, kHighZirconU = 5000, kHighThU = 50;
// Activation energies of He diffusion lie between these (kJ/mol); below,
// kcal/mol is the likely unit.
constexpr double kLowEa = 60, kHighEa = 300;
// A relative uncertainty above this is most likely in percent.
constexpr double kHighRsd = 0.5;
// The usual range of an apatite zeta (yr cm2, external detector).
constexpr double kLowZeta = 200, kHighZeta = 500;
// Dosimeter track densities lie around 1e5-1e7 tracks/cm2; tables often give
// them in 1e6 tracks/cm2, which read as tracks/cm2 is below this.
constexpr double kLowRhoD = 1e4;
// Track lengths beyond l0 by more than this (um) are not confined tracks of
// the mineral as measured.
constexpr double kLongTrackMargin = 3;
// Elevations and depths: the highest summit (8849 m), the deepest ocean
// floor (about -11000 m) and the deepest borehole (12262 m, Kola).
constexpr double kMaxElevation = 8849, kMinElevation = -11000, kMaxDepth = 12262;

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

bool is_he(System s) { return s == System::AHe || s == System::ZHe; }

// Whether a column has a meaning for a row: the others stay empty.
bool applies(Col c, System s, HeLaw law)
{
    switch (c) {
    case kGeometry: case kRadius: case kRadiusSd: case kU: case kTh: case kSm: case kEuRsd: case kStopping:
        return is_he(s);
    case kD0: case kEa:
        return is_he(s) && law == HeLaw::Arrhenius;
    case kStepsFile:
        return s == System::AHe;
    case kRmr0: case kRmr0Sd: case kDpar: case kDparSd: case kL0:
    case kCountsFile: case kZeta: case kZetaSd: case kRhoD: case kNd:
        return s == System::AFT;
    case kLengthsFile:
        return s == System::AFT || s == System::ZFT;
    case kAge: case kAgeSd:
        return s != System::VR;
    case kRo: case kRoSd:
        return s == System::VR;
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

bool fail(std::string *message, std::string text)
{
    *message = std::move(text);
    return false;
}

// Where each column stands in the rows of one file.
struct Layout {
    std::array<std::size_t, kColumns> index;   // position of each column, or kAbsent
    std::vector<Col> column_at;                 // column at each position
    // The column of the samples' positions (elevation_m or depth_m), or kColumns.
    Col position = kColumns;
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
    const bool elevation = layout->index[kElevation] != kAbsent, depth = layout->index[kDepth] != kAbsent;
    if (elevation && depth)
        return fail(message, at(file, r.line) + "elevation_m, depth_m: a file gives its samples' elevations or "
                                                "their depths, not both");
    layout->position = elevation ? kElevation : depth ? kDepth : kColumns;
    return true;
}

// What the rows read so far have set: the samples and their positions, the
// grains of each sample, and the warnings.
struct FileState {
    std::string file;                           // as messages show it
    std::filesystem::path folder;               // where the files rows name are looked for
    std::string default_sample;                 // the sample of a row without a name
    std::vector<Site> sites;
    std::vector<bool> site_placed;              // whether each sample has a position
    std::map<std::pair<std::size_t, std::string>, int> grains;   // (sample, grain) -> line
    std::vector<std::string> warnings;
};

// One data row being checked: its cells by column, and the messages that
// name them.
class Row {
public:
    Row(const std::string &file, const csv::Record &record, const Layout &layout, std::string *message,
        std::vector<std::string> *warnings)
        : file_(file), record_(record), layout_(layout), message_(message), warnings_(warnings)
    {
    }

    int line() const { return record_.line; }
    const std::string &file() const { return file_; }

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

    // "<file>:<line>:<column number>: <name>: " of the cell of column c.
    std::string place(Col c) const { return at(file_, record_.line, layout_.index[c] + 1) + kNames[c] + ": "; }
    // False, with a message naming the cell of column c.
    bool fail(Col c, const std::string &what) const { return models::fail(message_, place(c) + what); }
    // False, with a message naming the row and the columns concerned.
    bool fail_row(const std::string &columns, const std::string &what) const
    {
        return models::fail(message_, at(file_, record_.line) + columns + ": " + what);
    }
    // A warning about the cell of column c.
    void warn(Col c, const std::string &what) const { warnings_->push_back(place(c) + what); }
    // A value that who requires is missing: the cell is empty, or the file
    // has no such column.
    bool absent(Col c, const std::string &who) const
    {
        if (cell(c) == nullptr)
            return fail_row(kNames[c], who + " requires this column, which the header lacks");
        return fail(c, who + " requires a value, the cell is empty");
    }
    // A filled cell that the row has no use for.
    bool unwanted(Col c, const std::string &who) const
    {
        return fail(c, who + " leaves this cell empty, found " + quote_value(*cell(c)));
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
        if (*has && !csv::bounded_number(*cell(c), b, out, &why))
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
    bool required_count(Col c, const Bounds &b, const std::string &who, double *out) const
    {
        if (!filled(c))
            return absent(c, who);
        std::string why;
        return csv::bounded_count(*cell(c), b, out, &why) || fail(c, why);
    }

    // The file a row names, relative to the sample file's folder: its path
    // as opened, and its text. A file that cannot be read names this cell.
    bool side_file(Col c, const std::filesystem::path &folder, const char *kind, std::string *path,
                   std::string *text) const
    {
        *path = (folder / *cell(c)).string();
        std::string why;
        return csv::load(*path, true, text, &why) || fail(c, std::string(kind) + " " + quote_value(*path) + ": " + why);
    }

private:
    const std::string &file_;
    const csv::Record &record_;
    const Layout &layout_;
    std::string *message_;
    std::vector<std::string> *warnings_;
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
    if (is_he(s) && (c == kD0 || c == kEa))
        kind += std::string(" with model ") + law_name(law);
    return kind;
}

// ---- The values of each kind of row ----------------------------------------

bool plausible_radius(const Row &row, double r)
{
    const std::string value = "a radius of " + number_text(r) + " um";
    if (r < kMinRadius)
        return row.fail(kRadius, value + " is below 5 um: alpha ejection leaves such a grain no He" +
                                     (r * 1000 >= kMinRadius && r * 1000 <= kMaxRadius ? ": is the radius in mm?" : ""));
    if (r > kMaxRadius)
        return row.fail(kRadius, value + " is above 500 um, larger than any grain that is dated: is it in um?");
    if (r < kSmallRadius)
        row.warn(kRadius, value + " is unusually small (below 30 um): alpha ejection takes most of the He");
    else if (r > kLargeRadius)
        row.warn(kRadius, value + " is unusually large (above 200 um): is it the diameter?");
    return true;
}

void warn_on_parents(const Row &row, const Datum &d)
{
    const bool apatite = d.system == System::AHe;
    const double high_U = apatite ? kHighApatiteU : kHighZirconU;
    if (d.U_ppm > high_U)
        row.warn(kU, "U " + number_text(d.U_ppm) + " ppm is unusually high for " + (apatite ? "apatite" : "zircon") +
                         " (above " + number_text(high_U) + " ppm): is it in ppb?");
    if (d.U_ppm > 0 && d.Th_ppm / d.U_ppm > kHighThU)
        row.warn(kTh, "Th/U is " + number_text(d.Th_ppm / d.U_ppm) +
                          ", above 50: are U and Th swapped, or in different units?");
}

bool read_he(const Row &row, const std::string &kind, Datum *d)
{
    bool has = false;
    if (!row.keyword<Geometry>(kGeometry, {{"sphere", Geometry::Sphere}, {"slab", Geometry::Slab}},
                               Geometry::Sphere, kind, &d->geometry) ||
        !row.required_number(kRadius, kRadiusBounds, kind, &d->radius_um) || !plausible_radius(row, d->radius_um) ||
        !row.number(kRadiusSd, kRadiusSdBounds, &d->radius_sd_um, &has) ||
        !row.required_number(kU, kPpmBounds, kind, &d->U_ppm) ||
        !row.required_number(kTh, kPpmBounds, kind, &d->Th_ppm) ||
        !row.number(kSm, kPpmBounds, &d->Sm_ppm, &has) ||
        !row.number(kEuRsd, kEuRsdBounds, &d->eU_rsd, &has))
        return false;
    if (!(d->U_ppm + d->Th_ppm + d->Sm_ppm > 0))
        return row.fail_row("U_ppm, Th_ppm, Sm_ppm",
                            "U + Th + Sm must be above 0: a grain with no parent makes no He");
    warn_on_parents(row, *d);
    if (d->radius_sd_um > d->radius_um / 2)
        row.warn(kRadiusSd, "the 1-sigma " + number_text(d->radius_sd_um) + " um is more than half the radius (" +
                                number_text(d->radius_um) + " um)");
    if (d->eU_rsd > kHighRsd)
        row.warn(kEuRsd, "a relative 1-sigma of " + number_text(d->eU_rsd) +
                             " is unusually large (above 0.5; 0.1 is 10 %): is it in percent?");
    if (d->he_law == HeLaw::Arrhenius) {
        if (!row.required_number(kD0, kD0Bounds, "the arrhenius model", &d->D0_cm2_s) ||
            !row.required_number(kEa, kEaBounds, "the arrhenius model", &d->Ea_kJ_mol))
            return false;
        if (d->Ea_kJ_mol < kLowEa)
            row.warn(kEa, "Ea " + number_text(d->Ea_kJ_mol) +
                              " kJ/mol is unusually low (below 60 kJ/mol): is it in kcal/mol (1 kcal = 4.184 kJ)?");
        else if (d->Ea_kJ_mol > kHighEa)
            row.warn(kEa, "Ea " + number_text(d->Ea_kJ_mol) + " kJ/mol is unusually high (above 300 kJ/mol)");
    }
    return row.keyword<Stopping>(kStopping, {{"ketcham2011", Stopping::Ketcham2011}, {"farley1996", Stopping::Farley1996}},
                                 Stopping::Ketcham2011, kind, &d->stopping);
}

bool read_steps(const Row &row, FileState *state, std::string *message, Datum *d)
{
    if (!row.filled(kStepsFile))
        return true;
    d->steps_file = *row.cell(kStepsFile);
    std::string path, text;
    return row.side_file(kStepsFile, state->folder, "steps file", &path, &text) &&
           grain_files::parse_heating_steps(path, text, &d->steps, &state->warnings, message);
}

bool plausible_dpar(const Row &row, double dpar)
{
    const std::string value = "Dpar " + number_text(dpar) + " um";
    if (dpar < kMinDpar || dpar > kMaxDpar)
        return row.fail(kDpar, value + " is out of the domain of the annealing laws (0.5 to 5 um; rmr0 is 0 above "
                                       "4.58 um)");
    if (dpar < kLowDpar)
        row.warn(kDpar, value + " is unusually small (below 1 um): rmr0 is held at 0.84 below 1.6 um");
    else if (dpar > kHighDpar)
        row.warn(kDpar, value + " is above 4.58 um, where rmr0 reaches 0: the law is extrapolated");
    return true;
}

// The initial length the lengths of a file are compared with: l0_um, else
// from Dpar (unprojected: the file's lengths are as measured), else the
// default.
double raw_l0(const Datum &d)
{
    if (d.system == System::ZFT)
        return kZirconL0;
    if (d.has_l0)
        return d.l0_um;
    return d.has_dpar ? l0_unprojected_from_dpar(d.dpar_um) : kDefaultL0;
}

bool read_lengths(const Row &row, FileState *state, std::string *message, Datum *d)
{
    if (!row.filled(kLengthsFile))
        return true;
    d->lengths_file = *row.cell(kLengthsFile);
    std::string path, text;
    if (!row.side_file(kLengthsFile, state->folder, "length file", &path, &text) ||
        !grain_files::parse_track_lengths(path, text, &d->lengths, message))
        return false;
    const std::string shown = csv::shown(path);
    if (d->system == System::ZFT && d->lengths.has_angles)
        return fail(message, at(shown, d->lengths.tracks.front().line, 2) +
                                 "c_axis_angle_deg: zircon tracks are not projected on the c axis: a ZFT length "
                                 "file gives lengths only");
    const double l0 = raw_l0(*d);
    for (const TrackLength &t : d->lengths.tracks) {
        if (t.length_um > l0 + kLongTrackMargin)
            state->warnings.push_back(at(shown, t.line, 1) + "length_um: a track of " + number_text(t.length_um) +
                                      " um is longer than l0 + 3 um (" + number_text(l0) +
                                      " um + 3): is it a confined track, in um?");
    }
    return true;
}

// The age the counts give alone, with the row's calibration: older than the
// Earth, the calibration is in another unit (most often an LA-ICP-MS zeta,
// whose unit follows the U proxy's).
bool plausible_pooled_age(const Row &row, const FtCounts &c)
{
    const double age = pooled_age(c).age_Ma;
    if (!(age > kEarthAgeMa))
        return true;
    return row.fail(kZeta, "the counts give a pooled age of " + number_text(age) + " Ma with zeta " +
                               number_text(c.zeta) + ", older than the Earth (4567 Ma): is zeta in the unit its "
                               "method needs (" + (c.method == FtCounts::Method::ExternalDetector
                                                       ? "yr cm2 for the external detector"
                                                       : "Myr times the unit of the U proxy times cm2 for LA-ICP-MS") +
                               ")?");
}

bool read_counts(const Row &row, FileState *state, std::string *message, Datum *d)
{
    if (!row.filled(kCountsFile)) {
        for (Col c : {kZeta, kZetaSd, kRhoD, kNd})
            if (row.filled(c))
                return row.unwanted(c, "an AFT row without counts_file");
        return true;
    }
    d->counts_file = *row.cell(kCountsFile);
    std::string path, text;
    if (!row.side_file(kCountsFile, state->folder, "counts file", &path, &text) ||
        !grain_files::parse_ft_counts(path, text, &d->counts, &state->warnings, message))
        return false;
    FtCounts &c = d->counts;
    const bool edm = c.method == FtCounts::Method::ExternalDetector;
    const std::string who = std::string("a row with ") +
                            (edm ? "external-detector counts (Ns,Ni)" : "LA-ICP-MS counts (Ns,area_cm2,U_ppm)");
    if (!row.required_number(kZeta, kZetaBounds, who, &c.zeta) ||
        !row.required_number(kZetaSd, kZetaSdBounds, who, &c.zeta_sd))
        return false;
    if (!edm) {
        for (Col col : {kRhoD, kNd})
            if (row.filled(col))
                return row.unwanted(col, "LA-ICP-MS counts have no dosimeter: a row with them");
        return plausible_pooled_age(row, c);
    }
    if (!row.required_number(kRhoD, kRhoDBounds, who, &c.rho_d_cm2) ||
        !row.required_count(kNd, kNdBounds, who, &c.Nd) || !plausible_pooled_age(row, c))
        return false;
    if (c.zeta < kLowZeta || c.zeta > kHighZeta)
        row.warn(kZeta, "zeta " + number_text(c.zeta) +
                            " yr cm2 is outside the usual 200-500 yr cm2 of apatite: is it for another unit?");
    if (c.rho_d_cm2 < kLowRhoD)
        row.warn(kRhoD, "rho_d " + number_text(c.rho_d_cm2) +
                            " tracks/cm2 is unusually low (below 1e4): is it in 1e6 tracks/cm2?");
    return true;
}

bool read_aft(const Row &row, FileState *state, std::string *message, Datum *d)
{
    bool has = false;
    if (!row.number(kRmr0, kRmr0Bounds, &d->rmr0, &d->has_rmr0) ||
        !row.number(kDpar, kDparBounds, &d->dpar_um, &d->has_dpar) ||
        (d->has_dpar && !plausible_dpar(row, d->dpar_um)) ||
        !row.number(kL0, kL0Bounds, &d->l0_um, &d->has_l0))
        return false;
    if (!d->has_rmr0 && !d->has_dpar)
        return row.fail_row("rmr0, dpar_um",
                            "an AFT row requires rmr0 or dpar_um (a kinetic parameter is never guessed)");
    // Each uncertainty goes with the kinetic parameter the model takes: rmr0
    // when given, else Dpar.
    if (!row.number(kRmr0Sd, kRmr0SdBounds, &d->rmr0_sd, &has))
        return false;
    if (has && !d->has_rmr0)
        return row.fail(kRmr0Sd, "an uncertainty of rmr0 needs rmr0, the cell of rmr0 is empty");
    if (!row.number(kDparSd, kDparSdBounds, &d->dpar_sd_um, &has))
        return false;
    if (has && !d->has_dpar)
        return row.fail(kDparSd, "an uncertainty of Dpar needs dpar_um, the cell of dpar_um is empty");
    if (has && d->has_rmr0)
        return row.fail(kDparSd, "rmr0 is given and wins over dpar_um: its uncertainty goes in rmr0_sd");
    return read_lengths(row, state, message, d) && read_counts(row, state, message, d);
}

bool read_vr(const Row &row, const std::string &kind, Datum *d)
{
    if (!row.required_number(kRo, kRoBounds, kind, &d->ro_pct) ||
        !row.required_number(kRoSd, kRoSdBounds, kind, &d->ro_sd_pct))
        return false;
    d->has_ro = true;
    // An observation outside the span of its model cannot be fitted.
    const bool easy = d->vr_model == VrModel::EasyRo;
    const VitriniteKinetics &kinetics = vitrinite_kinetics(d->vr_model);
    const double floor = kinetics.floor(), ceiling = kinetics.ceiling();
    auto span_text = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4g", v);
        return std::string(buf);
    };
    const std::string model = easy ? "Easy%Ro" : "Basin%Ro";
    const std::string value = "%Ro " + number_text(d->ro_pct);
    if (d->ro_pct < floor)
        row.warn(kRo, value + " is below " + span_text(floor) + " %, the least " + model +
                          " gives (no maturation): the model cannot fit it; is it a fraction, not a percentage?");
    else if (d->ro_pct > ceiling)
        row.warn(kRo, value + " is above " + span_text(ceiling) + " %, the most " + model +
                          " gives (every reaction done): the model cannot fit it");
    return true;
}

bool read_age(const Row &row, Datum *d)
{
    if (!applies(kAge, d->system, d->he_law))
        return true;
    if (!d->counts_file.empty()) {
        for (Col c : {kAge, kAgeSd})
            if (row.filled(c))
                return row.fail(c, "an AFT row with counts_file has its counts as its observation: leave age_Ma "
                                   "and age_sd_Ma empty (the same tracks would count twice)");
        return true;
    }
    bool has_sd = false;
    if (!row.number(kAge, kAgeBounds, &d->age_Ma, &d->has_age) ||
        !row.number(kAgeSd, kAgeSdBounds, &d->age_sd_Ma, &has_sd))
        return false;
    if (d->has_age && !has_sd)
        return row.absent(kAgeSd, "an age (age_Ma)");
    if (has_sd && !d->has_age)
        return row.absent(kAge, "a 1-sigma (age_sd_Ma)");
    if (d->age_Ma > kEarthAgeMa)
        return row.fail(kAge, "age " + number_text(d->age_Ma) + " Ma is older than the Earth (4567 Ma): are the ages in " +
                                  likely_time_unit(d->age_Ma) + "?");
    if (d->age_Ma > kOldAgeMa)
        row.warn(kAge, "age " + number_text(d->age_Ma) + " Ma is older than any known rock (about 4000 Ma)");
    return true;
}

// ---- Samples and their positions --------------------------------------------

bool plausible_position(const Row &row, Col c, double v)
{
    const std::string value = number_text(v) + " m";
    if (c == kElevation && v > kMaxElevation)
        return row.fail(c, "elevation " + value + " is above the highest summit (8849 m): is it in feet?");
    if (c == kElevation && v < kMinElevation)
        return row.fail(c, "elevation " + value + " is below the deepest ocean floor (about -11000 m)");
    if (c == kDepth && v > kMaxDepth)
        return row.fail(c, "depth " + value + " is beyond the deepest borehole (12262 m): is it in feet?");
    return true;
}

// The sample of the row and its position: every row of a sample gives the
// same position (or none), and a grain's name is unique in its sample.
bool read_site(const Row &row, const Layout &layout, FileState *state, Datum *d)
{
    const std::string name = row.filled(kSample) ? *row.cell(kSample) : state->default_sample;
    std::size_t s = 0;
    while (s < state->sites.size() && state->sites[s].name != name)
        ++s;
    const bool first_row = s == state->sites.size();
    if (first_row) {
        state->sites.push_back(Site{name, 0, 0, row.line()});
        state->site_placed.push_back(false);
    }
    d->site = s;
    const auto [first, unique] = state->grains.emplace(std::make_pair(s, d->grain), row.line());
    if (!unique)
        return row.fail(kGrain, "grain " + quote_value(d->grain) + " is already on line " + std::to_string(first->second));
    const Col c = layout.position;
    if (c == kColumns)
        return true;
    double v = 0;
    bool has = false;
    if (!row.number(c, c == kElevation ? kElevationBounds : kDepthBounds, &v, &has) ||
        (has && !plausible_position(row, c, v)))
        return false;
    Site &site = state->sites[s];
    if (first_row) {
        site.position_m = v;
        state->site_placed[s] = has;
        return true;
    }
    const bool placed = state->site_placed[s];
    if (placed == has && (!has || v == site.position_m))
        return true;
    const std::string earlier = placed ? "is at " + number_text(site.position_m) + " m on line " + std::to_string(site.line)
                                       : std::string("has no ") + kNames[c] + " on line " + std::to_string(site.line);
    const std::string here = has ? "this row says " + quote_value(*row.cell(c)) : std::string("this row leaves the cell empty");
    return row.fail(c, "sample " + quote_value(name) + " " + earlier + ", " + here + ": every row of a sample gives the same " +
                           kNames[c]);
}

// With several samples, each needs its position; the offsets are counted
// from the highest (or the shallowest) one.
bool place_sites(const Layout &layout, FileState *state, Sample *sample, std::string *message)
{
    std::vector<Site> &sites = state->sites;
    const Col c = layout.position;
    if (sites.size() > 1 && c == kColumns)
        return fail(message, state->file + ": elevation_m, depth_m: the file holds " + std::to_string(sites.size()) +
                                 " samples (" + quote_value(sites[0].name) + ", " + quote_value(sites[1].name) +
                                 (sites.size() > 2 ? ", ..." : "") + "): a profile needs the elevation_m or depth_m of each");
    if (sites.size() > 1) {
        for (std::size_t s = 0; s < sites.size(); ++s)
            if (!state->site_placed[s])
                return fail(message, at(state->file, sites[s].line, layout.index[c] + 1) + kNames[c] + ": sample " +
                                         quote_value(sites[s].name) + " has no " + kNames[c] +
                                         ": a file of several samples needs the position of each");
    }
    if (c == kColumns || !state->site_placed[0]) {
        sample->position = Position::None;
        return true;
    }
    sample->position = c == kElevation ? Position::Elevation : Position::Depth;
    double reference = sites[0].position_m;
    for (const Site &s : sites)
        reference = c == kElevation ? std::max(reference, s.position_m) : std::min(reference, s.position_m);
    for (Site &s : sites)
        s.offset_m = c == kElevation ? reference - s.position_m : s.position_m - reference;
    return true;
}

// Checks one data row into *d.
bool read_row(const csv::Record &r, const Layout &layout, FileState *state, Datum *d, std::string *message)
{
    if (!read_cell_count(state->file, r, layout, message))
        return false;
    const Row row(state->file, r, layout, message, &state->warnings);
    d->line = r.line;
    if (!row.filled(kGrain))
        return row.absent(kGrain, "every row");
    d->grain = *row.cell(kGrain);
    if (!read_site(row, layout, state, d) ||
        !row.keyword<System>(kSystem, {{"AHe", System::AHe}, {"ZHe", System::ZHe}, {"AFT", System::AFT},
                                       {"ZFT", System::ZFT}, {"VR", System::VR}},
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
        ok = row.keyword<ZftLaw>(kModel, {{"guenthner2013", ZftLaw::Guenthner2013}, {"yamada2007", ZftLaw::Yamada2007}},
                                 ZftLaw::Guenthner2013, kind, &d->zft_law);
        break;
    case System::VR:
        ok = row.keyword<VrModel>(kModel, {{"easyro", VrModel::EasyRo}, {"basinro", VrModel::BasinRo}},
                                  VrModel::EasyRo, kind, &d->vr_model);
        break;
    }
    if (!ok)
        return false;
    // A filled cell that the row has no use for is most often a row shifted
    // by a missing or an extra comma: refused rather than ignored.
    for (Col c : layout.column_at) {
        if (!applies(c, d->system, d->he_law) && row.filled(c))
            return row.unwanted(c, kind_without(c, d->system, d->he_law));
    }
    switch (d->system) {
    case System::AHe:
        ok = read_he(row, kind, d) && read_steps(row, state, message, d);
        break;
    case System::ZHe:
        ok = read_he(row, kind, d);
        break;
    case System::AFT:
        ok = read_aft(row, state, message, d);
        break;
    case System::ZFT:
        ok = read_lengths(row, state, message, d);
        break;
    case System::VR:
        ok = read_vr(row, kind, d);
        break;
    }
    if (!ok || !read_age(row, d))
        return false;
    d->cells = r.cells;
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
    std::string text, why;
    if (!csv::load(path, false, &text, &why))
        return fail(message, csv::shown(path) + ": " + why);
    return parse_sample(text, path, std::filesystem::path(path).parent_path().string(), out, message);
}

bool parse_sample(const std::string &text, const std::string &path, const std::string &folder, Sample *out,
                  std::string *message)
{
    FileState state;
    state.file = csv::shown(path);
    state.folder = folder;
    state.default_sample = std::filesystem::path(path).stem().string();
    csv::Reader reader(text);
    csv::Record r;
    csv::Fault fault;
    Sample sample;
    sample.path = path;
    Layout layout;
    bool have_header = false;
    for (;;) {
        const std::size_t keep = have_header ? layout.column_at.size() + 1 : kColumns + 1;
        const csv::Reader::Result result = reader.next(keep, &r, &fault);
        if (result == csv::Reader::Result::End)
            break;
        if (result == csv::Reader::Result::Fault) {
            const bool named = have_header && fault.cell <= layout.column_at.size();
            return fail(message, at(state.file, fault.line, fault.cell) +
                                     (named ? std::string(kNames[layout.column_at[fault.cell - 1]]) + ": " : "") +
                                     fault.what);
        }
        if (!have_header) {
            if (!read_header(state.file, r, &layout, message))
                return false;
            sample.header = r.cells;
            have_header = true;
            continue;
        }
        Datum d;
        if (!read_row(r, layout, &state, &d, message))
            return false;
        sample.data.push_back(std::move(d));
    }
    if (!have_header)
        return fail(message, state.file + ": no header: the file is empty or holds only comments and blank lines");
    if (sample.data.empty())
        return fail(message, state.file + ": no data row after the header");
    if (!place_sites(layout, &state, &sample, message))
        return false;
    sample.sites = std::move(state.sites);
    sample.warnings = std::move(state.warnings);
    *out = std::move(sample);
    return true;
}

bool read_track_lengths(const std::string &path, TrackLengths *out, std::string *message)
{
    std::string text, why;
    if (!csv::load(path, true, &text, &why))
        return fail(message, csv::shown(path) + ": " + why);
    return grain_files::parse_track_lengths(path, text, out, message);
}

bool read_ft_counts(const std::string &path, FtCounts *out, std::vector<std::string> *warnings, std::string *message)
{
    std::string text, why;
    if (!csv::load(path, true, &text, &why))
        return fail(message, csv::shown(path) + ": " + why);
    return grain_files::parse_ft_counts(path, text, out, warnings, message);
}

bool read_heating_steps(const std::string &path, std::vector<HeatingStep> *out, std::vector<std::string> *warnings,
                        std::string *message)
{
    std::string text, why;
    if (!csv::load(path, true, &text, &why))
        return fail(message, csv::shown(path) + ": " + why);
    return grain_files::parse_heating_steps(path, text, out, warnings, message);
}

}  // namespace models
