#pragma once

#include <QByteArray>

namespace tw::mime {

// One header field. Texts are bytes: the reader never converts a charset.
struct MimeHeaderField
{
    QByteArray name;    // the characters before the colon, exactly as written
    QByteArray value;   // encoded words decoded; folds (CR LF + blank) kept
    QByteArray charset; // named by the value's first encoded word, or empty
};

// Reads one field from [data, data + length). Returns the bytes consumed
// (through the field's final CR LF) or 0 when no field can be read there.
qsizetype LoadField(const char* data, qsizetype length, MimeHeaderField* field);

} // namespace tw::mime
