// Step-heating schedules are read as groups of numbers (the number per group
// chosen by the first byte of the input) and by lines of bounded length:
// neither may read past its buffers or keep a number that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../fuzz_file.h"
#include "tools/common/release.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int n = 1 + data[0] % 6;
    const char *path = fuzz_file(data + 1, size - 1);

    FILE *fp = std::fopen(path, "r");
    if (fp == nullptr)
        std::abort();
    std::vector<real> v;
    if (read_groups(fp, n, v)) {
        if (v.size() % static_cast<size_t>(n) != 0)
            std::abort();
    }
    std::rewind(fp);
    real row[6];
    while (scan_reals(fp, row, n)) {
        for (int i = 0; i < n; i++) {
            if (!std::isfinite(row[i]))
                std::abort();
        }
    }
    std::rewind(fp);
    std::string line;
    while (read_line(fp, line, 127)) {
        if (line.size() > 127 || line.find('\n') != std::string::npos)
            std::abort();
    }
    std::fclose(fp);
    return 0;
}
