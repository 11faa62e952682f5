#pragma once

#include <QtGlobal>

// Turning a chunk of WAV data into the 16-bit samples the encoder is set up
// for. A chunk is counted in 16-bit items (2 bytes each) whatever the WAV
// holds, so one item is one 16-bit sample, two 8-bit mono samples or one
// 8-bit stereo frame.
namespace tw::mp3 {

enum class Conversion {
    None,            // 16-bit data whose channels already match
    Stereo16ToMono,  // frame (L, R) -> (L + R) >> 1
    Mono16ToStereo,  // s -> (s, s)
    Mono8ToMono,     // b -> (b - 128) * 256
    Stereo8ToMono,   // (b1, b2) -> (b1 + b2 - 256) * 128
    Stereo8ToStereo, // b -> (b - 128) * 256
    Mono8ToStereo,   // b -> s = (b - 128) * 256, then (s, s)
};

Conversion conversionFor(int wavChannels, int wavBits, bool stereoOut);

// Samples (not frames) the conversion makes of `items` items: at most 4 ×
// items, so an output of 4 × items samples always suffices.
qsizetype convertedSampleCount(Conversion conversion, qsizetype items);

// Converts `items` items read from the WAV (little-endian bytes, 2 × items
// of them) into `out`; returns the number of samples written.
qsizetype convertChunk(Conversion conversion, const char* bytes, qsizetype items, qint16* out);

} // namespace tw::mp3
