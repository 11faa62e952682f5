/*
 * Writes the files of one conversion under temporary names and puts them in place once the result
 * is known. OutputFiles keeps one TemporaryOutput for the engine's WAV and, for an encoded output,
 * a second one for the encoded file. create must succeed before the paths from destination are
 * written to. settle runs once at the end: it rewrites the result's texts to name the user's path,
 * commits whatever the status calls for, and then discards both temporaries. The free functions
 * judge a path before writing, check a finished WAV against its header, detect a full disk, and
 * choose a WAV name that leaves an existing file alone.
 */
#include "export/tofile/OutputFiles.h"

#include "export/mp3/WavHeader.h"
#include "export/settings/OutputRules.h"
#include "export/tofile/SpeakToFile.h"
#include "export/tofile/ToFileTexts.h"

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
    // Both checks are needed because exists() follows links: a dangling symbolic link reports
    // false from exists() and would otherwise be taken as a free name.
    if (!QFileInfo::exists(plain) && !QFileInfo(plain).isSymLink())
        return plain;
    // The unique file is reserved now and replaced by the engine's WAV.
    const QString stem = plain.left(plain.size() - 4);
    QTemporaryFile reserved(stem + QStringLiteral(".XXXXXX.wav"));
    // The reserved file stays on disk after this function returns, so no other process can take
    // the name before the engine writes there.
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
    // A short file yields fewer bytes than a header; got passes that count on, so readWavHeader
    // can reject the partial header.
    const qint64 got = file.read(bytes, mp3::kWavHeaderSize);
    mp3::WavHeader header;
    if (mp3::readWavHeader(bytes, got, &header) != mp3::WavHeaderCheck::Canonical) {
        *reason = QStringLiteral("%1 has no complete WAV header.").arg(path);
        return false;
    }
    const qint64 size = file.size();
    // Offsets 4 and 40 hold the RIFF size and the data size of a canonical header. A file of S
    // bytes must give S - 8 and S minus the header size; anything else means the file was cut
    // short or never finished.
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
    // A path whose volume cannot be found is never reported as full.
    if (!storage.isValid())
        return false;
    // The superuser may also fill the blocks reserved for it.
    const qint64 room = ::geteuid() == 0 ? storage.bytesFree() : storage.bytesAvailable();
    // A negative count is not read as a full disk.
    return room >= 0 && room < kFullMargin;
}

QString unwritableReason(const QString& path)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        return QStringLiteral("The path %1 names no file.").arg(path);
    // NAME_MAX limits one path component in bytes, so the name is measured after encoding, e.g.
    // 100 characters of two bytes each count as 200.
    if (QFile::encodeName(info.fileName()).size() > NAME_MAX)
        return QStringLiteral("The file name is too long.");
    const QFileInfo folder(info.absolutePath());
    // This runs before the missing-folder check, so a file standing where the folder should be
    // gets its own message.
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("%1 is a file, not a folder.").arg(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("The folder %1 does not exist.").arg(folder.filePath());
    if (info.isDir())
        return QStringLiteral("%1 is a folder.").arg(path);
    return {};
}

namespace {

qint64 sizeOf(const QString& path)
{
    const QFileInfo info(path);
    // Returns -1 for a missing file, so callers that test for > 0 treat a missing file and an
    // empty one alike.
    return info.exists() ? info.size() : -1;
}

} // namespace

// Unencoded, the WAV temporary stands for the output itself; encoded, it stands for the WAV path
// beside the output, and a second temporary stands for the output.
OutputFiles::OutputFiles(const QString& outputPath, bool encoded)
    : m_outputPath(outputPath), m_encoded(encoded),
      m_wav(encoded ? output::wavPathFor(outputPath) : outputPath), m_encodedFile(outputPath)
{
}

bool OutputFiles::create(QString* error)
{
    if (const QString reason = unwritableReason(m_outputPath); !reason.isEmpty()) {
        *error = reason;
        return false;
    }
    // The encoded temporary is created only after the WAV temporary succeeds, so error holds the
    // first failure.
    return m_wav.create(error) && (!m_encoded || m_encodedFile.create(error));
}

Destination OutputFiles::destination() const
{
    return Destination{m_wav.path(), m_encoded ? m_encodedFile.path() : QString()};
}

void OutputFiles::commit(TemporaryOutput& file, const QString& as, ToFileResult* result)
{
    QString error;
    if (file.commitAs(as, &error))
        return;
    // A failed commit turns any status into FileIncomplete, naming the target path.
    file.discard();
    result->status = ToFileStatus::FileIncomplete;
    result->message = kFileIncomplete;
    result->detail = QStringLiteral("%1: %2").arg(as, error);
}

void OutputFiles::keepWav(ToFileResult* result)
{
    if (!m_encoded) {
        commit(m_wav, m_outputPath, result);
        return;
    }
    // The WAV name may belong to a file the user has: then a unique one.
    QString error;
    const QString kept = intermediateWavPath(m_outputPath, &error);
    // If no unique name can be had, the WAV is dropped and the result is left as it was.
    if (kept.isEmpty()) {
        m_wav.discard();
        return;
    }
    commit(m_wav, kept, result);
    // This applies only while the commit left EncodeFailed in place; a failed commit has already
    // replaced it with FileIncomplete.
    if (result->status == ToFileStatus::EncodeFailed)
        result->detail += (result->detail.isEmpty() ? QString() : QStringLiteral(" ")) +
                          QStringLiteral("The WAV file is kept: %1").arg(kept);
}

void OutputFiles::settle(ToFileResult* result)
{
    // Messages speak of the files the user asked for.
    const Destination temporary = destination();
    for (QString* text : {&result->message, &result->detail}) {
        for (const QString& path : {temporary.wav, temporary.encoded})
            if (!path.isEmpty())
                text->replace(path, m_outputPath);
    }
    const bool failed = result->status == ToFileStatus::FileIncomplete ||
                        result->status == ToFileStatus::EncodeFailed;
    // A failure whose texts don't name the output gets the path prepended, e.g. a detail of "no
    // space" becomes "/out/a.mp3: no space".
    if (failed && !result->message.contains(m_outputPath) && !result->detail.contains(m_outputPath))
        result->detail = m_outputPath + (result->detail.isEmpty() ? QString() : QStringLiteral(": ")) +
                         result->detail;
    switch (result->status) {
    case ToFileStatus::Written:
        commit(m_encoded ? m_encodedFile : m_wav, m_outputPath, result);
        break;
    case ToFileStatus::Cancelled:
        // After Stop, an encoded file that has content wins. Otherwise a WAV is kept only if its
        // header matches its size; for an unencoded output, keepWav commits it to the output path.
        if (m_encoded && sizeOf(temporary.encoded) > 0)
            commit(m_encodedFile, m_outputPath, result);
        else if (QString reason; sizeOf(temporary.wav) > 0 && isCompleteWav(temporary.wav, &reason))
            keepWav(result);
        break;
    case ToFileStatus::EncodeFailed:
        if (sizeOf(temporary.wav) > 0)
            keepWav(result);
        break;
    default:
        break;
    }
    // What was not put in place goes.
    m_wav.discard();
    m_encodedFile.discard();
}

} // namespace tw::tofile
