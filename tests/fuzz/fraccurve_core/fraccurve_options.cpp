// Command lines of fraccurve as arbitrary text: one argument per line of the
// input. Whatever they hold, parsing ends in a verdict, and settings judged
// valid give a shape whose release fractions and tail law are finite numbers
// (first and last point of the table are computed).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fraccurve/curve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An argument ends at a line break or a NUL (as it would on a real
    // command line); at most 64 of them.
    std::vector<std::string> args{"fraccurve"};
    std::string cur;
    for (size_t i = 0; i < size && args.size() < 64; i++) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\0') {
            args.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty() && args.size() < 64)
        args.push_back(cur);
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);

    fc_settings s;
    const fc_parse_result r = fc_parse_options(static_cast<int>(args.size()), argv.data(), &s);
    if (r != FC_RUN || !fc_settings_valid(s))
        return 0;
    fc_shape_par p;
    if (!fc_shape_setup(s.typ, s.rhox, s.rhoy, &p))
        std::abort();           // judged valid, yet no usable shape
    const real step = s.setamax / s.nseta;
    const real first = fc_fraction(p, step);
    const real last = fc_fraction(p, s.nseta * step);
    if (!std::isfinite(first) || !std::isfinite(last))
        std::abort();
    const fc_tail tail = fc_tail_law(p, s.setamax, last);
    if (!std::isfinite(tail.c) || !std::isfinite(tail.k2))
        std::abort();
    return 0;
}
