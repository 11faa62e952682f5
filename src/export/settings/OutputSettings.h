#pragma once

#include "export/settings/OutputLists.h"

#include <QString>

namespace tw {
class Profile;
}

// The stored output settings as a conversion uses them. Read at the point of
// use, never kept: the dialog may have changed them a moment ago.
namespace tw::output {

struct OutputSettings
{
    OutputFormat format = OutputFormat::Wav;
    // 0..35. A missing or -1 "WAV" (no quality ever chosen, or the voice gave
    // no format) means the voice's own format, 22 050 Hz 16-bit mono.
    int wavQuality = kVoiceOwnWavQuality;
    WavFormat wavFormat = kVoiceOwnWavFormat;
    int speed = -1;        // write speed index as stored, -1 when missing
    int realTimeValue = 0; // for a Flite file destination, from speed
    // Ogg Vorbis, Opus and FLAC: clamped into their ranges.
    int vorbisQuality = kDefaultVorbisQuality;
    int opusQuality = kDefaultOpusQuality;
    int flacLevel = kDefaultFlacLevel;
    int subtitles = 0; // SubtitleKinds: 1 .lrc, 2 .srt

    // The quality of `format` (0 for WAV and MP3).
    int qualityFor(OutputFormat format) const;
};

enum SubtitleKinds : int { kNoSubtitles = 0, kLrcSubtitles = 1, kSrtSubtitles = 2 };

OutputSettings readOutputSettings(const Profile& profile);

// The encoder's configuration: "Freq", "Bitrate" and "Channel" of "Output"
// and the flags of "Mp3 Option", with the encoder's own defaults for missing
// values (which differ from the dialog's first-use choices).
struct Mp3Settings
{
    int frequency = 44100; // Hz; 0 or the WAV's own rate: no resampling
    int bitrate = 128;     // kbit/s; the minimum with VBR
    bool stereo = false;
    bool privateBit = true;
    bool crc = false;
    bool copyright = false;
    bool original = false;
    bool vbr = false;
    int vbrQuality = 5; // passed to the encoder as stored
};

Mp3Settings readMp3Settings(const Profile& profile);

// The browser band's encoder: its own frequency, bit rate and channels, the
// flags fixed (no "Mp3 Option" settings).
Mp3Settings bandMp3Settings(int frequency, int bitrate, int channel);

} // namespace tw::output
