// Option values reach the tools as arbitrary text: the strict conversions must
// accept or refuse anything without reading past the end of the string.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "io/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str();        // an argument ends at its first NUL
    double d;
    if (parse_double(text.c_str(), &d) && !std::isfinite(d))
        std::abort();
    real r;
    if (parse_real(text.c_str(), &r) && !std::isfinite(r))
        std::abort();
    int i;
    parse_int(text.c_str(), &i);
    return 0;
}
