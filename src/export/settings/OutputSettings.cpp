/*
 * Reads the stored output and encoder settings into the form a conversion uses, making each value
 * usable on the way. Out-of-range formats and qualities fall back, numeric qualities are clamped,
 * and the subtitle mask is cut down to its known bits. The MP3 settings are read as stored, or
 * built with fixed flags for the band.
 */
#include "export/settings/OutputSettings.h"

#include "export/settings/OutputRules.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

#include <algorithm>

namespace tw::output {

OutputSettings readOutputSettings(const Profile& profile)
{
    OutputSettings settings;
    const int format = profile.Read(setting::output::Format);
    // A stored format outside 0..4 falls back to WAV.
    const bool listed = format >= 0 && format <= static_cast<int>(OutputFormat::Flac);
    settings.format = listed ? static_cast<OutputFormat>(format) : OutputFormat::Wav;
    const int quality = profile.Read(setting::output::WAV);
    // Quality and format are derived together, so wavFormat always describes wavQuality.
    settings.wavQuality = isWavQualityIndex(quality) ? quality : kVoiceOwnWavQuality;
    settings.wavFormat = wavQualityFormat(settings.wavQuality);
    settings.speed = profile.Read(setting::output::Speed);
    // The stored index is kept as it is even when the real-time value comes out 0 (-1, 8 or
    // negative).
    settings.realTimeValue = realTimeValueForSpeed(settings.speed);
    settings.vorbisQuality =
        std::clamp(profile.Read(setting::output::VorbisQuality), 0, kMaxVorbisQuality);
    settings.opusQuality = std::clamp(profile.Read(setting::output::OpusQuality), 0, kMaxOpusQuality);
    settings.flacLevel = std::clamp(profile.Read(setting::output::FlacLevel), 0, kMaxFlacLevel);
    // Bits other than LRC and SRT are dropped; a stored 7 gives 3.
    settings.subtitles = profile.Read(setting::output::Subtitles) & (kLrcSubtitles | kSrtSubtitles);
    return settings;
}

int OutputSettings::qualityFor(OutputFormat of) const
{
    switch (of) {
    case OutputFormat::OggVorbis:
        return vorbisQuality;
    case OutputFormat::Opus:
        return opusQuality;
    case OutputFormat::Flac:
        return flacLevel;
    default:
        return 0;
    }
}

Mp3Settings readMp3Settings(const Profile& profile)
{
    // privateBit is not read and keeps its struct default; every other field takes whatever Read
    // returns.
    Mp3Settings settings;
    settings.frequency = profile.Read(setting::output::Freq);
    settings.stereo = profile.Read(setting::output::Channel) != 0;
    settings.bitrate = profile.Read(setting::output::Bitrate);
    settings.original = profile.Read(setting::mp3::bOriginal) != 0;
    settings.crc = profile.Read(setting::mp3::bCRC) != 0;
    settings.copyright = profile.Read(setting::mp3::bCopyright) != 0;
    settings.vbr = profile.Read(setting::mp3::bEnableVBR) != 0;
    settings.vbrQuality = profile.Read(setting::mp3::nVBRQuality);
    return settings;
}

Mp3Settings bandMp3Settings(int frequency, int bitrate, int channel)
{
    // Only frequency, bit rate and channels are set; all flags keep the encoder's defaults.
    Mp3Settings settings;
    settings.frequency = frequency;
    settings.bitrate = bitrate;
    settings.stereo = channel != 0;
    return settings;
}

} // namespace tw::output
