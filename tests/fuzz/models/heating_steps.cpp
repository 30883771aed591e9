// Step-heating files come from laboratory spreadsheets: whatever the file
// holds, the reader either refuses it with a one-line message, leaving the
// steps and the warnings as they were, or yields at least two steps whose
// values lie in range, the fusion step (if any) last, with some 3He and some
// 4He released.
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

bool at_least_0(double v) { return std::isfinite(v) && v >= 0; }
bool above_0(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<models::HeatingStep> steps(1);
    std::vector<std::string> warnings;
    std::string message;
    if (!models::read_heating_steps(fuzz_file(data, size), &steps, &warnings, &message)) {
        if (!one_line(message) || steps.size() != 1 || !warnings.empty())
            std::abort();
        return 0;
    }
    if (!message.empty() || steps.size() < 2)
        std::abort();
    for (const std::string &w : warnings)
        if (!one_line(w))
            std::abort();
    double he3 = 0, he4 = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const models::HeatingStep &s = steps[k];
        if (s.fusion ? k + 1 != steps.size() : !(std::isfinite(s.T_C) && s.T_C > -273.15 && above_0(s.duration_min)))
            std::abort();
        if (!at_least_0(s.duration_min) || !at_least_0(s.he3) || !at_least_0(s.he4) || !above_0(s.he3_sd) ||
            !above_0(s.he4_sd) || s.line < 1)
            std::abort();
        he3 += s.he3;
        he4 += s.he4;
    }
    if (!(he3 > 0 && he4 > 0))
        std::abort();
    return 0;
}
