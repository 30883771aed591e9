// Step-heating files (cumulated fraction, duration, temperature triples):
// refused with a message, or three columns of the same length holding only
// finite numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../fuzz_file.h"
#include "tools/rampinv/rampinv_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StepData s;
    std::string msg;
    if (steps_load(s, fuzz_file(data, size), msg) != 0) {
        if (msg.empty() || !s.fc.empty())
            std::abort();
        return 0;
    }
    const size_t n = s.fc.size();
    if (n == 0 || s.time.size() != n || s.temp.size() != n || !msg.empty())
        std::abort();
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(s.fc[i]) || !std::isfinite(s.time[i]) || !std::isfinite(s.temp[i]))
            std::abort();
    }
    return 0;
}
