// The files exchanged with the Monte Carlo simulator ejectsim, and the other
// plain-text inputs of the front end, as plain functions over plain values:
// nothing here needs a window, so all of it is testable on its own.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QByteArray;
class QTextStream;

// Shape codes: the position of the shape in the geometry panel's choice box.
namespace grain_shape {
constexpr int Sphere = 0;
constexpr int Ellipsoid = 1;
constexpr int Cylinder = 2;
constexpr int Tetragonal = 3;
constexpr int Hexagonal = 4;
constexpr int RegularHexagonal = 5;
constexpr int Monoclinic = 6;
constexpr int Triclinic = 7;
constexpr int Count = 8;
}  // namespace grain_shape

// End codes: the position in the end-face choice box.
namespace grain_ends {
constexpr int None = 0;
constexpr int OnePyramid = 1;
constexpr int TwoPyramids = 2;
constexpr int TwoBrokenFaces = 3;
constexpr int OneBrokenFace = 4;
constexpr int PyramidAndBrokenFace = 5;
constexpr int Count = 6;
}  // namespace grain_ends

// Alpha source codes: the position in the alpha list's choice box.
namespace alpha_source {
constexpr int Energy = 0;
constexpr int Range = 1;
constexpr int U235 = 2;
constexpr int U238 = 3;
constexpr int Th232 = 4;
constexpr int ThU = 5;
constexpr int Count = 6;
}  // namespace alpha_source

// One grain of the geometry panel. Sizes in micrometres, angles in degrees.
// W is the radius of spheres, cylinders and regular hexagonal prisms; W, L, H
// are a, b, c of a triclinic grain; gamma is the one angle of a monoclinic one.
struct GrainRecord {
    double alpha = 90;
    double beta = 90;
    double gamma = 90;
    double W = 100;
    double L = 200;
    double H = 300;
    int shape = grain_shape::Tetragonal;
    int ends = grain_ends::None;
    int active = 0;
};

// One zone of the radial zonation: its size (micrometres) and the ratio of its
// parent-nuclide concentration.
struct Zone {
    double size = 0;
    double ratio = 0;
};

// Everything a run sends to the simulator, read from the panels at "Compute".
struct SimInput {
    QString medium;
    bool defaultDensity = true;
    double density = 1;                        // g/cm3, used when !defaultDensity
    int alphaSource = alpha_source::Range;
    double alphaValue = 20;                    // MeV, micrometres or Th/U, by source
    double events = 1000000;
    std::vector<GrainRecord> grains;           // the active grains, in list order
    bool zonation = false;
    int zoneCount = 1;
    std::vector<Zone> zones;                   // zone j is zones[j - 1]
};

// The five results of a run; a key missing from the output file stays empty.
struct SimResults {
    std::optional<double> mass;                // "mass_tot", micrograms
    std::optional<double> ft;                  // "FT_He_tot"
    std::optional<double> rsph;                // "R_sph_tot", micrometres
    std::optional<double> density;             // "density", g/cm3
    std::optional<double> heRange;             // "<He_Range>", micrometres
};

// Texts written after BaseShape[k]= and NbPyramid[k]= for a shape or end code
// (empty for a code out of range).
QString shape_text(int shape);
QString end_text(int ends);
// Text written after AlphaChain= for an alpha source code.
QString alpha_source_text(int source);

// Writes the simulator's input file.
void write_sim_input(QTextStream& out, const SimInput& in);

// Takes one line of the simulator's output file into the results; returns
// whether it carried one of the five keys.
bool read_sim_output_line(const QString& line, SimResults& results);
// Reads the whole output file.
SimResults read_sim_output(QTextStream& in);

// Progress in percent shown for one chunk of the simulator's standard output,
// from the last "computed events=" fragment it holds; none when the chunk has
// no such fragment or the percentage cannot be formed (no events requested).
std::optional<int> progress_percent(const QByteArray& chunk, double events);

// What the simulator says besides its progress, from its merged standard
// output and error as the chunks arrive (a line may span chunks): its
// warnings after a run that gave results, or why a run gave none. Every line
// that is not blank and holds no "computed events=" fragment is a message;
// NUL bytes read as blanks. Bounded whatever the simulator prints: the first
// kKept messages and the last one are kept, a line being cut at kLongest
// characters.
class SimulatorMessages {
public:
    static constexpr int kKept = 20;
    static constexpr int kLongest = 1000;

    void clear();
    void add(const QByteArray& chunk);
    // The output has ended: what follows the last line break is a line too.
    void finish();
    // The first messages, in order.
    const QStringList& first() const { return first_; }
    // How many messages there were in all.
    int count() const { return count_; }
    // The last message (empty when there was none).
    const QString& last() const { return last_; }

private:
    void take(const QByteArray& line);
    QByteArray pending_;
    QStringList first_;
    QString last_;
    int count_ = 0;
};

// The media offered by the medium database: the first word of the name line
// of every complete block.
QStringList read_medium_names(QTextStream& in);
// The same from a file; "apatite" and "zircon" when the file cannot be read or
// offers no medium.
QStringList medium_names_from_file(const QString& path);

// False when the command line (program name first) holds the switch "-d",
// which keeps the temporary simulator files for inspection.
bool remove_temporary_files(const QStringList& arguments);
