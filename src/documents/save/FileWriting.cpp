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
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(path, reason);
    }
    if (!file.commit())
        return failed(path, file.errorString());
    return SaveResult::success();
}

} // namespace tw
