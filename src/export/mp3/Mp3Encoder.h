#pragma once

#include "export/mp3/EncodeProgress.h"
#include "export/mp3/GrowingWav.h"
#include "export/mp3/LameLibrary.h"
#include "export/settings/OutputSettings.h"

#include <QString>

namespace tw::mp3 {

enum class Mp3Status {
    Encoded,
    Stopped, // Stop between chunks: a shorter, complete MP3; the WAV is gone
    LibraryMissing,
    InterfaceMissing,
    WavOpenFailed,
    WavUnreadable, // truncated, not canonical or a sample format not encodable
    WavReadFailed,
    SameFile,
    Mp3CreateFailed,
    StreamOpenFailed,
    OutOfMemory,
    EncodeFailed,
    WriteFailed,
    FlushFailed,
    WriterFailed, // a growing WAV could not be completed: WAV kept, no MP3
};

struct Mp3Result
{
    Mp3Status status = Mp3Status::Encoded;
    // The text to show the user; empty for Encoded and Stopped.
    QString message;
    // The system's reason where there is one ("No space left on device"),
    // for callers that show more than the message.
    QString detail;
    QString mp3Path;
    // Silence the encoder added after the audio, in samples at the MP3's
    // rate (what a gapless player drops at the end).
    int encoderPadding = 0;

    // The MP3 was written and the WAV removed (also after Stop).
    bool succeeded() const { return status == Mp3Status::Encoded || status == Mp3Status::Stopped; }
};

struct Mp3Job
{
    QString wavPath;
    QString mp3Path; // empty: the WAV path ending in "mp3"
    output::Mp3Settings settings;
    EncodeProgress* progress = nullptr; // optional
    // Set when the WAV is still being written: the encoding follows the
    // writer. Progress is reported only once the file is complete.
    GrowingWav* growing = nullptr;
    QString libraryName = kLameLibraryName;
    // False for a piece of a longer MP3 that is joined to others: no
    // Xing/Info frame is reserved or written (the whole file gets one).
    bool writeTag = true;
};

// Encodes job.wavPath to MP3 and deletes the WAV file on success. On any
// failure the WAV file is kept and the result carries the message; an MP3
// already begun stays as far as it was written, except when the writer of a
// growing WAV failed (that MP3 would end at a random point). A growing WAV
// is complete, or its writer stopped, when this returns.
Mp3Result EncodeMp3(const Mp3Job& job);

// The same with the stored settings ("Output" and "Mp3 Option" of the
// program's profile), read now.
Mp3Result EncodeMp3(const QString& wavPath, EncodeProgress* progress);

} // namespace tw::mp3
