#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

enum class TextKind {
    Plain,
    Html, // a charset named in a <meta> tag is honoured
};

// Bytes of a file to text, the way the program reads every file: a
// byte-order mark wins; then UTF-8 when the bytes are valid UTF-8; then the
// page's declared charset (HTML); then the charset uchardet names; then
// Windows-1252, which maps every byte.
QString DecodeText(const QByteArray& bytes, TextKind kind = TextKind::Plain);

// Windows-1252, with the five unassigned bytes kept as C1 controls.
QString DecodeWindows1252(const QByteArray& bytes);

// The charset uchardet names for the bytes, or empty when it finds none.
QByteArray DetectCharset(const QByteArray& bytes);

// The charset of a <meta charset=...> or http-equiv Content-Type tag near
// the start of an HTML page, or empty.
QByteArray HtmlDeclaredCharset(const QByteArray& bytes);

} // namespace tw
