#pragma once

#include "documents/save/SaveResult.h"

#include <QByteArray>
#include <QString>

namespace tw {

// Replaces `path` with `bytes` in one step: the bytes go to a temporary file
// beside it, which takes the name only once everything is on disk. A failure
// at any point leaves an existing file as it was.
SaveResult WriteFileReplacing(const QString& path, const QByteArray& bytes);

} // namespace tw
