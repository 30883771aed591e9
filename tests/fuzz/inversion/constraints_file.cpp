// Constraints files are written by hand: whatever the file holds, the reader
// either refuses it with a message naming the file, or yields a prior whose
// ranges are all the right way round and whose boxes lie between the oldest
// possible start and the present.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../fuzz_file.h"
#include "inversion/constraints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = fuzz_file(data, size);
    inversion::Constraints c;
    std::string message;
    if (!inversion::read_constraints(path, &c, &message)) {
        if (message.rfind(path, 0) != 0)
            std::abort();
        return 0;
    }
    const inversion::TtBox &s = c.start;
    if (!(s.t_min < s.t_max && s.t_max < 0 && s.T_min < s.T_max))
        std::abort();
    if (!(c.k_min >= 0 && c.k_min <= c.k_max && c.k_max <= inversion::kMaxNodes))
        std::abort();
    if (!(c.T_low < c.T_high) || !(c.present_sd > 0) || !(c.model_error >= 0 && c.model_error < 1))
        std::abort();
    for (const inversion::TtBox &b : c.boxes)
        if (!(b.t_min >= s.t_min && b.t_min < b.t_max && b.t_max <= 0 && b.T_min < b.T_max))
            std::abort();
    return 0;
}
