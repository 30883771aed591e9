// What the simulator sends back: its output file (key=value lines) and the
// chunks of its standard output that carry the progress fragments. Any bytes
// must be read without a crash; a progress value, when one is formed, is a
// whole percentage of the events requested.
#include <QByteArray>
#include <QTextStream>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sim_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QTextStream in(bytes);
    read_sim_output(in);

    for (double events : {1.0, 1000.0, 1e6, 0.0}) {
        const auto pc = progress_percent(bytes, events);
        if (pc && events <= 0)
            std::abort();   // no percentage without a number of events
    }
    return 0;
}
