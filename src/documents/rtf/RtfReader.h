#pragma once

#include "platform/converters/ConversionResult.h"

#include <QByteArray>
#include <QString>

namespace tw::rtf {

// The rich text control took at most this many characters; text beyond it
// is not loaded, without a message.
constexpr qsizetype kRichTextLimit = 512000;

// The text of an RTF document: groups, control words, \par and \line as
// line breaks, \tab, \'hh in the document's or the font's code page, \uN
// with its \ucN fallback skipped, destinations that hold no text (font and
// colour tables, stylesheet, info, pictures, \* groups...) skipped, \bin
// data skipped. Unbalanced braces, truncation and garbage give best-effort
// text; the work is linear and the memory bounded by the input and the
// limit. Data that is not RTF at all is read as plain text.
QString RtfToText(const QByteArray& rtf, qsizetype maxChars = kRichTextLimit);

// Reads an RTF file (size limit and messages as for every import).
ConversionResult RtfFileToText(const QString& path, qsizetype maxChars = kRichTextLimit);

} // namespace tw::rtf
