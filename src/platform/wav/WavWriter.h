#pragma once

#include "platform/audio/PcmFormat.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace tw {

enum WavResult : int {
    kWavOk = 0,
    kWavErrFormat = -1,    // a format outside the ones the writer handles
    kWavErrCreate = -2,    // the file could not be created
    kWavErrWrite = -3,     // writing failed (full disk, lost device, ...)
    kWavErrResample = -4,  // the rate converter failed
    kWavErrNotOpen = -5,   // no file is open
    kWavErrTooLarge = -6,  // the audio would not fit the 32-bit sizes of a WAV header
};

// The most audio a canonical WAV file can hold: its RIFF size field
// (file size - 8) is 32 bits. Past it the sizes would wrap and the header
// would describe a few seconds of a long recording.
constexpr qint64 kMaxWavDataBytes = qint64(0xFFFFFFFF) - (44 - 8);

// Writes a canonical 44-byte-header WAV file (see WavHeader.h) in any of the
// 36 stream formats, converting the voice's samples on the way: rate with a
// high-quality streaming resampler, channels by copying or averaging, 16 to
// 8 bits by the file library. The file always satisfies
//     file size = 44 + data size
// (an odd 8-bit mono sample count gets one extra silent sample rather than a
// pad byte after the data, which readers of the canonical layout would count
// as audio).
//
// Usage:
//     tw::WavWriter wav;
//     if (wav.open(path, tw::WavFormatAt(index)) < 0) show wav.errorText();
//     while (synthesising) if (wav.write(samples, frames) < 0) stop;
//     if (wav.finish() < 0) show wav.errorText();
//
// An existing file is replaced. After a failure every further call returns
// that failure and errorText() explains it; the partly written file is left
// in place. The destructor finishes an open file, ignoring errors.
class WavWriter
{
public:
    // The voice's own output: 22 050 Hz, 16-bit, mono.
    static PcmFormat voiceFormat() { return PcmFormat{22050, 1, 16}; }

    WavWriter();
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // `input` must be 16-bit; `file` may be any valid 8- or 16-bit format.
    int open(const QString& path, const PcmFormat& file, const PcmFormat& input = voiceFormat());
    // `frames` interleaved frames of the input format.
    int write(const qint16* samples, qint64 frames);
    // The largest data size accepted (kMaxWavDataBytes unless lowered, as
    // tests do to reach the limit without writing gigabytes).
    void setMaxDataBytes(qint64 bytes);
    // Flushes the converter, completes the header and closes the file.
    int finish();

    bool isOpen() const;
    QString errorText() const;
    QString path() const;
    PcmFormat fileFormat() const;
    // Frames and data bytes in the file so far.
    qint64 framesWritten() const;
    qint64 dataBytes() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace tw
