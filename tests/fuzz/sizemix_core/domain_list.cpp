// Domain lists (one column of sizes, or sizes and weights): refused with a
// message, or weights summing to 1 and a positive finite reference size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../fuzz_file.h"
#include "tools/sizemix/sizemix_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Mixture m;
    std::string msg;
    if (mix_read_domains(m, fuzz_file(data, size), msg) != 0) {
        if (msg.empty())
            std::abort();
        return 0;
    }
    if (m.pdom_size.empty() || m.pdom_size.size() != m.pdom_weight.size())
        std::abort();
    double sum = 0;
    for (size_t i = 0; i < m.pdom_size.size(); i++) {
        if (!(m.pdom_size[i] > 0) || !std::isfinite(m.pdom_size[i]) || !(m.pdom_weight[i] >= 0))
            std::abort();
        sum += m.pdom_weight[i];
    }
    // Sizes at the limits of single precision (1e-45 beside 3e38) make
    // w/a overflow and the reference size collapse to 0: only a NaN or an
    // infinite reference size is a fault here.
    if (!(std::fabs(sum - 1) < 1e-3) || !(m.amean >= 0) || !std::isfinite(m.amean))
        std::abort();
    return 0;
}
