#include "export/tofile/OutputFiles.h"

#include "export/mp3/WavHeader.h"
#include "export/settings/OutputRules.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <climits>
#include <unistd.h>

namespace tw::tofile {

QString intermediateWavPath(const QString& outputPath, QString* error)
{
    const QString plain = output::wavPathFor(outputPath);
    if (!QFileInfo::exists(plain) && !QFileInfo(plain).isSymLink())
        return plain;
    // The unique file is reserved now and replaced by the engine's WAV.
    const QString stem = plain.left(plain.size() - 4);
    QTemporaryFile reserved(stem + QStringLiteral(".XXXXXX.wav"));
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        *error = reserved.errorString();
        return {};
    }
    return reserved.fileName();
}

bool isCompleteWav(const QString& path, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    char bytes[mp3::kWavHeaderSize] = {};
    const qint64 got = file.read(bytes, mp3::kWavHeaderSize);
    mp3::WavHeader header;
    if (mp3::readWavHeader(bytes, got, &header) != mp3::WavHeaderCheck::Canonical) {
        *reason = QStringLiteral("%1 has no complete WAV header.").arg(path);
        return false;
    }
    const qint64 size = file.size();
    const qint64 riffSize = qFromLittleEndian<quint32>(bytes + 4);
    const qint64 dataSize = qFromLittleEndian<quint32>(bytes + 40);
    if (riffSize != size - 8 || dataSize != size - mp3::kWavHeaderSize) {
        *reason = QStringLiteral("%1 stops short of the length its header gives.").arg(path);
        return false;
    }
    return true;
}

bool diskFullAt(const QString& path)
{
    // Less than this is what a write stopped by a full disk leaves: less
    // than the writer's last buffer.
    constexpr qint64 kFullMargin = 16 * 1024;
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (!storage.isValid())
        return false;
    // The superuser may also fill the blocks reserved for it.
    const qint64 room = ::geteuid() == 0 ? storage.bytesFree() : storage.bytesAvailable();
    return room >= 0 && room < kFullMargin;
}

QString unwritableReason(const QString& path)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        return QStringLiteral("The path %1 names no file.").arg(path);
    if (QFile::encodeName(info.fileName()).size() > NAME_MAX)
        return QStringLiteral("The file name is too long.");
    const QFileInfo folder(info.absolutePath());
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("%1 is a file, not a folder.").arg(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("The folder %1 does not exist.").arg(folder.filePath());
    if (info.isDir())
        return QStringLiteral("%1 is a folder.").arg(path);
    return {};
}

} // namespace tw::tofile
