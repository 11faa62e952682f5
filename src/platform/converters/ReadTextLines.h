#pragma once

#include "platform/converters/ConversionResult.h"
#include "platform/converters/TextDecoding.h"

#include <QString>
#include <QStringView>

namespace tw {

// Reads a text file line by line: a line ends at a line feed, with or
// without a carriage return before it, and every line of the result ends
// with "\n" (so the text ends with one unless the file is empty).
ConversionResult ReadTextLines(const QString& path, TextKind kind = TextKind::Plain);

// The line rule above, applied to text already decoded.
QString JoinLines(QStringView text);
// The same in place, for a text too large to copy.
QString JoinLines(QString&& text);

} // namespace tw
