/*
 * Turns the text of a run's input file into a RunInput. parse_input reads the "key=value" lines
 * once. It keeps the last value and line number of each plain key, and gathers the four indexed
 * grain keys into one GrainLines per grain number. It then checks the plain keys in a fixed order
 * and builds grains 1 to NbGrains through parse_shape, parse_ends, parse_size and parse_zones. It
 * stops at the first error, with a "line N: " prefix when a line is known. read_input caps the
 * file size before parsing and puts the path in front of any parse error.
 */
#include "input.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "io/numbers.h"

namespace {

// 16 << 20 is 16,777,216 bytes; read_input asks for one byte more than this, so that a larger file
// can be told apart.
constexpr std::streamsize kMaxInputBytes = 16 << 20;

std::string trim(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    // A blank or all-whitespace string returns "" here, so find_last_not_of is only reached when
    // some non-blank character exists.
    if (b == std::string::npos)
        return "";
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits on runs of whitespace; an empty or blank string gives an empty vector.
std::vector<std::string> words(const std::string &s)
{
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string t; in >> t;)
        w.push_back(t);
    return w;
}

bool integer(const std::string &text, long long *out)
{
    const std::string t = trim(text);
    // The character filter rules out decimal points, exponents, hex digits and inner spaces.
    // Strings such as "+-5" or "5-" pass it, but strtoll then leaves *end off the terminator, so
    // they fail below.
    if (t.empty() || t.find_first_not_of("+-0123456789") != std::string::npos)
        return false;
    char *end = nullptr;
    // Cleared because strtoll sets errno only on overflow, and a stale ERANGE from earlier would
    // otherwise reject a good value.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE)
        return false;
    *out = v;
    return true;
}

bool number(const std::string &text, double *out)
{
    // Values keep all the text after '=', spaces included, so they are trimmed before conversion.
    return parse_double(trim(text).c_str(), out);
}

// The lines of one grain, by key.
struct GrainLines {
    // Raw value text of each grain key, untrimmed; each parse_* function trims or splits it
    // itself.
    std::string shape, ends, size, zones;
    // A line number of 0 means the key never appeared; parse_input relies on this to report a
    // missing BaseShape or Size line.
    int shape_line = 0, ends_line = 0, size_line = 0, zones_line = 0;
    // The optional keys need their own flags, because a present but empty line (for example
    // "NbPyramid[1]=") must still be parsed and rejected.
    bool has_ends = false, has_zones = false;
};

std::string at(int line) { return "line " + std::to_string(line) + ": "; }

// A value as written, for a message: "<value>" (the start of a long one).
std::string quoted(const std::string &value)
{
    // A trimmed value longer than 60 characters is cut to its first 60 followed by "...".
    constexpr size_t longest = 60;
    const std::string t = trim(value);
    return "\"" + (t.size() > longest ? t.substr(0, longest) + "..." : t) + "\"";
}

bool parse_shape(const GrainLines &g, GrainSpec *s, std::string *err)
{
    // The shape name is matched word by word against the leading words of the line, so "Hexagonal
    // prism" with extra spaces still matches. The words after the name are the angles. The match
    // is case-sensitive.
    const std::vector<std::string> w = words(g.shape);
    std::string name;
    size_t used = 0;
    for (const char *n : {"Sphere", "Ellipsoid", "Cylinder", "Tetragonal prism", "Hexagonal prism",
                          "Monoclinic", "Triclinic"}) {
        const std::vector<std::string> nw = words(n);
        if (w.size() >= nw.size() && std::equal(nw.begin(), nw.end(), w.begin())) {
            name = n;
            used = nw.size();
            break;
        }
    }
    // shapes.at cannot throw: name is only ever set from the same list of names.
    static const std::map<std::string, GrainShape> shapes = {
        {"Sphere", GrainShape::Sphere},
        {"Ellipsoid", GrainShape::Ellipsoid},
        {"Cylinder", GrainShape::Cylinder},
        {"Tetragonal prism", GrainShape::TetragonalPrism},
        {"Hexagonal prism", GrainShape::HexagonalPrism},
        {"Monoclinic", GrainShape::Monoclinic},
        {"Triclinic", GrainShape::Triclinic},
    };
    if (name.empty()) {
        *err = at(g.shape_line) + "unknown shape \"" + trim(g.shape) +
               "\" (Sphere, Ellipsoid, Cylinder, Tetragonal prism, Hexagonal prism, Monoclinic, Triclinic)";
        return false;
    }
    s->shape = shapes.at(name);
    // Monoclinic takes one angle, Triclinic three, every other shape none. For example, "Triclinic
    // 80 85 95" has 4 words: 1 used by the name plus 3 angles, so it passes.
    const size_t angles = s->shape == GrainShape::Monoclinic ? 1 : s->shape == GrainShape::Triclinic ? 3 : 0;
    if (w.size() != used + angles) {
        *err = at(g.shape_line) + name + (angles == 0 ? " takes no angle"
                                          : angles == 1 ? " needs one angle, gamma in degrees"
                                                        : " needs three angles, alpha beta gamma in degrees");
        return false;
    }
    // Starts at 90 each, but only the entries actually parsed are stored below; shapes without
    // angles store none.
    double a[3] = {90, 90, 90};
    for (size_t i = 0; i < angles; ++i)
        if (!number(w[used + i], &a[i])) {
            *err = at(g.shape_line) + "the angle " + quoted(w[used + i]) + " is not a finite number";
            return false;
        }
    // A Monoclinic grain's single angle goes to gamma, and its alpha and beta are left as they are
    // in the spec.
    if (s->shape == GrainShape::Monoclinic)
        s->gamma = a[0];
    else if (s->shape == GrainShape::Triclinic) {
        s->alpha = a[0];
        s->beta = a[1];
        s->gamma = a[2];
    }
    return true;
}

bool parse_ends(const GrainLines &g, GrainSpec *s, std::string *err)
{
    // With no NbPyramid line, s->ends keeps whatever value the GrainSpec already has.
    if (!g.has_ends)
        return true;
    static const std::map<std::string, GrainEnds> ends = {
        {"0py", GrainEnds::None},       {"1py", GrainEnds::OnePyramid},
        {"2py", GrainEnds::TwoPyramids}, {"2bf", GrainEnds::TwoBroken},
        {"1bf", GrainEnds::OneBroken},   {"1py+1bf", GrainEnds::PyramidAndBroken},
    };
    // The trimmed value must equal a key exactly, case included; "1PY" is rejected.
    const auto it = ends.find(trim(g.ends));
    if (it == ends.end()) {
        *err = at(g.ends_line) + "unknown terminations \"" + trim(g.ends) +
               "\" (1py, 2py, 2bf, 1bf, 1py+1bf)";
        return false;
    }
    s->ends = it->second;
    return true;
}

bool parse_size(const GrainLines &g, GrainSpec *s, std::string *err)
{
    const std::vector<std::string> w = words(g.size);
    double v[3];
    // Exactly three words are needed; the loop stops at the first one that is not a number. Zero
    // sizes pass here, and only negative ones are rejected below.
    bool ok = w.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i)
        ok = number(w[i], &v[i]);
    if (!ok) {
        *err = at(g.size_line) + "a size line needs three finite numbers W L H (micrometres), not " +
               quoted(g.size);
        return false;
    }
    if (v[0] < 0 || v[1] < 0 || v[2] < 0) {
        *err = at(g.size_line) + "sizes must not be negative, not " + quoted(g.size);
        return false;
    }
    s->W = v[0];
    s->L = v[1];
    s->H = v[2];
    return true;
}

bool parse_zones(const GrainLines &g, std::vector<Zone> *zones, std::string *err)
{
    // Cleared first, so a grain without a ZonationSurface line gets an empty list, meaning
    // uniform.
    zones->clear();
    if (!g.has_zones)
        return true;
    const std::vector<std::string> w = words(g.zones);
    // "10 0.5 20" has 3 words and fails; "10 0.5 20 1" gives two zones, {size 10, ratio 0.5} and
    // {size 20, ratio 1}.
    if (w.size() % 2 != 0) {
        *err = at(g.zones_line) + "zonation values come in pairs: size ratio";
        return false;
    }
    // Zones are kept in the order written and their sizes are not compared here; main warns
    // afterwards about zones that turn out empty.
    for (size_t i = 0; i < w.size(); i += 2) {
        Zone z;
        // k == i picks the size of the pair, and k == i + 1 the ratio.
        for (size_t k : {i, i + 1})
            if (!number(w[k], k == i ? &z.size : &z.ratio)) {
                *err = at(g.zones_line) + "the zonation value " + quoted(w[k]) + " is not a finite number";
                return false;
            }
        // When both values of a pair are negative, the message quotes the size.
        if (z.size < 0 || z.ratio < 0) {
            *err = at(g.zones_line) + "zone sizes and ratios must not be negative, not " +
                   quoted(z.size < 0 ? w[i] : w[i + 1]);
            return false;
        }
        zones->push_back(z);
    }
    return true;
}

// "Key[k]" → ("Key", k); k = 0 when the key has no index.
bool split_index(const std::string &key, std::string *base, long long *k)
{
    // Only a key that contains '[' and ends in ']' is indexed, so "Size[3" stays a plain key. The
    // back() call is reached only when '[' was found, so it never sees an empty key.
    const size_t open = key.find('[');
    if (open == std::string::npos || key.back() != ']') {
        *base = key;
        *k = 0;
        return true;
    }
    *base = key.substr(0, open);
    // The text between the brackets must be a whole number of at least 1, so "Size[0]" and
    // "Size[x]" fail. integer trims it, so "Size[ 2 ]" is accepted. base is set even when this
    // fails.
    return integer(key.substr(open + 1, key.size() - open - 2), k) && *k >= 1;
}

}  // namespace

bool parse_input(const std::string &text, RunInput *out, std::string *err)
{
    *out = RunInput();
    // Maps each plain key to its raw value and line; a repeated key overwrites the earlier entry.
    std::map<std::string, std::pair<std::string, int>> scalars;
    // Ordered by grain number, so the beyond-NbGrains check reports the smallest offending grain.
    std::map<long long, GrainLines> grains;
    std::istringstream in(text);
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        ++lineno;
        // Removes the CR of CRLF line endings; read_input opens the file in binary mode, so that
        // CR reaches this point.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The split is at the first '=', so a value may itself contain '='. Lines without '=' are
        // ignored.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = trim(line.substr(0, eq)), value = line.substr(eq + 1);
        std::string base;
        long long k = 0;
        if (!split_index(key, &base, &k)) {
            *err = at(lineno) + "bad grain number in \"" + key + "\"";
            return false;
        }
        // Every plain key is stored, and keys nobody asks for are simply never looked up.
        if (k == 0) {
            scalars[key] = {value, lineno};
            continue;
        }
        if (base != "BaseShape" && base != "NbPyramid" && base != "Size" && base != "ZonationSurface")
            continue;
        // Checked before grains[k] is touched, so an oversized index never creates a map entry.
        if (k > kMaxGrains) {
            *err = at(lineno) + "grain number " + std::to_string(k) + " is too large";
            return false;
        }
        // Creates the entry on first use; a repeated grain key overwrites its text and line
        // number.
        GrainLines &g = grains[k];
        if (base == "BaseShape") {
            g.shape = value;
            g.shape_line = lineno;
        } else if (base == "NbPyramid") {
            g.ends = value;
            g.ends_line = lineno;
            g.has_ends = true;
        } else if (base == "Size") {
            g.size = value;
            g.size_line = lineno;
        } else {
            g.zones = value;
            g.zones_line = lineno;
            g.has_zones = true;
        }
    }

    // Copies the entry for key into *v, or fails with a message that carries no line number.
    auto need = [&](const char *key, std::pair<std::string, int> *v) {
        const auto it = scalars.find(key);
        if (it == scalars.end()) {
            *err = std::string("missing ") + key + "= line";
            return false;
        }
        *v = it->second;
        return true;
    };
    std::pair<std::string, int> v;

    if (scalars.count("Nimp")) {
        // count() was checked just above, so operator[] does not insert a key here. Without a Nimp
        // line the RunInput default stays.
        v = scalars["Nimp"];
        if (!integer(v.first, &out->nimp) || out->nimp < 1) {
            *err = at(v.second) + "Nimp must be a whole number of at least 1, not " + quoted(v.first);
            return false;
        }
    }
    if (!need("medium", &v))
        return false;
    out->alpha.medium = trim(v.first);
    if (out->alpha.medium.empty()) {
        *err = at(v.second) + "the medium has no name";
        return false;
    }
    if (scalars.count("density")) {
        v = scalars["density"];
        // !(x > 0) also rejects NaN. Without a density line the RunInput default stays, and
        // resolve_alphas then takes the density from the media file.
        if (!number(v.first, &out->alpha.user_density) || !(out->alpha.user_density > 0)) {
            *err = at(v.second) + "the density must be a positive number (g/cm3), not " + quoted(v.first);
            return false;
        }
    }

    if (!need("AlphaChain", &v))
        return false;
    // The second member names the key of the value line that the mode also needs. For example,
    // AlphaChain=Energy needs an energy= line and ThU needs a ThU= line, while the single chains
    // need none.
    static const std::map<std::string, std::pair<AlphaMode, const char *>> modes = {
        {"Energy", {AlphaMode::Energy, "energy"}}, {"Range", {AlphaMode::Range, "range"}},
        {"235U", {AlphaMode::U235, nullptr}},      {"238U", {AlphaMode::U238, nullptr}},
        {"232Th", {AlphaMode::Th232, nullptr}},    {"ThU", {AlphaMode::ThU, "ThU"}},
    };
    const auto mode = modes.find(trim(v.first));
    if (mode == modes.end()) {
        *err = at(v.second) + "unknown AlphaChain \"" + trim(v.first) +
               "\" (Energy, Range, 235U, 238U, 232Th, ThU)";
        return false;
    }
    out->alpha.mode = mode->second.first;
    if (const char *value_key = mode->second.second) {
        if (!need(value_key, &v))
            return false;
        if (!number(v.first, &out->alpha.value)) {
            *err = at(v.second) + std::string("the ") + value_key + " value " + quoted(v.first) +
                   " is not a finite number";
            return false;
        }
    }

    if (!need("NbEvents", &v))
        return false;
    if (!integer(v.first, &out->events) || out->events < 1 || out->events > kMaxEvents) {
        *err = at(v.second) + "NbEvents must be a whole number from 1 to " + std::to_string(kMaxEvents) +
               ", not " + quoted(v.first);
        return false;
    }
    long long ngrains = 0;
    if (!need("NbGrains", &v))
        return false;
    if (!integer(v.first, &ngrains) || ngrains < 1 || ngrains > kMaxGrains) {
        *err = at(v.second) + "NbGrains must be a whole number from 1 to " + std::to_string(kMaxGrains) +
               ", not " + quoted(v.first);
        return false;
    }
    for (const auto &[k, g] : grains)
        if (k > ngrains) {
            const int l = std::max({g.shape_line, g.ends_line, g.size_line, g.zones_line});
            *err = at(l) + "grain " + std::to_string(k) + " is beyond NbGrains=" + std::to_string(ngrains);
            return false;
        }

    // Every grain from 1 to NbGrains must have BaseShape and Size lines; NbPyramid and
    // ZonationSurface are optional.
    for (long long k = 1; k <= ngrains; ++k) {
        const std::string idx = "[" + std::to_string(k) + "]";
        const auto it = grains.find(k);
        // An entry may exist with only other keys, such as just a Size line, so a present entry is
        // not enough.
        if (it == grains.end() || it->second.shape_line == 0) {
            *err = "missing BaseShape" + idx + "= line";
            return false;
        }
        const GrainLines &g = it->second;
        if (g.size_line == 0) {
            *err = "missing Size" + idx + "= line";
            return false;
        }
        GrainInput gi;
        // The grain is parsed in the order shape, ends, size, zones; the first failure's message
        // is left in *err.
        if (!parse_shape(g, &gi.spec, err) || !parse_ends(g, &gi.spec, err) ||
            !parse_size(g, &gi.spec, err) || !parse_zones(g, &gi.zones, err))
            return false;
        // Appended in grain order, so out->grains[k - 1] holds grain k.
        out->grains.push_back(gi);
    }
    return true;
}

bool read_input(const std::string &path, RunInput *out, std::string *err)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *err = "cannot read the input file " + path;
        return false;
    }
    // One byte beyond the limit is allocated, so a gcount above kMaxInputBytes proves the file is
    // larger.
    std::string text(static_cast<size_t>(kMaxInputBytes) + 1, '\0');
    in.read(text.data(), kMaxInputBytes + 1);
    // A short read sets only eofbit and failbit, so only badbit counts as a read error.
    if (in.bad()) {
        *err = "cannot read the input file " + path;
        return false;
    }
    if (in.gcount() > kMaxInputBytes) {
        *err = "the input file " + path + " is too large to be an input file";
        return false;
    }
    // Cuts the buffer to the bytes actually read, dropping the unused '\0' fill.
    text.resize(static_cast<size_t>(in.gcount()));
    if (!parse_input(text, out, err)) {
        *err = path + ": " + *err;
        return false;
    }
    return true;
}
