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

// Reads a whole file of at most `maxBytes` bytes.
FileBytes ReadFileBytes(const QString& path, qint64 maxBytes = kMaxImportFileBytes);

// "Cannot read "<path>": <cause>."
QString CannotReadMessage(const QString& path, const QString& cause);
// "Cannot convert "<path>": <cause>."
QString CannotConvertMessage(const QString& path, const QString& cause);

} // namespace tw
