#pragma once

#include "documents/save/SaveResult.h"

#include <QByteArray>
#include <QString>

namespace tw {

// The bytes of a plain-text file: UTF-8 without a byte-order mark, every
// line break (CR LF, lone CR, Unicode line and paragraph separators) as LF.
QByteArray EncodePlainText(const QString& text);

SaveResult WritePlainTextFile(const QString& path, const QString& text);

} // namespace tw
