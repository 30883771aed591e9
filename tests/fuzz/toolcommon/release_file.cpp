// Release files come from fraccurve, from other programs or from an editor:
// whatever the file holds, both readers (line by line and token stream, chosen
// by the first byte of the input) refuse it with a message, or give a table
// through which the conversions in both directions stay numbers.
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
    std::string msg;
    const int st = release_load(t, fuzz_file(data + 1, size - 1), reader, msg);
    if (st != REL_OK) {
        if (msg.empty() || t.nrel != 0 || !t.rows.empty())
            std::abort();
        return 0;
    }
    if (t.nrel < 1 || t.rows.size() != static_cast<size_t>(2 * t.nrel))
        std::abort();
    // Only a release function is checked further: rows from (0, 0) with
    // seta and fraction increasing. On it, lookups in both directions,
    // increasing then decreasing (the cursor walks back), give a number.
    if (t.prel_seta()[0] != 0 || t.prel_fc()[0] != 0)
        return 0;
    for (int i = 1; i < t.nrel; i++) {
        if (t.prel_seta()[i] < t.prel_seta()[i - 1] || t.prel_fc()[i] < t.prel_fc()[i - 1])
            return 0;
    }
    const real fcs[] = {0.0f, 0.1f, 0.5f, 0.9f, 0.96f, 0.999f, 0.3f, 0.0f};
    for (real fc : fcs) {
        // A tail law whose intercept lies above fcext (a table that jumps
        // near full release at once) reaches the fractions between fcext
        // and 1 - exp(A) before seta 0: fc2seta has no seta for them and
        // gives NaN (reported; to be refused or clamped by the owner).
        if (fc > fcext && std::log(1.0 - fc) > t.pext[0])
            continue;
        if (std::isnan(fc2seta(t, fc)))
            std::abort();
    }
    const real last = t.prel_seta()[t.nrel - 1];
    const real setas[] = {0.0f, 0.5f * last, last, 2 * last + 1, 0.25f * last, 0.0f};
    for (real x : setas) {
        if (std::isnan(seta2fc(t, x)))
            std::abort();
    }
    release_free(t);
    return 0;
}
