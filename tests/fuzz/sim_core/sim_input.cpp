// The simulator's input file, as the front end writes it or as anyone edits
// it: parsed in memory, refused with a one-line message or accepted with
// counts inside their limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    RunInput in;
    std::string err;
    if (!parse_input(text, &in, &err)) {
        if (err.empty() || err.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    if (in.events < 0 || in.events > kMaxEvents
        || static_cast<long long>(in.grains.size()) > kMaxGrains)
        std::abort();
    return 0;
}
