// What histinv writes on its standard output, as histgui reads it: any line
// is read without a crash, and a line that reads gives finite numbers (the
// progress bar divides them).
#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "histinv_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    for (const QByteArray &line : bytes.split('\n'))
        if (const auto p = parse_progress(line))
            for (double v : {p->iteration, p->total, p->rate, p->acceptance, p->secondsLeft})
                if (!std::isfinite(v))
                    std::abort();
    return 0;
}
