#pragma once

#include "platform/audio/PcmFormat.h"

#include <QString>

namespace tw {

// The 36 WAV stream formats a voice can render to: every pairing of nine
// sample rates (8000 .. 48000 Hz), 8 or 16 bits and mono or stereo. The
// index is the one stored under Output/"WAV":
//     index = 4 × rate position + 2 × (16 bit) + (stereo)
// so 0 is 8 kHz 8-bit mono, 18 is 22 050 Hz 16-bit mono, 35 is 48 kHz 16-bit
// stereo. The platform's stream format number of an index is index + 4.
constexpr int kWavFormatCount = 36;
constexpr int kFirstStreamFormat = 4;

// The format of `index`; an invalid format (isValid() false) outside 0..35.
PcmFormat WavFormatAt(int index);
// The index of `format`, or -1 when it is none of the 36.
int WavFormatIndexOf(const PcmFormat& format);
// "8kHz 8 Bit Mono" .. "48kHz 16 Bit Stereo"; empty outside 0..35.
QString WavFormatName(int index);

} // namespace tw
