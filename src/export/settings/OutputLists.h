#pragma once

#include <QString>
#include <QStringList>

// The fixed choices of the output settings, in the order the dialog lists
// them. Stored settings hold list positions (format, WAV quality, write
// speed, channel) or the listed numbers themselves (frequency, bit rate), so
// the order here is part of the stored format.
namespace tw::output {

// The first two are the original formats (the band offers only those); the
// others are encoded from the finished WAV by libsndfile.
enum class OutputFormat { Wav = 0, Mp3 = 1, OggVorbis = 2, Opus = 3, Flac = 4 };

// True for the formats encoded from the WAV by libsndfile.
constexpr bool isSndfileFormat(OutputFormat format)
{
    return format == OutputFormat::OggVorbis || format == OutputFormat::Opus ||
           format == OutputFormat::Flac;
}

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

QStringList formatNames(); // "WAV", "MP3": the band's list
// The program's own list: the two above, then "Ogg Vorbis", "Opus", "FLAC".
QStringList outputFormatNames();

// Quality ranges of the libsndfile formats: Vorbis and Opus 0 (smallest
// file) .. 10 (best sound), FLAC compression level 0 (fastest) .. 8
// (smallest file).
inline constexpr int kMaxVorbisQuality = 10;
inline constexpr int kMaxOpusQuality = 10;
inline constexpr int kMaxFlacLevel = 8;
inline constexpr int kDefaultVorbisQuality = 4;
inline constexpr int kDefaultOpusQuality = 2;
inline constexpr int kDefaultFlacLevel = 5;
int maxQualityFor(OutputFormat format); // 0 for WAV and MP3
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
