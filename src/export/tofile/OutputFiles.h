#pragma once

#include "platform/shell/TemporaryOutput.h"

#include <QString>

namespace tw::tofile {
struct ToFileResult;
}

// The files of one conversion: where the engine's WAV goes, whether it came
// out whole, and why a path cannot be written.
namespace tw::tofile {

// The WAV an MP3 conversion writes before encoding: next to the output,
// with the same name ending in "wav". When a file of that name already
// exists, a new unique name beside it is taken instead, so the encoder's
// removal of its input never deletes a WAV the user had. Empty (with
// `error`) when no unique name could be created.
QString intermediateWavPath(const QString& outputPath, QString* error);

// True when `path` is a canonical WAV whose header sizes agree with the
// file's size: what an engine leaves once it has completed the file.
// Otherwise false, with the reason.
bool isCompleteWav(const QString& path, QString* reason);

// True when the file system holding `path` has no room left for this user:
// what a write that failed for lack of space leaves behind. A Flite file
// destination completes a file cut short by a full disk without saying so,
// and its header then agrees with the shortened file.
bool diskFullAt(const QString& path);

// A plain reason why a file cannot be created at `path` (a missing folder,
// a folder that is a file, a name too long), judged without touching the
// disk; empty when nothing is visibly wrong.
QString unwritableReason(const QString& path);

// Where a conversion writes: temporary names beside the output.
struct Destination
{
    QString wav; // the engine's WAV
    QString encoded; // the encoder's file (MP3, Ogg Vorbis, Opus, FLAC)
};

// The files of one conversion, written under temporary names beside the
// output and put in place at the end, so that an output the user had stays
// untouched until a new one is complete, and a conversion that fails or is
// interrupted leaves no partial file behind.
class OutputFiles
{
public:
    OutputFiles(const QString& outputPath, bool encoded);

    bool create(QString* error);
    Destination destination() const;

    // Puts in place what the result calls for: the output when written;
    // after Stop, the shorter output (or the WAV of a stopped WAV step, under
    // the WAV name); after a failed MP3 step, the WAV under the WAV name,
    // named in the result. Everything else is removed. Messages name the
    // files the user knows, never the temporary ones.
    void settle(ToFileResult* result);

private:
    void keepWav(ToFileResult* result);
    void commit(TemporaryOutput& file, const QString& as, ToFileResult* result);

    QString m_outputPath;
    bool m_encoded; // the output is encoded from the WAV
    TemporaryOutput m_wav;
    TemporaryOutput m_encodedFile;
};

} // namespace tw::tofile
