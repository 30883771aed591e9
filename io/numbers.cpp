#include "numbers.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

bool parse_double(const char *text, double *out)
{
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    double v = std::strtod(text, &end);
    // strtod also accepts "nan" and "inf": neither is a usable value. An
    // overflow gives an infinity; an underflow (a tiny value) is accepted.
    if (end == text || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool parse_real(const char *text, real *out)
{
    double v;
    if (!parse_double(text, &v))
        return false;
    // Read through float directly so that the rounding is the one of "%g".
    float f = std::strtof(text, nullptr);
    if (!std::isfinite(f))
        return false;           // overflow: 1e39 does not fit in a real
    *out = f;
    return true;
}

bool parse_int(const char *text, int *out)
{
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}
