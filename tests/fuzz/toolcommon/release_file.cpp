// Release files come from fraccurve, from other programs or from an editor:
// whatever the file holds, both readers (line by line and token stream, chosen
// by the first byte of the input) refuse it with a message, or give a table
// whose rows run forward and through which the conversions in both directions
// stay numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../fuzz_file.h"
#include "tools/common/release.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const RelReader reader = (data[0] & 1) ? REL_TOKENS : REL_LINES;
    ReleaseTable t;
    t.iquad = (data[0] >> 1) & 1;
    std::string msg, warning;
    const int st = release_load(t, fuzz_file(data + 1, size - 1), reader, msg, &warning);
    // Only the token reader ends its data at a word; a warning is one line.
    if ((reader == REL_LINES && !warning.empty()) ||
        (!warning.empty() && warning.find('\n') != warning.size() - 1))
        std::abort();
    if (st != REL_OK) {
        if (msg.empty() || t.nrel != 0 || !t.rows.empty())
            std::abort();
        return 0;
    }
    if (t.nrel < 1 || t.rows.size() != static_cast<size_t>(2 * t.nrel))
        std::abort();
    // A loaded table runs forward in both columns.
    for (int i = 1; i < t.nrel; i++) {
        if (t.prel_seta()[i] < t.prel_seta()[i - 1] || t.prel_fc()[i] < t.prel_fc()[i - 1])
            std::abort();
    }
    // Lookups in both directions, increasing then decreasing (the cursor
    // walks back), inside and outside the physical range: a finite number
    // for every finite argument, except fc2seta from 1 on (+infinity: no
    // finite time releases all the gas).
    const real fcs[] = {0.0f, 0.1f, 0.5f, 0.9f, 0.95f, 0.950001f, 0.96f, 0.99f, 0.999f, 0.9999999f,
                        1.0f, 1.5f, 1e30f, 0.3f, 0.0f, -0.5f, -1e30f};
    for (real fc : fcs) {
        const real x = fc2seta(t, fc);
        if (fc < 1 ? !std::isfinite(x) : x != INFINITY)
            std::abort();
    }
    const real last = t.prel_seta()[t.nrel - 1];
    const real setas[] = {0.0f, 0.5f * last, last, 2 * last + 1, 1e30f, 0.25f * last, 0.0f, -1.0f, -1e30f};
    for (real x : setas) {
        if (std::isfinite(x) && !std::isfinite(seta2fc(t, x)))
            std::abort();
    }
    release_free(t);
    return 0;
}
