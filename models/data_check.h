// The verdict of a check of input data, in words the reader or a tool can
// show: the data can be used or not, with remarks.
#pragma once

#include <string>
#include <vector>

namespace models {

struct DataCheck {
    bool ok = true;
    std::string error;                   // why the data cannot be used (when !ok)
    std::vector<std::string> warnings;   // usable, with these remarks

    // Refuses with a message (printf format); the remarks so far go.
    DataCheck &refuse(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void warn(const char *format, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace models
