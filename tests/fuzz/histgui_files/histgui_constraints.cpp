// histgui's constraints reader and writer: any bytes are read without a
// crash, and constraints that read are written as a text that reads back as
// the same constraints (so a file saved by the front end says what it showed).
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "constraints_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    TtConstraints c;
    QString message;
    if (!parse_constraints(bytes, QStringLiteral("f.con"), &c, &message))
        return 0;
    TtConstraints back;
    if (!parse_constraints(constraints_text(c), QStringLiteral("f.con"), &back, &message) || !(back == c))
        std::abort();
    return 0;
}
