/*
 * Converts between the stored "Output" entries and the output dialog's list positions.
 * loadOutputChoices reads each entry with a sentinel, looks frequency and bit rate up by their
 * list text, and falls back to a default for anything unlisted. saveOutputChoices writes positions
 * back, except frequency and bit rate, which are stored as the listed numbers. The libsndfile
 * qualities and subtitles are taken from readOutputSettings.
 */
#include "export/settings/OutputChoices.h"

#include "export/settings/OutputSettings.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shell/ProgramPaths.h"

namespace tw::output {

namespace {

constexpr int kMissing = -1;

// Read with a sentinel rather than the setting's default: a missing choice
// selects a list position of its own, not the value the default names.
int readInt(const Profile& profile, const QString& entry)
{
    return profile.GetProfileInt(keys::section::Output, entry, kMissing);
}

// Any position outside 0..listSize-1, the kMissing sentinel included, gives fallback.
int positionOrDefault(int stored, int listSize, int fallback)
{
    return (stored >= 0 && stored < listSize) ? stored : fallback;
}

// Without a voice format the profile is not read and -1 leaves the list empty. Otherwise an
// unlisted stored value selects the voice format's own position, or 0 when that format is not
// among the 36.
int wavQualityChoice(const Profile& profile, const std::optional<WavFormat>& voiceFormat)
{
    if (!voiceFormat)
        return -1;
    const int voiceIndex = wavQualityIndexOf(*voiceFormat);
    const int fallback = voiceIndex >= 0 ? voiceIndex : 0;
    return positionOrDefault(readInt(profile, keys::output::WAV), kWavQualityCount, fallback);
}

// Parses the list text at position, so 0 in frequencyNames gives 48000; a position outside the
// list, such as -1, gives 0.
int numberAt(const QStringList& list, int position)
{
    return (position >= 0 && position < list.size()) ? list.at(position).toInt() : 0;
}

} // namespace

// Prefix match on the decimal text, first entry wins: 22050 gives position 3, and 4800 would match
// "48000" at position 0.
int frequencyPositionOf(int hertz)
{
    const QString text = QString::number(hertz);
    const QStringList names = frequencyNames();
    for (int position = 0; position < names.size(); ++position) {
        if (names.at(position).startsWith(text, Qt::CaseInsensitive))
            return position;
    }
    return -1;
}

// Exact text match: 32 gives position 13, while 33 finds nothing and returns -1.
int bitratePositionOf(int kbps)
{
    const QString text = QString::number(kbps);
    const QStringList names = bitrateNames();
    for (int position = 0; position < names.size(); ++position) {
        if (names.at(position).compare(text, Qt::CaseInsensitive) == 0)
            return position;
    }
    return -1;
}

OutputChoices loadOutputChoices(const Profile& profile, const std::optional<WavFormat>& voiceFormat,
                                const QString& defaultFolder)
{
    OutputChoices choices;
    choices.format = positionOrDefault(readInt(profile, keys::output::Format),
                                       static_cast<int>(outputFormatNames().size()), 0);
    choices.wavQuality = wavQualityChoice(profile, voiceFormat);
    choices.speed =
        positionOrDefault(readInt(profile, keys::output::Speed),
                          static_cast<int>(writeSpeedNames().size()), kDefaultWriteSpeed);

    const int freq = readInt(profile, keys::output::Freq);
    // A missing entry goes straight to the default. Any other stored number that matches no entry
    // also falls back to it.
    const int freqPosition = freq == kMissing ? -1 : frequencyPositionOf(freq);
    choices.frequency = freqPosition >= 0 ? freqPosition : kDefaultFrequencyPosition;

    const int bitrate = readInt(profile, keys::output::Bitrate);
    const int bitratePosition = bitrate == kMissing ? -1 : bitratePositionOf(bitrate);
    choices.bitrate = bitratePosition >= 0 ? bitratePosition : kDefaultBitratePosition;

    choices.channel = positionOrDefault(readInt(profile, keys::output::Channel),
                                        static_cast<int>(channelNames().size()), 0);

    // An empty folder read from the profile is replaced by the caller's defaultFolder.
    choices.folder = profile.Read(setting::output::Folder);
    if (choices.folder.isEmpty())
        choices.folder = defaultFolder;

    // Taken through readOutputSettings, so the qualities arrive clamped to their ranges and
    // subtitles masked to the LRC and SRT bits.
    const OutputSettings stored = readOutputSettings(profile);
    choices.vorbisQuality = stored.vorbisQuality;
    choices.opusQuality = stored.opusQuality;
    choices.flacLevel = stored.flacLevel;
    choices.subtitles = stored.subtitles;
    return choices;
}

bool saveOutputChoices(const Profile& profile, const OutputChoices& choices)
{
    const QString& section = keys::section::Output;
    // Each write is attempted even after an earlier one fails, and the result is false if any
    // write failed.
    bool stored = profile.WriteProfileInt(section, keys::output::Format, choices.format);
    stored &= profile.WriteProfileInt(section, keys::output::WAV, choices.wavQuality);
    stored &= profile.WriteProfileInt(section, keys::output::Speed, choices.speed);
    // Frequency and bit rate are written as the numbers their positions list, so position 4 stores
    // 16000 and -1 stores 0.
    stored &= profile.WriteProfileInt(section, keys::output::Freq,
                                      numberAt(frequencyNames(), choices.frequency));
    stored &= profile.WriteProfileInt(section, keys::output::Bitrate,
                                      numberAt(bitrateNames(), choices.bitrate));
    stored &= profile.WriteProfileInt(section, keys::output::Channel, choices.channel);
    stored &= profile.WriteProfileString(section, keys::output::Folder, choices.folder);
    stored &= profile.WriteProfileInt(section, keys::output::VorbisQuality, choices.vorbisQuality);
    stored &= profile.WriteProfileInt(section, keys::output::OpusQuality, choices.opusQuality);
    stored &= profile.WriteProfileInt(section, keys::output::FlacLevel, choices.flacLevel);
    stored &= profile.WriteProfileInt(section, keys::output::Subtitles, choices.subtitles);
    return stored;
}

QString defaultOutputFolder()
{
    QString folder = ProgramPaths::documentsFolder();
    // The size check keeps a bare "/" as it is.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace tw::output
