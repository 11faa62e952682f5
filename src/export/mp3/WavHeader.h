#pragma once

#include <QtGlobal>

// The one WAV form the encoder reads: RIFF, "WAVEfmt ", a 16-byte PCM format
// chunk and the "data" chunk header at offset 36, samples from offset 44 to
// the end of the file (the data size field is not trusted: a file cut short
// is encoded as far as it goes).
namespace tw::mp3 {

inline constexpr int kWavHeaderSize = 44;

enum class WavHeaderCheck {
    Canonical,
    Truncated,    // shorter than the header
    NotCanonical, // other chunk layout, or not PCM
    Unsupported,  // canonical, but not 8/16-bit mono/stereo at a usable rate
};

struct WavHeader
{
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
};

// bytes: the first min(fileSize, 44) bytes of the file.
WavHeaderCheck readWavHeader(const char* bytes, qint64 size, WavHeader* header);

} // namespace tw::mp3
