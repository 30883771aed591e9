// The sample file and the files its rows name (track lengths, fission-track
// counts, step-heating steps): one reader each.
//
// A sample file holds the data of one rock, or of several down a profile:
// (U-Th-Sm)/He ages of apatite (AHe) and zircon (ZHe) grains, apatite (AFT)
// and zircon (ZFT) fission-track data, vitrinite reflectance (VR). It is CSV
// (RFC 4180) with one header row and one row per datum; the other files list
// one track, grain or lab step per line. Every value is checked when it is
// read: a reader either returns a whole, valid sample or a message naming the
// file, the line and the column of the first fault. Values no sample can
// have are refused with their likely cause (an age older than the Earth: in
// ka?); values that are possible but unusual are read and warned about.
#pragma once

#include <string>
#include <vector>

namespace models {

// The kinds of datum: (U-Th-Sm)/He of apatite and zircon, apatite and zircon
// fission track, and vitrinite reflectance. A 4He/3He step-heating
// experiment is an AHe row with a steps file.
enum class System { AHe, ZHe, AFT, ZFT, VR };
// The name of a system as the sample file writes it ("AHe", ...).
const char *system_name(System system);

// Diffusion law of a He datum: RDAAM (apatite), ZRDAAM (zircon) or a plain
// Arrhenius law with the row's own D0 and Ea.
enum class HeLaw { Rdaam, Zrdaam, Arrhenius };
// Annealing law of an AFT datum.
enum class FtLaw { Ketcham2007, Ketcham1999 };
// Annealing law of a ZFT datum: Guenthner et al. (2013) fanning curvilinear,
// or Yamada et al. (2007) parallel curvilinear.
enum class ZftLaw { Guenthner2013, Yamada2007 };
// Kinetics of vitrinite maturation: Easy%Ro (Sweeney and Burnham 1990) or
// Basin%Ro (Nielsen et al. 2017).
enum class VrModel { EasyRo, BasinRo };
enum class Geometry { Sphere, Slab };
// Alpha stopping distances: Ketcham et al. (2011) mean distance per isotope,
// or one distance per alpha of each chain (Farley et al. 1996).
enum class Stopping { Ketcham2011, Farley1996 };

// One confined track: its length and, when measured, its angle to the c axis
// (0 to 90 degrees: an angle written between 90 and 180, measured from the
// other end of the axis, is read as its supplement).
struct TrackLength {
    double length_um = 0;
    double angle_deg = 0;     // meaningful only when the file has angles
    int line = 0;             // line in the track-length file
};

// Confined track lengths of an AFT datum. Either every track has an angle
// or none has (a file mixing both is refused).
struct TrackLengths {
    std::vector<TrackLength> tracks;
    bool has_angles = false;
};

// Fission-track counts of the grains of an AFT datum, one grain a line of
// its counts file: external detector (Ns, Ni) or LA-ICP-MS (Ns, the counted
// area and the U content there).
struct FtGrainCount {
    double Ns = 0;             // spontaneous tracks (a whole number)
    double Ni = 0;             // external detector: induced tracks (a whole number)
    double area_cm2 = 0;       // LA-ICP-MS: counted area, cm^2
    double U_ppm = 0;          // LA-ICP-MS: U proxy of the spot (ppm, or the unit zeta carries)
};
struct FtCounts {
    enum class Method { None, ExternalDetector, LaIcpMs };
    Method method = Method::None;
    std::vector<FtGrainCount> grains;
    // Calibration, from the row: zeta (yr cm^2 for the external detector;
    // for LA-ICP-MS, Myr ppm cm^2 or the unit of the U proxy) and its 1-sigma;
    // external detector only: the dosimeter's track density (tracks/cm^2)
    // and its count.
    double zeta = 0, zeta_sd = 0;
    double rho_d_cm2 = 0, Nd = 0;
};

// One step of a 4He/3He step-heating experiment: lab temperature and
// duration, the 3He and 4He released with their 1-sigma (any one unit per
// isotope: only ratios count). The fusion step, last, has no temperature.
struct HeatingStep {
    bool fusion = false;
    double T_C = 0, duration_min = 0;
    double he3 = 0, he3_sd = 0, he4 = 0, he4_sd = 0;
    int line = 0;              // line in the steps file
};

// Where a sample of a profile lies: the sample file gives every sample an
// elevation (metres above sea level) or a depth (metres below the surface,
// as in a borehole), never both kinds in one file.
enum class Position { None, Elevation, Depth };

// One sample of the file (a rock): its name and position. Δz, the vertical
// offset below the reference sample (the highest or the shallowest), is
// derived from the positions.
struct Site {
    std::string name;
    double position_m = 0;     // elevation or depth as given (0 without positions)
    double offset_m = 0;       // metres below the reference sample, >= 0
    int line = 0;              // first row of the sample in the file
};

// One row of the sample file, checked. Values of columns that do not apply
// to the row's system are left at their defaults.
struct Datum {
    std::string grain;            // label, unique within its sample
    System system = System::AHe;
    int line = 0;                 // line of the row in the sample file (1-based)

    // He (AHe, ZHe)
    HeLaw he_law = HeLaw::Rdaam;          // AHe default rdaam, ZHe default zrdaam
    Geometry geometry = Geometry::Sphere;
    double radius_um = 0;                 // equivalent-sphere radius, or slab half-width
    double U_ppm = 0, Th_ppm = 0, Sm_ppm = 0;   // total U, Th, total Sm (ppm by mass)
    double D0_cm2_s = 0, Ea_kJ_mol = 0;   // Arrhenius law only
    Stopping stopping = Stopping::Ketcham2011;

    // AFT
    FtLaw ft_law = FtLaw::Ketcham2007;
    bool has_rmr0 = false;
    double rmr0 = 0;                      // in [0, 1)
    bool has_dpar = false;
    double dpar_um = 0;
    bool has_l0 = false;
    double l0_um = 0;
    std::string lengths_file;             // as written in the sample file ("" if none)
    TrackLengths lengths;                 // read from lengths_file (relative to the sample file)

    // ZFT
    ZftLaw zft_law = ZftLaw::Guenthner2013;

    // AFT grain counts (counts_file; relative to the sample file)
    std::string counts_file;
    FtCounts counts;

    // 4He/3He step heating of an AHe grain (steps_file; relative to the sample file)
    std::string steps_file;
    std::vector<HeatingStep> steps;

    // Vitrinite reflectance
    VrModel vr_model = VrModel::EasyRo;
    bool has_ro = false;
    double ro_pct = 0, ro_sd_pct = 0;

    // Uncertainty of the grain's own parameters (1 sigma; 0 when the value is
    // taken as exact): radius, eU (one relative factor on U, Th and Sm), and
    // the AFT kinetic parameter (Dpar or rmr0).
    double radius_sd_um = 0, eU_rsd = 0, dpar_sd_um = 0, rmr0_sd = 0;

    // The sample (rock) of the row: an index into Sample::sites.
    std::size_t site = 0;

    // Observation: optional for a forward prediction, required for an inversion.
    bool has_age = false;
    double age_Ma = 0, age_sd_Ma = 0;     // He ages are raw (not corrected for ejection)

    // The row's cells as written (a quoted cell without its quotes), in the
    // order of the file's header, so that outputs can repeat the sample's own
    // columns first.
    std::vector<std::string> cells;
};

struct Sample {
    std::string path;                     // the sample file as given
    std::vector<std::string> header;      // column names as written in the file
    std::vector<Datum> data;              // in file order
    // The samples (rocks) of the file, in order of first appearance; one,
    // named after the file, when it has no sample column.
    Position position = Position::None;
    std::vector<Site> sites;
    // Values that are possible but unusual (a likely unit slip), one line
    // each naming the file, line, column and value.
    std::vector<std::string> warnings;
};

// Reads and checks the sample file at path, and the files its rows name.
// True with *out filled (its sites, and its warnings: one line each, as
// "<file>:<line>:<column number>: <column name>: <value and likely cause>",
// the file being the sample file or one a row names); false with *message
// set to one line (no final newline) that names the file, the line and the
// column of the first fault:
//     <file>:<line>:<column number>: <column name>: <what is wrong>
// for example
//     rock.csv:4:3: radius_um: the radius must be above 0 um, found "0"
// The file is named as given; a row's line is the line where the row starts
// (a quoted cell may span lines). Other shapes of the message:
//     <file>:<line>:<column number>: <what>    a fault of a header cell (an
//         unknown, repeated or empty name) or a cell beyond the header's
//         columns: the cell has no column name to give
//     <file>:<line>: <column name(s)>: <what>  a column the row needs is
//         missing from the header, or a rule binds several cells of the row
//     <file>: <what>                           the file as a whole (missing,
//         unreadable, above 64 MiB, empty, no data row, several samples
//         without positions)
// Values are quoted as written, with control characters escaped. A fault
// inside a file a row names (lengths, counts, steps) names that file (as the
// path opened: relative names are taken from the sample file's folder), its
// line and column; such a file that cannot be read names the sample's row and
// its cell. These files must be regular files (not a device or a pipe). *out
// is untouched on failure.
//
// Samples: a row belongs to the sample its `sample` cell names (the file's
// stem when the column or the cell is empty); a grain's name is unique within
// its sample. With several samples, each has an elevation_m or a depth_m
// (one kind in a file, the same on every row of a sample); Site::offset_m
// counts down from the highest or the shallowest.
bool read_sample(const std::string &path, Sample *out, std::string *message);

// The same checks on the text of a sample file already in memory: path names
// it in messages (and gives the sample's default name, its stem), and the
// files its rows name are looked for in folder ("" is the working folder).
bool parse_sample(const std::string &text, const std::string &path, const std::string &folder, Sample *out,
                  std::string *message);

// Reads and checks a track-length file: one track per line,
// "length_um[,c_axis_angle_deg]"; lines starting with '#' and blank lines
// are skipped; an optional first line names the columns (any first line
// whose first cell is not a number). Either every track has an angle or none
// has; a file without a track is refused. Lengths lie in (0, 25] um, angles
// in [0, 180] degrees (those above 90 are read as 180 minus the angle).
// Messages as for read_sample; *out is untouched on failure.
bool read_track_lengths(const std::string &path, TrackLengths *out, std::string *message);

// Reads and checks a fission-track counts file: one grain a line, "Ns,Ni"
// (external detector) or "Ns,area_cm2,U_ppm" (LA-ICP-MS), one layout in the
// file, an optional first line naming the columns. Counts are whole numbers
// >= 0, areas in (0, 0.01] cm2, U above 0 ppm. An external-detector grain
// with Ns = Ni = 0 carries no information: it is left out, with a warning;
// a file where every grain is so, or whose Ni sum to 0, is refused. Sets the
// method and the grains (the calibration comes from the sample's row).
// Warnings (one line each, naming the file, the line and the column) are
// appended to *warnings. Messages as for read_sample; *out and *warnings are
// untouched on failure.
bool read_ft_counts(const std::string &path, FtCounts *out, std::vector<std::string> *warnings,
                    std::string *message);

// Reads and checks a 4He/3He step-heating file: one lab step a line,
// "T_C,duration_min,He3,He3_sd,He4,He4_sd", the last line possibly the
// fusion step (T_C empty, duration optional); an optional first line naming
// the columns. At least two steps; temperatures above -273.15 C, durations
// above 0, amounts >= 0 and their 1-sigma above 0, some 3He and some 4He in
// all. Each line gives the step's own release: a table that looks like
// running totals (both isotopes never decreasing over three lines or more,
// the last amount less than the sum of those before it) is refused. A lab
// temperature not above the step before, and a step longer than a day, are
// warned about. As read_ft_counts otherwise.
bool read_heating_steps(const std::string &path, std::vector<HeatingStep> *out, std::vector<std::string> *warnings,
                        std::string *message);

// The text of a CSV cell as RFC 4180 writes it: quoted (with doubled quotes)
// when it holds a comma, a quote or a line break, and also when it starts or
// ends with a space or a tab (an unquoted cell is trimmed) or starts with '#'
// (a comment, at the start of a row); as it is otherwise. Any cell so written
// reads back as it was.
std::string csv_quote(const std::string &cell);

}  // namespace models
