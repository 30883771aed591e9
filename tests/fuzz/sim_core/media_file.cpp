// The stopping-medium data file: read whole, each block kept with its
// problem noted; looking a medium up and evaluating its range fit never
// crashes, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../fuzz_file.h"
#include "sim/media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<Medium> media;
    std::string err;
    if (!read_media(fuzz_file(data, size), &media, &err)) {
        if (err.empty())
            std::abort();
        return 0;
    }
    for (const Medium &m : media) {
        if (find_medium(media, m.name) == nullptr)
            std::abort();
        if (m.has_fit)
            fitted_range(m, 5.0);
    }
    return 0;
}
