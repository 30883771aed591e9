/*
 * Turns the front end's panel values into the simulator's plain-text input file, reads the
 * simulator's key=value output back into optional results, and interprets its standard output as
 * progress percentages and bounded messages. write_sim_input writes a fixed header, hands the
 * alpha lines to write_alpha_source, then writes each grain through write_grain, which uses the
 * shape, end and size texts. Each code indexes a fixed text table and gives empty text when out of
 * range. read_sim_output feeds every line to read_sim_output_line, so a repeated key keeps its
 * last value. SimulatorMessages keeps a partial line between add calls, so finish must follow the
 * last chunk. Medium names come from a database file, with a fixed pair as fallback.
 */
#include "sim_files.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <array>
#include <cmath>

namespace {

// Number forms of the input file. The C locale is forced here so the files
// never depend on the user's locale.
QString fixed(double v, int decimals) { return QLocale::c().toString(v, 'f', decimals); }

// As C's %g with precision 6: 100 -> "100", 0.5 -> "0.5", 12.5 -> "12.5".
QString general6(double v) { return QString::asprintf("%g", v); }

}  // namespace

QString shape_text(int shape)
{
    // The entries must stay in the order of the grain_shape codes, since the code is the index.
    static const std::array<const char*, grain_shape::Count> texts = {
        "Sphere", "Ellipsoid", "Cylinder", "Tetragonal prism", "Hexagonal prism",
        // A regular hexagonal prism is told apart by its Size line only.
        "Hexagonal prism", "Monoclinic", "Triclinic"};
    // Negative or too-large codes return an empty string instead of indexing past the table; e.g.
    // shape 8 gives "".
    if (shape < 0 || shape >= grain_shape::Count) return {};
    return QString::fromLatin1(texts[shape]);
}

QString end_text(int ends)
{
    // Indexed by the grain_ends code; e.g. TwoBrokenFaces (3) writes "2bf".
    static const std::array<const char*, grain_ends::Count> texts = {
        "0py", "1py", "2py", "2bf", "1bf", "1py+1bf"};
    if (ends < 0 || ends >= grain_ends::Count) return {};
    return QString::fromLatin1(texts[ends]);
}

QString alpha_source_text(int source)
{
    // Indexed by the alpha_source code; e.g. U235 (2) writes "235U".
    static const std::array<const char*, alpha_source::Count> texts = {
        "Energy", "Range", "235U", "238U", "232Th", "ThU"};
    if (source < 0 || source >= alpha_source::Count) return {};
    return QString::fromLatin1(texts[source]);
}

namespace {

void write_alpha_source(QTextStream& out, const SimInput& in)
{
    out << "AlphaChain=" << alpha_source_text(in.alphaSource) << "\n";
    // Only the three sources that take a user number write a second line, with four decimals in
    // the C locale; e.g. Range with 20 writes "range=20.0000".
    switch (in.alphaSource) {
    case alpha_source::Energy: out << "energy=" << fixed(in.alphaValue, 4) << "\n"; break;
    case alpha_source::Range: out << "range=" << fixed(in.alphaValue, 4) << "\n"; break;
    case alpha_source::ThU: out << "ThU=" << fixed(in.alphaValue, 4) << "\n"; break;
    default: break;  // the decay chains carry their own alpha energies
    }
}

QString size_line(const GrainRecord& g)
{
    // Spheres use one size, cylinders and regular hexagonal prisms two (W and H), the others
    // three; unused slots are written as 0, so the line always holds three numbers, e.g. a
    // cylinder with W 100 and H 300 gives 100, 0 and 300.
    switch (g.shape) {
    case grain_shape::Sphere:
        return general6(g.W) + " 0 " + " 0";
    case grain_shape::Cylinder:
    case grain_shape::RegularHexagonal:
        return general6(g.W) + " 0 " + " " + general6(g.H);
    default:
        return general6(g.W) + " " + general6(g.L) + " " + general6(g.H);
    }
}

void write_grain(QTextStream& out, int k, const GrainRecord& g, const SimInput& in)
{
    // k comes from the caller, which starts at 1; e.g. k 2 gives the suffix "[2]=" shared by every
    // key of this grain.
    const QString index = "[" + QString::number(k) + "]=";
    out << "BaseShape" << index << shape_text(g.shape);
    // A monoclinic grain adds its one angle and a triclinic grain all three, each with six
    // decimals; other shapes write the name alone.
    if (g.shape == grain_shape::Monoclinic)
        out << " " << fixed(g.gamma, 6);
    else if (g.shape == grain_shape::Triclinic)
        out << " " << fixed(g.alpha, 6) << " " << fixed(g.beta, 6) << " " << fixed(g.gamma, 6);
    out << "\n";

    // Spheres and ellipsoids have no end faces.
    if (g.ends >= 1 && g.shape >= grain_shape::Cylinder)
        out << "NbPyramid" << index << end_text(g.ends) << "\n";

    out << "Size" << index << size_line(g) << "\n";

    // Every grain gets the same zonation line, since the zones are held once in SimInput, not per
    // grain.
    if (in.zonation) {
        out << "ZonationSurface" << index;
        // zoneCount may exceed the zones filled in; the smaller count keeps the loop inside the
        // vector, and a count of zero or less writes an empty list.
        const int n = std::min<int>(in.zoneCount, static_cast<int>(in.zones.size()));
        for (int j = 0; j < n; ++j)
            out << fixed(in.zones[j].size, 2) << " " << fixed(in.zones[j].ratio, 2) << " ";
        out << "\n";
    }
}

}  // namespace

void write_sim_input(QTextStream& out, const SimInput& in)
{
    out << "Nimp=100\n";
    out << "medium=" << in.medium << "\n";
    // The density line is left out when the medium's default density is wanted.
    if (!in.defaultDensity) out << "density=" << fixed(in.density, 4) << "\n";
    write_alpha_source(out, in);
    // Zero decimals round a fractional count; e.g. 1000000 is written as "1000000".
    out << "NbEvents=" << fixed(in.events, 0) << "\n";
    out << "NbGrains=" << in.grains.size() << "\n";
    int k = 1;
    for (const GrainRecord& g : in.grains) write_grain(out, k++, g, in);
}

bool read_sim_output_line(const QString& line, SimResults& results)
{
    // Empty parts are dropped, so "=5" or "key=" give one part and are rejected, as is "a=b=c".
    const QStringList parts = line.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (parts.size() != 2) return false;
    // The key is taken as it stands: "FT_He_tot =" is not the key "FT_He_tot".
    const QString& key = parts[0];
    // Each accepted key is paired with the SimResults member it fills through a pointer to member,
    // so adding a result means adding one row.
    const struct {
        const char* key;
        std::optional<double> SimResults::*field;
    } keys[] = {
        {"mass_tot", &SimResults::mass},       {"FT_He_tot", &SimResults::ft},
        {"R_sph_tot", &SimResults::rsph},      {"density", &SimResults::density},
        {"<He_Range>", &SimResults::heRange},
    };
    for (const auto& k : keys) {
        // Keys match without regard to case; e.g. "MASS_TOT" fills mass.
        if (key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            // A value that does not parse in the C locale is stored as 0, yet the key still counts
            // as found.
            const double v = QLocale::c().toDouble(parts[1].trimmed(), &ok);
            results.*k.field = ok ? v : 0.0;
            return true;
        }
    }
    return false;
}

SimResults read_sim_output(QTextStream& in)
{
    SimResults results;
    QString line;
    while (in.readLineInto(&line)) read_sim_output_line(line, results);
    return results;
}

std::optional<int> progress_percent(const QByteArray& chunk, double events)
{
    // The simulator's output is taken as text up to the first zero byte.
    const int nul = chunk.indexOf('\0');
    // Latin-1 maps each byte to one character, so no byte is lost to decoding.
    const QString text = QString::fromLatin1(nul < 0 ? chunk : chunk.left(nul));

    const QLatin1String marker("computed events=");
    // The last fragment is used, so a chunk holding several updates reports the newest.
    const int at = text.lastIndexOf(marker);
    if (at < 0) return std::nullopt;
    QString count = text.mid(at + marker.size());
    // The count ends at the last "rndm=" after the marker; without it the count is empty and
    // parses as 0.
    const int end = count.lastIndexOf(QLatin1String("rndm="));
    count = end < 0 ? QString() : count.left(end);
    bool ok = false;
    qlonglong done = count.trimmed().toLongLong(&ok, 10);
    if (!ok) done = 0;

    // Zero, negative, NaN or infinite totals give no percentage instead of being divided by.
    if (!(events > 0) || !std::isfinite(events)) return std::nullopt;
    // Adding 0.5 before truncation rounds to nearest: 334567 of 1000000 events gives 33.4567 +
    // 0.5, shown as 33.
    const double percent = 100.0 / events * static_cast<double>(done) + 0.5;
    // A progress bar of 0..100 ignores anything else; so does this.
    if (!(percent >= 0.0 && percent < 101.0)) return std::nullopt;
    return static_cast<int>(percent);
}

// Assigning a fresh object also drops any partial line held in pending_.
void SimulatorMessages::clear() { *this = SimulatorMessages(); }

void SimulatorMessages::add(const QByteArray& chunk)
{
    // Both \n and \r end a line, so a \r\n pair also yields an empty line, which take discards.
    for (char c : chunk) {
        if (c == '\n' || c == '\r') {
            take(pending_);
            pending_.clear();
        } else if (pending_.size() < kLongest) {
            pending_ += c == '\0' ? ' ' : c;
        }
    }
}

void SimulatorMessages::finish()
{
    // Without this call, text after the last line break would never become a message.
    take(pending_);
    pending_.clear();
}

void SimulatorMessages::take(const QByteArray& line)
{
    const QString text = QString::fromLocal8Bit(line).trimmed();
    if (text.isEmpty() || text.contains(QLatin1String("computed events="))) return;
    // Only the first kKept messages are stored, while last_ and count_ follow every message, so
    // memory stays bounded.
    if (first_.size() < kKept) first_ << text;
    last_ = text;
    ++count_;
}

QStringList read_medium_names(QTextStream& in)
{
    QStringList names;
    QString line;
    // Everything before the first block is a free header.
    while (in.readLineInto(&line))
        if (line.startsWith(QLatin1Char('#'))) break;

    // name holds the name line of the block just read; it is tested at the top of the next outer
    // pass.
    QString name;
    bool formula = false;
    bool density = false;
    while (!in.atEnd()) {
        // A block is offered once it has been read whole: a name and both a
        // formula and a density line.
        const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty() && formula && density) names << words.first();

        // The line after a '#' line is the block's name line, with runs of whitespace collapsed;
        // its first word is the one offered.
        name = in.readLine().simplified();
        formula = density = false;
        while (in.readLineInto(&line)) {
            if (line.startsWith(QLatin1Char('#'))) break;
            const QString t = line.trimmed();
            // formula is tested first, so a line containing both words sets only formula.
            if (t.contains(QLatin1String("formula"), Qt::CaseInsensitive))
                formula = true;
            else if (t.contains(QLatin1String("density"), Qt::CaseInsensitive))
                density = true;
        }
    }
    return names;
}

QStringList medium_names_from_file(const QString& path)
{
    QStringList names;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        names = read_medium_names(in);
    }
    // The fallback also applies when the file opens but yields no names.
    if (names.isEmpty()) names << QStringLiteral("apatite") << QStringLiteral("zircon");
    return names;
}

bool remove_temporary_files(const QStringList& arguments)
{
    // Starting at 1 skips the program name; "-d" at any later position keeps the files.
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("-d")) return false;
    return true;
}
