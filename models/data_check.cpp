/*
 * Formats printf-style messages into a DataCheck: refuse stores one error, clears ok and drops
 * earlier warnings, returning the check for chaining; warn only appends a remark.
 */
#include "data_check.h"

#include <cstdarg>
#include <cstdio>

namespace models {

namespace {

std::string text(const char *format, va_list args)
{
    // Messages longer than 255 characters are cut off by vsnprintf.
    char buf[256];
    std::vsnprintf(buf, sizeof buf, format, args);
    return buf;
}

}  // namespace

DataCheck &DataCheck::refuse(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    error = text(format, args);
    va_end(args);
    ok = false;
    warnings.clear();
    return *this;
}

void DataCheck::warn(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    warnings.push_back(text(format, args));
    va_end(args);
}

}  // namespace models
