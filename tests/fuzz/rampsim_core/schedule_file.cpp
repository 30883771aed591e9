// Heating schedules: the column count read from the first line (2 or 3, or
// refused with a message), then the steps read by groups of that many
// numbers, in natural or decimal logarithms (first byte of the input):
// refused with a message, or columns of the same length, finite, steps of
// positive duration, and a cumulated release that never decreases when the
// steps are simulated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>

#include "../fuzz_file.h"
#include "tools/rampsim/rampsim_core.h"

namespace {

// The release function of a sphere, coarsely tabulated with its tail fitted.
ReleaseTable &sphere()
{
    static ReleaseTable t = [] {
        ReleaseTable r;
        real s[41], f[41];
        for (int i = 0; i <= 40; ++i) {
            s[i] = 0.1f * static_cast<real>(i);
            double sum = 0;
            for (int k = 1; k < 2000; ++k)
                sum += std::exp(-static_cast<double>(k) * k * s[i] * s[i]) / (k * k);
            f[i] = i == 0 ? 0 : static_cast<real>(1 - 6 / (std::numbers::pi * std::numbers::pi) * sum);
        }
        std::string msg;
        if (release_set_rows(r, s, f, 41, msg) != REL_OK)
            std::abort();
        return r;
    }();
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int modlog = data[0] & 1;
    const char *path = fuzz_file(data + 1, size - 1);
    int nvin = -1;
    std::string msg;
    if (schedule_columns(path, nvin, msg) != 0) {
        if (msg.empty() || nvin != 0)
            std::abort();
        return 0;
    }
    if (nvin != 2 && nvin != 3)
        std::abort();
    Schedule s;
    if (schedule_load(s, path, nvin, modlog, msg) != 0) {
        if (msg.empty() || !s.time.empty())
            std::abort();
        return 0;
    }
    const size_t n = s.time.size();
    if (n == 0 || s.temp.size() != n || s.logd.size() != n)
        std::abort();
    ReleaseTable &t = sphere();
    real x = 0, prev = 0;
    for (size_t i = 0; i < n; ++i) {
        // Every step lasts some time, every value is a finite real.
        if (!(s.time[i] > 0) || !std::isfinite(s.time[i]) || !std::isfinite(s.temp[i]) ||
            !std::isfinite(s.logd[i]))
            std::abort();
        const real f = sim_step(t, x, s.logd[i], s.time[i]);
        if (!(f >= prev) || f > 1)
            std::abort();
        prev = f;
    }
    return 0;
}
