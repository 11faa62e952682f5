#include "platform/converters/FileReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw {

namespace {

QString Megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// A device or a pipe reports no size: read it in steps, stopping one byte
// past the limit so an endless source cannot fill the memory.
QByteArray ReadBounded(QFile& file, qint64 maxBytes)
{
    QByteArray bytes;
    while (bytes.size() <= maxBytes) {
        const QByteArray chunk = file.read(std::min<qint64>(1 << 20, maxBytes + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return bytes;
}

} // namespace

QString CannotReadMessage(const QString& path, const QString& cause)
{
    return QStringLiteral("Cannot read \"%1\": %2.").arg(QDir::toNativeSeparators(path), cause);
}

QString CannotConvertMessage(const QString& path, const QString& cause)
{
    return QStringLiteral("Cannot convert \"%1\": %2.").arg(QDir::toNativeSeparators(path), cause);
}

FileBytes ReadFileBytes(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {false, {}, CannotReadMessage(path, QStringLiteral("the file does not exist"))};
    if (info.isDir())
        return {false, {}, CannotReadMessage(path, QStringLiteral("it is a folder, not a file"))};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, {}, CannotReadMessage(path, file.errorString())};
    const qint64 size = file.size();
    if (size > maxBytes) {
        return {false, {},
                CannotReadMessage(path, QStringLiteral("the file is too large (%1 MB; the limit is "
                                                       "%2 MB)")
                                            .arg(Megabytes(size), Megabytes(maxBytes)))};
    }
    QByteArray bytes = file.isSequential() ? ReadBounded(file, maxBytes) : file.readAll();
    if (bytes.size() > maxBytes) {
        return {false, {},
                CannotReadMessage(path, QStringLiteral("the file is larger than the limit of %1 MB")
                                            .arg(Megabytes(maxBytes)))};
    }
    if (file.error() != QFileDevice::NoError)
        return {false, {}, CannotReadMessage(path, file.errorString())};
    return {true, std::move(bytes), {}};
}

} // namespace tw
