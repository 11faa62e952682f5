#pragma once

#include "export/mp3/EncodeProgress.h"
#include "export/settings/OutputLists.h"

#include <QString>

// Ogg Vorbis, Opus and FLAC files made from a finished WAV by libsndfile,
// tagged with the document's title and the voice (Vorbis comments).
namespace tw::encoders {

enum class EncodeStatus {
    Encoded,
    Stopped,     // Stop between chunks: a shorter, complete file
    WavUnreadable,
    CreateFailed, // libsndfile could not create the output (or has no such codec)
    WriteFailed,
};

struct EncodeResult
{
    EncodeStatus status = EncodeStatus::Encoded;
    QString message; // what to show; empty for Encoded and Stopped
    QString detail;  // libsndfile's reason
    int outputRate = 0;

    bool succeeded() const
    {
        return status == EncodeStatus::Encoded || status == EncodeStatus::Stopped;
    }
};

struct EncodeJob
{
    QString wavPath;
    QString outputPath;
    output::OutputFormat format = output::OutputFormat::OggVorbis;
    // Vorbis and Opus 0 (smallest) .. 10 (best); FLAC compression 0..8.
    int quality = output::kDefaultVorbisQuality;
    QString title;
    QString artist;
    mp3::EncodeProgress* progress = nullptr; // optional
};

// Opus codes only 8, 12, 16, 24 and 48 kHz: the lowest of those that keeps
// every frequency of `wavRate` (22 050 Hz gives 24 000). Other formats keep
// the WAV's rate.
int OutputRateFor(output::OutputFormat format, int wavRate);

// Encodes the WAV into the output (created or replaced); the WAV stays.
EncodeResult EncodeWithSndfile(const EncodeJob& job);

// The length of an audio file libsndfile reads (WAV, Ogg, FLAC, MP3), in
// milliseconds; -1 when it cannot be read.
qint64 AudioDurationMs(const QString& path);

// "Converting to ogg file..." and the like, while the encoder runs.
QString EncodingStatusText(output::OutputFormat format);

} // namespace tw::encoders
