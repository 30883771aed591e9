// Arrhenius files (10000/T, Log(D/a^2)) in either order of 10000/T, decimal
// or natural logarithms (first byte of the input): refused with a message, or
// a table whose interpolation and extrapolation are never NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../fuzz_file.h"
#include "tools/rampsim/rampsim_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ArrhTable a;
    std::string msg;
    if (arrh_load(a, fuzz_file(data + 1, size - 1), data[0] & 1, msg) != 0) {
        if (msg.empty())
            std::abort();
        return 0;
    }
    const size_t n = a.parrh_Tinv.size();
    if (n < 1 || a.parrh_LnD.size() != n)
        std::abort();
    const real lo = a.parrh_Tinv.front(), hi = a.parrh_Tinv.back();
    // Every probe finite, as 10000/T of a temperature above 0 K is: the mid
    // point is taken so that lo + hi cannot overflow.
    const real probes[] = {lo, hi, 0.5f * lo + 0.5f * hi, lo - 1, hi + 1, lo};
    for (real x : probes) {
        if (std::isnan(arrh_logd(a, x)))
            std::abort();
    }
    return 0;
}
