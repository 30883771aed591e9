// Fission-track counts files are typed by hand or exported from counting
// software: whatever the file holds, the reader either refuses it with a
// one-line message, leaving the counts and the warnings as they were, or
// yields grains of one layout whose counts are whole numbers in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../fuzz_file.h"
#include "models/sample.h"

namespace {

bool one_line(const std::string &m)
{
    return !m.empty() && m.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

bool whole(double v) { return std::isfinite(v) && v >= 0 && v <= 1e9 && v == std::floor(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Method = models::FtCounts::Method;
    models::FtCounts c;
    c.zeta = -1;
    std::vector<std::string> warnings{"before"};
    std::string message;
    if (!models::read_ft_counts(fuzz_file(data, size), &c, &warnings, &message)) {
        if (!one_line(message) || c.zeta != -1 || c.method != Method::None || warnings.size() != 1)
            std::abort();
        return 0;
    }
    if (!message.empty() || c.method == Method::None || c.grains.empty() || warnings.empty() || warnings[0] != "before")
        std::abort();
    for (std::size_t k = 1; k < warnings.size(); ++k)
        if (!one_line(warnings[k]))
            std::abort();
    const bool edm = c.method == Method::ExternalDetector;
    double sum_Ni = 0;
    for (const models::FtGrainCount &g : c.grains) {
        if (!whole(g.Ns))
            std::abort();
        if (edm && (!whole(g.Ni) || g.Ns + g.Ni == 0))
            std::abort();
        if (!edm && !(g.area_cm2 > 0 && g.area_cm2 <= 0.01 && g.U_ppm > 0 && g.U_ppm <= 1e6))
            std::abort();
        sum_Ni += g.Ni;
    }
    if (edm && !(sum_Ni > 0))
        std::abort();
    return 0;
}
