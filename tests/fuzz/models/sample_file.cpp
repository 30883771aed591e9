// Sample files come from spreadsheets and hands: whatever the file holds, the
// reader either refuses it with a one-line message and leaves the sample as
// it was, or yields data whose every value lies within its checked range.
// The input is read as "sample.csv" in a folder that also holds two length
// files, so that rows naming len.txt or angles.txt reach the length reader.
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

#include "../fuzz_file.h"
#include "models/sample.h"

namespace {

void write(const std::string &path, const char *text)
{
    std::FILE *fp = std::fopen(path.c_str(), "w");
    if (fp == nullptr || std::fputs(text, fp) < 0 || std::fclose(fp) != 0)
        std::abort();
}

// The scratch folder: sample.csv is a link to the in-memory input file.
class Folder {
public:
    explicit Folder(const char *input)
    {
        char tmpl[] = "/tmp/fuzz-sample-XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            std::abort();
        dir_ = tmpl;
        if (symlink(input, sample().c_str()) != 0)
            std::abort();
        write(dir_ + "/len.txt", "14.2\n13.1\n");
        write(dir_ + "/angles.txt", "length_um,c_axis_angle_deg\n14.2,30\n12,85.5\n");
    }
    ~Folder()
    {
        for (const char *name : {"/sample.csv", "/len.txt", "/angles.txt"})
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

bool in(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }
bool positive(double v, double hi) { return in(v, 0, hi) && v > 0; }
constexpr double kMax = std::numeric_limits<double>::max();

bool he_ok(const models::Datum &d)
{
    using models::HeLaw;
    const HeLaw damage = d.system == models::System::AHe ? HeLaw::Rdaam : HeLaw::Zrdaam;
    if (d.he_law != damage && d.he_law != HeLaw::Arrhenius)
        return false;
    if (d.he_law == HeLaw::Arrhenius && !(positive(d.D0_cm2_s, kMax) && positive(d.Ea_kJ_mol, kMax)))
        return false;
    return positive(d.radius_um, 1e4) && in(d.U_ppm, 0, 1e6) && in(d.Th_ppm, 0, 1e6) &&
           in(d.Sm_ppm, 0, 1e6) && d.U_ppm + d.Th_ppm + d.Sm_ppm > 0 && d.lengths.tracks.empty();
}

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

bool aft_ok(const models::Datum &d)
{
    return (d.has_rmr0 || d.has_dpar) && (!d.has_rmr0 || (d.rmr0 >= 0 && d.rmr0 < 1)) &&
           (!d.has_dpar || positive(d.dpar_um, kMax)) && (!d.has_l0 || positive(d.l0_um, 25)) &&
           (d.lengths_file.empty() ? d.lengths.tracks.empty() : tracks_ok(d.lengths));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Folder folder(fuzz_file(nullptr, 0));
    fuzz_file(data, size);
    models::Sample s;
    s.path = "untouched";
    std::string message;
    if (!models::read_sample(folder.sample(), &s, &message)) {
        if (!one_line(message) || s.path != "untouched" || !s.data.empty())
            std::abort();
        return 0;
    }
    if (!message.empty() || s.header.empty() || s.data.empty())
        std::abort();
    std::set<std::string> grains;
    for (const models::Datum &d : s.data) {
        if (d.grain.empty() || !grains.insert(d.grain).second || d.cells.size() != s.header.size() || d.line < 1)
            std::abort();
        if (!(d.system == models::System::AFT ? aft_ok(d) : he_ok(d)))
            std::abort();
        if (d.has_age && !(in(d.age_Ma, 0, kMax) && positive(d.age_sd_Ma, kMax)))
            std::abort();
    }
    return 0;
}
