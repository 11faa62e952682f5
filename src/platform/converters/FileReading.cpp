/*
 * Reads a document's bytes from a file or from standard input under a size cap, and builds the
 * user messages for failures. ReadFileBytes first rules out missing and non-regular paths, then
 * checks the reported size and reads through ReadBounded. ReadBounded stops one byte past the cap,
 * so a source that grows or reports no size is still caught. Every failure message goes through
 * CannotReadMessage, which strips trailing full stops from the cause before adding its own.
 */
#include "platform/converters/FileReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tw {

namespace {

QString Megabytes(qint64 bytes)
{
    // For example, 134217728 bytes gives "128.0".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// A device or a pipe reports no size: read it in steps, stopping one byte
// past the limit so an endless source cannot fill the memory.
QByteArray ReadBounded(QIODevice& file, qint64 maxBytes, qint64 expectedSize = 0)
{
    QByteArray bytes;
    // The reserve is capped at maxBytes + 1, so a reported size above the limit never reserves
    // more; with no expected size, one byte is reserved.
    bytes.reserve(std::min(expectedSize, maxBytes) + 1);
    while (bytes.size() <= maxBytes) {
        // Each read asks for at most 1 MiB and never for more than the bytes left up to maxBytes +
        // 1. An empty chunk means end of input or an error, which the callers tell apart through
        // error().
        const QByteArray chunk = file.read(std::min<qint64>(1 << 20, maxBytes + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return bytes;
}

// A system message as the cause in a sentence of ours, which adds its own
// full stop.
QString Cause(QString text)
{
    // "Permission denied." becomes "Permission denied"; every trailing dot is removed.
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString LargerThanLimit(qint64 maxBytes)
{
    return QStringLiteral("the file is larger than the limit of %1 MB").arg(Megabytes(maxBytes));
}

} // namespace

QString CannotReadMessage(const QString& path, const QString& cause)
{
    return QStringLiteral("Cannot read \"%1\": %2.").arg(QDir::toNativeSeparators(path), Cause(cause));
}

QString CannotConvertMessage(const QString& path, const QString& cause)
{
    return QStringLiteral("Cannot convert \"%1\": %2.").arg(QDir::toNativeSeparators(path), Cause(cause));
}

QString UnreadableCause(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("the file does not exist");
    return NotARegularFileCause(path);
}

FileBytes ReadFileBytes(const QString& path, qint64 maxBytes)
{
    if (const QString cause = UnreadableCause(path); !cause.isEmpty())
        return {false, {}, CannotReadMessage(path, cause)};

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
    // A file that grows while it is read stops one byte past the limit too.
    QByteArray bytes = ReadBounded(file, maxBytes, size);
    if (bytes.size() > maxBytes)
        return {false, {}, CannotReadMessage(path, LargerThanLimit(maxBytes))};
    if (file.error() != QFileDevice::NoError)
        return {false, {}, CannotReadMessage(path, file.errorString())};
    return {true, std::move(bytes), {}};
}

FileBytes ReadStandardInputBytes(qint64 maxBytes)
{
    const QString name = QStringLiteral("standard input");
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {false, {}, CannotReadMessage(name, input.errorString())};
    QByteArray bytes = ReadBounded(input, maxBytes);
    if (bytes.size() > maxBytes)
        return {false, {}, CannotReadMessage(name, LargerThanLimit(maxBytes))};
    if (input.error() != QFileDevice::NoError)
        return {false, {}, CannotReadMessage(name, input.errorString())};
    return {true, std::move(bytes), {}};
}

QString NotARegularFileCause(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {}; // opening it will say why
    if (S_ISREG(status.st_mode))
        return {};
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("it is a pipe (FIFO), not a regular file");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("it is a socket, not a regular file");
    // Anything left after the checks above, character and block devices included, is reported as a
    // device.
    return QStringLiteral("it is a device, not a regular file");
}

} // namespace tw
