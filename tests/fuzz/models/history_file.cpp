// History files are typed and edited by hand: whatever the file holds, the
// reader either refuses it with a message or yields a path from a negative
// time to 0 whose points are finite, in order and within the temperatures
// the models take.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../fuzz_file.h"
#include "models/constants.h"
#include "models/path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const models::HistoryRead r = models::read_history(fuzz_file(data, size));
    if (!r.ok) {
        if (r.message.empty())
            std::abort();
        return 0;
    }
    const std::vector<double> &t = r.path.time(), &T = r.path.temperature();
    if (t.size() < 2 || !(t.front() < 0) || t.back() != 0)
        std::abort();
    for (std::size_t k = 0; k < t.size(); ++k) {
        if (!std::isfinite(t[k]) || !(T[k] > -models::kKelvin) || !(T[k] <= models::kMaxPathCelsius))
            std::abort();
        if (k > 0 && !(t[k] > t[k - 1]))
            std::abort();
    }
    return 0;
}
