#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// Files above this size are refused rather than read: a document that large
// cannot be shown or read aloud, and reading it would take several times
// its size in memory.
constexpr qint64 kMaxImportFileBytes = qint64(128) * 1024 * 1024;

struct FileBytes
{
    bool ok = false;
    QByteArray bytes;
    QString message; // names the file and the cause when !ok
};

// Reads a whole regular file of at most `maxBytes` bytes (symbolic links
// followed). A folder, pipe, socket or device is refused before it is
// opened: a pipe without a writer would block for ever, a device may never end.
FileBytes ReadFileBytes(const QString& path, qint64 maxBytes = kMaxImportFileBytes);

// Reads standard input to its end, refusing it once it passes `maxBytes`.
FileBytes ReadStandardInputBytes(qint64 maxBytes = kMaxImportFileBytes);

// Why `path` cannot be read as a document: it does not exist, or
// NotARegularFileCause; empty when it is a regular file.
QString UnreadableCause(const QString& path);

// Why `path` is not read as a document: "it is a folder, not a file", ...;
// empty for a regular file or a path that does not exist.
QString NotARegularFileCause(const QString& path);

// "Cannot read "<path>": <cause>."
QString CannotReadMessage(const QString& path, const QString& cause);
// "Cannot convert "<path>": <cause>."
QString CannotConvertMessage(const QString& path, const QString& cause);

} // namespace tw
