#include "export/settings/OutputSettings.h"

#include "export/settings/OutputRules.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

namespace tw::output {

OutputSettings readOutputSettings(const Profile& profile)
{
    const QString& section = keys::section::Output;
    OutputSettings settings;
    const int format = profile.GetProfileInt(section, keys::output::Format, 0);
    settings.format =
        format == static_cast<int>(OutputFormat::Mp3) ? OutputFormat::Mp3 : OutputFormat::Wav;
    const int quality = profile.GetProfileInt(section, keys::output::WAV, -1);
    settings.wavQuality = isWavQualityIndex(quality) ? quality : kVoiceOwnWavQuality;
    settings.wavFormat = wavQualityFormat(settings.wavQuality);
    settings.speed = profile.GetProfileInt(section, keys::output::Speed, -1);
    settings.realTimeValue = realTimeValueForSpeed(settings.speed);
    return settings;
}

Mp3Settings readMp3Settings(const Profile& profile)
{
    const QString& output = keys::section::Output;
    const QString& option = keys::section::Mp3Option;
    Mp3Settings settings;
    settings.frequency = profile.GetProfileInt(output, keys::output::Freq, 44100);
    settings.stereo = profile.GetProfileInt(output, keys::output::Channel, 0) != 0;
    settings.bitrate = profile.GetProfileInt(output, keys::output::Bitrate, 128);
    settings.original = profile.GetProfileInt(option, keys::mp3::bOriginal, 0) != 0;
    settings.crc = profile.GetProfileInt(option, keys::mp3::bCRC, 0) != 0;
    settings.copyright = profile.GetProfileInt(option, keys::mp3::bCopyright, 0) != 0;
    settings.vbr = profile.GetProfileInt(option, keys::mp3::bEnableVBR, 0) != 0;
    settings.vbrQuality = profile.GetProfileInt(option, keys::mp3::nVBRQuality, 5);
    return settings;
}

Mp3Settings bandMp3Settings(int frequency, int bitrate, int channel)
{
    Mp3Settings settings;
    settings.frequency = frequency;
    settings.bitrate = bitrate;
    settings.stereo = channel != 0;
    return settings;
}

} // namespace tw::output
