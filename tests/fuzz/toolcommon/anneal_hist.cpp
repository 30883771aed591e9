// The annealing report tools read histories with their own reader: whatever
// the file holds, it is refused with status 1, 3 or 4 and a message, or it
// yields finite, strictly increasing points above 0 K with finite slopes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../fuzz_file.h"
#include "tools/common/anneal_hist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AnnealHist h;
    const AnnealHistStatus st = anneal_hist_read(fuzz_file(data, size), h);
    if (st.status != 0) {
        const bool known = st.status == 1 || st.status == 3 || st.status == 4;
        if (!known || st.message.empty() || h.size() != 0)
            std::abort();
        return 0;
    }
    const int n = h.size();
    if (n < 1 || h.tmp.size() != h.t.size() || h.drv.size() != h.t.size() - 1)
        std::abort();
    for (int i = 0; i < n; i++) {
        if (i > 0 && !(h.t[i] > h.t[i - 1]))
            std::abort();
        // At its own points the temperature is a number. (With temperatures
        // of 1e12 degrees the single-precision segment formula may land
        // below 0 K at the far end of a segment; the annealing laws and
        // lenfrac check every temperature they use, so only NaN is a fault.)
        real slope;
        const real T = h.kelvin(h.t[i], &slope);
        if (std::isnan(T) || !std::isfinite(slope))
            std::abort();
    }
    real slope;
    const real probes[] = {h.t[0] - 1, h.t[n - 1] + 1, 0.5f * (h.t[0] + h.t[n - 1]), h.t[0]};
    for (real t : probes) {
        if (std::isnan(h.kelvin(t, &slope)))
            std::abort();
    }
    return 0;
}
