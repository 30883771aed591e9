// The lines of the text files histgui reads (projects, constraints): UTF-8
// without NUL bytes. Qt 5 would end a line at a NUL and drop the rest unseen,
// and would put U+FFFD in place of bytes that are not UTF-8: either would
// make histgui show and save a file other than the one on disk, so such a
// line is refused instead.
#pragma once

#include <QByteArray>
#include <QString>

// Decodes one line. False with *fault ("a NUL byte ...", "bytes that are not
// UTF-8 ...") when the line is not text.
bool decode_line(const QByteArray& bytes, QString* line, QString* fault);
