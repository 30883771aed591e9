// histgui's project reader: any bytes are read without a crash; a project
// that reads is written as a text that reads back as the same project.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "../fuzz_file.h"
#include "project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Project p;
    QString message;
    const QString path = QString::fromLocal8Bit(fuzz_file(data, size));
    if (!read_project(path, &p, &message))
        return 0;
    // Written where it was read: its paths are relative to that folder.
    // What was read from lines holds no line break, so it can be written.
    const std::optional<QByteArray> text = project_text(p, path, &message);
    if (!text)
        std::abort();
    const char *again = fuzz_file(reinterpret_cast<const uint8_t *>(text->constData()), static_cast<std::size_t>(text->size()));
    Project back;
    if (!read_project(QString::fromLocal8Bit(again), &back, &message) || !(back == p))
        std::abort();
    return 0;
}
