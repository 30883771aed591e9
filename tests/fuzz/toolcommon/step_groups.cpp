// Data files are read as groups of numbers (the number per group chosen by
// the first byte of the input) and by lines of bounded length: neither may
// read past its buffers, keep a number that is not finite, or lose track of
// the lines it names in its messages.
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
    long newlines = 0;
    for (size_t i = 1; i < size; i++)
        newlines += data[i] == '\n';
    const int last_line = static_cast<int>(newlines) + 1;

    FILE *fp = std::fopen(path, "r");
    if (fp == nullptr)
        std::abort();
    std::vector<real> v;
    std::vector<int> lines;
    const DataEnd end = read_number_table(fp, n, v, lines);
    if (v.size() != lines.size() * static_cast<size_t>(n))
        std::abort();
    for (real x : v)
        if (!std::isfinite(x))
            std::abort();
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i] < 1 || lines[i] > last_line || (i > 0 && lines[i] < lines[i - 1]))
            std::abort();
    // A read ends one way at most, on a line of the file, and the lines it
    // counts as ignored come after it.
    if (end.bad() && end.end_line != 0)
        std::abort();
    if (end.bad_line > last_line || end.end_line > last_line ||
        end.ignored_lines > last_line - end.end_line || (end.end_line == 0 && end.ignored_lines != 0))
        std::abort();
    if (!lines.empty() && (end.bad_line != 0 && end.bad_line < lines.back()))
        std::abort();
    std::rewind(fp);
    std::string line;
    while (read_line(fp, line, 127)) {
        if (line.size() > 127 || line.find('\n') != std::string::npos)
            std::abort();
    }
    std::fclose(fp);
    return 0;
}
