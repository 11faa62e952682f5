#pragma once

#include <QByteArray>
#include <QString>

namespace tw::rtf {

constexpr int kDefaultCodePage = 1252;

// The Windows code page a font's \fcharset stands for; 0 when the charset
// means "the document's code page".
int CodePageOfCharset(int charset);

// Decodes bytes given as \'hh (or raw 8-bit text) in a Windows code page.
// Unknown code pages fall back to Windows-1252.
QString DecodeCodePage(const QByteArray& bytes, int codePage);

} // namespace tw::rtf
