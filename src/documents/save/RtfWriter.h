#pragma once

#include "documents/save/RtfCharFormat.h"
#include "documents/save/SaveResult.h"

#include <QByteArray>
#include <QString>

namespace tw {

// A rich-text document holding `text` in one character format. The result
// is 7-bit: characters outside ASCII are written as \uN followed by a
// Windows-1252 fallback for readers that do not know \u.
QByteArray BuildRtfDocument(const QString& text, const RtfCharFormat& format);

SaveResult WriteRtfFile(const QString& path, const QString& text, const RtfCharFormat& format);

} // namespace tw
