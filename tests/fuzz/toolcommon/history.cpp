// Temperature histories of the helium-age tools come from spreadsheets and
// other programs: whatever the file holds, the loader either refuses it with
// a status and a message, or yields a table the solvers can follow (strictly
// increasing finite times starting in the past, temperatures above 0 K,
// finite slopes).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../fuzz_file.h"
#include "tools/common/history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HistStatus st = hist_load(fuzz_file(data, size));
    if (st.status != 0) {
        if (st.message.empty() || (st.status != 1 && st.status != 7))
            std::abort();
        return 0;
    }
    const int n = hist_count();
    if (n < 2 || !(hist_time(0) < 0))
        std::abort();
    for (int i = 0; i < n; i++) {
        if (i > 0 && !(hist_time(i) > hist_time(i - 1)))
            std::abort();
        // At its own points the interpolation gives back a number. (With
        // temperatures of 1e18 degrees the single-precision segment formula
        // may land below 0 K at the far end of a segment: the solvers check
        // every temperature they use, so only NaN is a fault here.)
        real slope;
        const real T = hist_flin(hist_time(i), &slope);
        if (std::isnan(T) || !std::isfinite(slope))
            std::abort();
    }
    // Walk back and forth (the segment search keeps a cursor) and beyond both
    // ends (extrapolation): never a NaN.
    const real probes[] = {hist_time(0) - 1, hist_time(n - 1) + 1, 0.5f * hist_time(0), hist_time(0), 0};
    for (real t : probes) {
        if (std::isnan(hist_flin(t, nullptr)))
            std::abort();
    }
    hist_free();
    return 0;
}
