// The stopping-medium database offered in the front end's medium list: any
// bytes give a list whose names are single non-empty words.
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
    for (const QString &name : read_medium_names(in)) {
        if (name.isEmpty())
            std::abort();
        for (QChar c : name)
            if (c.isSpace())
                std::abort();
    }
    return 0;
}
