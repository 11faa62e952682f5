#include "documents/save/FileWriting.h"

#include <QDir>
#include <QSaveFile>

namespace tw {

namespace {

SaveResult failed(const QString& path, const QString& reason)
{
    return SaveResult::failure(QStringLiteral("Cannot save the file \"%1\": %2.")
                                   .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

SaveResult WriteFileReplacing(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return failed(path, QStringLiteral("no file name was given"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString());
    // A nearly full disk takes part of a write without an error; only the
    // next write fails and says why.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return failed(path, reason);
        }
        written += n;
    }
    if (!file.commit())
        return failed(path, file.errorString());
    return SaveResult::success();
}

} // namespace tw
