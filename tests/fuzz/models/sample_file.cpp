// Sample files come from spreadsheets and hands: whatever the file holds, the
// reader either refuses it with a one-line message and leaves the sample as
// it was, or yields data whose every value lies within its checked range.
// The input is read as "sample.csv" in a folder that also holds the files
// rows may name (track lengths with and without angles, external-detector and
// LA-ICP-MS counts, step-heating steps), so that rows reach their readers.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "../fuzz_file.h"
#include "models/sample.h"

namespace {

// Creates or truncates the file at path and writes text into it; a failure to open, write or close
// aborts, so a run never goes on beside a missing or partial neighbour file.
void write(const std::string &path, const char *text)
{
    std::FILE *fp = std::fopen(path.c_str(), "w");
    if (fp == nullptr || std::fputs(text, fp) < 0 || std::fclose(fp) != 0)
        std::abort();
}

// The files rows may name, beside the sample.
const std::pair<const char *, const char *> kFiles[] = {
    {"/len.txt", "14.2\n13.1\n"},
    {"/angles.txt", "length_um,c_axis_angle_deg\n14.2,30\n12,95.5\n"},
    {"/edm.csv", "Ns,Ni\n40,80\n0,0\n22,25\n"},
    {"/la.csv", "30,1e-4,12\n0,0.8e-4,5\n"},
    {"/steps.csv", "T_C,duration_min,He3,He3_sd,He4,He4_sd\n220,30,1.5,0.1,0.2,0.02\n210,30,2.5,0.1,0.9,0.03\n"
                   ",,30,1,40,1\n"},
};

// The scratch folder: sample.csv is a link to the in-memory input file.
class Folder {
public:
    // mkdtemp replaces the six X's with a unique name, then sample.csv is made a symbolic link to
    // the input path and every kFiles entry is written next to it; because it is a link, later
    // writes to the input path are read through sample.csv without rebuilding the folder.
    explicit Folder(const char *input)
    {
        char tmpl[] = "/tmp/fuzz-sample-XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            std::abort();
        dir_ = tmpl;
        if (symlink(input, sample().c_str()) != 0)
            std::abort();
        for (const auto &[name, text] : kFiles)
            write(dir_ + name, text);
    }
    // Removes the link and each written file before the folder, since rmdir only removes an empty
    // directory.
    ~Folder()
    {
        unlink(sample().c_str());
        for (const auto &[name, text] : kFiles)
            unlink((dir_ + name).c_str());
        rmdir(dir_.c_str());
    }
    std::string sample() const { return dir_ + "/sample.csv"; }

private:
    std::string dir_;
};

bool one_line(const std::string &m)
{
    return !m.empty() && m.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

// NaN fails every comparison and isfinite rejects infinities, so only finite values in [lo, hi]
// pass; in(500, 5, 500) is true.
bool in(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }
// Excludes zero: positive(0, 25) is false, positive(25, 25) is true.
bool positive(double v, double hi) { return in(v, 0, hi) && v > 0; }
constexpr double kMax = std::numeric_limits<double>::max();

bool finite_at_least_0(double v) { return in(v, 0, kMax); }

// The helium law must be the system's damage law (Rdaam for AHe, Zrdaam for ZHe) or Arrhenius, and
// Arrhenius also needs positive D0 and Ea.
bool he_ok(const models::Datum &d)
{
    using models::HeLaw;
    const HeLaw damage = d.system == models::System::AHe ? HeLaw::Rdaam : HeLaw::Zrdaam;
    if (d.he_law != damage && d.he_law != HeLaw::Arrhenius)
        return false;
    if (d.he_law == HeLaw::Arrhenius && !(positive(d.D0_cm2_s, kMax) && positive(d.Ea_kJ_mol, kMax)))
        return false;
    // Steps belong only to AHe and then number at least two, with a fusion step allowed only in
    // last place.
    if (!d.steps.empty() && (d.system != models::System::AHe || d.steps.size() < 2))
        return false;
    for (std::size_t k = 0; k < d.steps.size(); ++k) {
        const models::HeatingStep &s = d.steps[k];
        if ((s.fusion && k + 1 != d.steps.size()) || (!s.fusion && !(s.T_C > -273.15 && std::isfinite(s.T_C))) ||
            !finite_at_least_0(s.he3) || !finite_at_least_0(s.he4) || !positive(s.he3_sd, kMax) ||
            !positive(s.he4_sd, kMax))
            return false;
    }
    // Radius within [5, 500] um, each parent within [0, 1e6] ppm with at least one above 0, and no
    // track lengths or counts on a helium datum.
    return in(d.radius_um, 5, 500) && finite_at_least_0(d.radius_sd_um) && finite_at_least_0(d.eU_rsd) &&
           in(d.U_ppm, 0, 1e6) && in(d.Th_ppm, 0, 1e6) && in(d.Sm_ppm, 0, 1e6) && d.U_ppm + d.Th_ppm + d.Sm_ppm > 0 &&
           d.lengths.tracks.empty() && d.counts.grains.empty();
}

// An empty list fails; angles are checked only when the file had them.
bool tracks_ok(const models::TrackLengths &t)
{
    if (t.tracks.empty())
        return false;
    for (const models::TrackLength &x : t.tracks) {
        if (!positive(x.length_um, 25) || (t.has_angles && !in(x.angle_deg, 0, 90)))
            return false;
    }
    return true;
}

// External detector needs a positive rho_d and a whole Nd in [1, 1e12], whole grain counts with Ns
// + Ni above 0 and some Ni overall; otherwise each grain needs an area in (0, 0.01] cm2 and U in
// (0, 1e6] ppm.
bool counts_ok(const models::FtCounts &c)
{
    using Method = models::FtCounts::Method;
    if (c.method == Method::None || c.grains.empty() || !positive(c.zeta, kMax) || !finite_at_least_0(c.zeta_sd))
        return false;
    const bool edm = c.method == Method::ExternalDetector;
    if (edm && !(positive(c.rho_d_cm2, kMax) && in(c.Nd, 1, 1e12) && c.Nd == std::floor(c.Nd)))
        return false;
    double sum_Ni = 0;
    for (const models::FtGrainCount &g : c.grains) {
        if (!in(g.Ns, 0, 1e9) || g.Ns != std::floor(g.Ns))
            return false;
        if (edm && (!in(g.Ni, 0, 1e9) || g.Ni != std::floor(g.Ni) || g.Ns + g.Ni == 0))
            return false;
        if (!edm && !(positive(g.area_cm2, 0.01) && positive(g.U_ppm, 1e6)))
            return false;
        // Summed for every method but read only for the external detector.
        sum_Ni += g.Ni;
    }
    return !edm || sum_Ni > 0;
}

// Needs rmr0 in [0, 1) or Dpar in [0.5, 5] um; lengths and counts are present exactly when their
// file is named, and a counted datum carries no age of its own.
bool aft_ok(const models::Datum &d)
{
    return (d.has_rmr0 || d.has_dpar) && (!d.has_rmr0 || (d.rmr0 >= 0 && d.rmr0 < 1)) &&
           (!d.has_dpar || in(d.dpar_um, 0.5, 5)) && (!d.has_l0 || positive(d.l0_um, 25)) &&
           finite_at_least_0(d.rmr0_sd) && finite_at_least_0(d.dpar_sd_um) &&
           (d.lengths_file.empty() ? d.lengths.tracks.empty() : tracks_ok(d.lengths)) &&
           (d.counts_file.empty() ? d.counts.grains.empty() : counts_ok(d.counts) && !d.has_age) && d.steps.empty();
}

bool zft_ok(const models::Datum &d)
{
    // Zircon lengths come without angles; zircon never has counts or steps.
    return (d.lengths_file.empty() ? d.lengths.tracks.empty() : tracks_ok(d.lengths) && !d.lengths.has_angles) &&
           d.counts.grains.empty() && d.steps.empty();
}

bool vr_ok(const models::Datum &d)
{
    // Needs a positive reflectance and spread, and never an age, lengths, counts or steps.
    return d.has_ro && positive(d.ro_pct, kMax) && positive(d.ro_sd_pct, kMax) && !d.has_age &&
           d.lengths.tracks.empty() && d.counts.grains.empty() && d.steps.empty();
}

bool datum_ok(const models::Datum &d)
{
    switch (d.system) {
    case models::System::AHe:
    case models::System::ZHe:
        return he_ok(d);
    case models::System::AFT:
        return aft_ok(d);
    case models::System::ZFT:
        return zft_ok(d);
    case models::System::VR:
        return vr_ok(d);
    }
    // Reached only for a system value outside the listed cases.
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once, on the first call, around the path fuzz_file returns; each later call refills
    // that same file, which the link reaches.
    static const Folder folder(fuzz_file(nullptr, 0));
    fuzz_file(data, size);
    models::Sample s;
    // A refused read must leave this value as it was.
    s.path = "untouched";
    std::string message;
    if (!models::read_sample(folder.sample(), &s, &message)) {
        if (!one_line(message) || s.path != "untouched" || !s.data.empty())
            std::abort();
        return 0;
    }
    if (!message.empty() || s.header.empty() || s.data.empty() || s.sites.empty())
        std::abort();
    // Offsets finite and at least 0; more than one site needs a Position.
    for (const models::Site &site : s.sites)
        if (!finite_at_least_0(site.offset_m) || !std::isfinite(site.position_m) ||
            (s.sites.size() > 1 && s.position == models::Position::None))
            std::abort();
    for (const std::string &w : s.warnings)
        if (!one_line(w))
            std::abort();
    // Keyed by site and grain: one grain name may recur at two sites but not twice at one.
    std::set<std::pair<std::size_t, std::string>> grains;
    for (const models::Datum &d : s.data) {
        if (d.grain.empty() || d.site >= s.sites.size() || !grains.insert({d.site, d.grain}).second ||
            d.cells.size() != s.header.size() || d.line < 1)
            std::abort();
        if (!datum_ok(d))
            std::abort();
        // Ages lie within [0, 4567] Ma with a positive spread.
        if (d.has_age && !(in(d.age_Ma, 0, 4567) && positive(d.age_sd_Ma, kMax)))
            std::abort();
    }
    return 0;
}
