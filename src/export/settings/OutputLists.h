#pragma once

#include <QString>
#include <QStringList>

// The fixed choices of the output settings, in the order the dialog lists
// them. Stored settings hold list positions (format, WAV quality, write
// speed, channel) or the listed numbers themselves (frequency, bit rate), so
// the order here is part of the stored format.
namespace tw::output {

enum class OutputFormat { Wav = 0, Mp3 = 1 };

// The kind of the current voice: 4 for the Flite engines, 5 for eSpeak NG.
enum class VoiceKind { Sapi4 = 4, Sapi5 = 5 };

struct WavFormat
{
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;

    bool operator==(const WavFormat&) const = default;
};

inline constexpr int kWavQualityCount = 36;
// The eSpeak NG voice writes 22 050 Hz, 16-bit, mono: "22kHz 16 Bit Mono".
inline constexpr int kVoiceOwnWavQuality = 18;
inline constexpr WavFormat kVoiceOwnWavFormat{22050, 16, 1};

inline constexpr int kDefaultWriteSpeed = 7;        // "128X"
inline constexpr int kDefaultFrequencyPosition = 4; // "16000"
inline constexpr int kDefaultBitratePosition = 13;  // "32"

QStringList formatNames();
QStringList wavQualityNames();
QStringList writeSpeedNames();
QStringList frequencyNames();
QStringList bitrateNames();
QStringList channelNames();

// Index i is 4 × rate position + 2 × (16-bit) + stereo; "11kHz", "22kHz" and
// "44kHz" stand for 11 025, 22 050 and 44 100 Hz.
bool isWavQualityIndex(int index);
WavFormat wavQualityFormat(int index);          // kVoiceOwnWavFormat outside 0..35
int wavQualityIndexOf(const WavFormat& format); // -1 when not listed

} // namespace tw::output
