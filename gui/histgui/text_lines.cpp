/*
 * Accepts a line only when it has no NUL byte and the UTF-8 decoder finds no invalid bytes and no
 * sequence left unfinished at its end, so the decoded text matches the bytes.
 */
#include "text_lines.h"

#include <QTextCodec>

bool decode_line(const QByteArray& bytes, QString* line, QString* fault)
{
    if (bytes.contains('\0')) {
        *fault = QStringLiteral("a NUL byte: this is not a text file");
        return false;
    }
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        *fault = QStringLiteral("bytes that are not UTF-8 text (save the file as UTF-8)");
        return false;
    }
    *line = text;
    return true;
}
