#pragma once

#include "export/settings/OutputLists.h"

#include <QString>
#include <optional>

namespace tw {
class Profile;
}

// What the output settings dialog shows when it opens and what its OK
// stores: list positions, -1 meaning nothing selected.
namespace tw::output {

struct OutputChoices
{
    int format = static_cast<int>(OutputFormat::Wav);
    int wavQuality = -1; // -1: the voice gave no format, the list is empty
    int speed = kDefaultWriteSpeed;
    int frequency = kDefaultFrequencyPosition;
    int bitrate = kDefaultBitratePosition;
    int channel = 0;
    QString folder;
    // Ogg Vorbis, Opus and FLAC quality, and the subtitle files (a
    // SubtitleKinds mask) written beside the audio.
    int vorbisQuality = kDefaultVorbisQuality;
    int opusQuality = kDefaultOpusQuality;
    int flacLevel = kDefaultFlacLevel;
    int subtitles = 0;
};

// The positions to select for the stored "Output" values. voiceFormat is the
// current eSpeak NG voice's output format; without one the quality list
// stays empty. A stored value that names no list entry (hand-edited, or -1
// from an empty quality list) selects the default instead of leaving a list
// blank. A missing or empty "Folder" gives defaultFolder.
OutputChoices loadOutputChoices(const Profile& profile, const std::optional<WavFormat>& voiceFormat,
                                const QString& defaultFolder);

// Stores every choice in section "Output": positions for format, quality,
// speed and channel; the listed numbers for "Freq" and "Bitrate" (0 when
// nothing is selected); the libsndfile qualities and "Subtitles". Returns false when the store refused a value.
bool saveOutputChoices(const Profile& profile, const OutputChoices& choices);

// The list position for a stored frequency: the first entry beginning with
// its decimal text, as a list box's find-string searches. -1 when none.
int frequencyPositionOf(int hertz);
// The list position whose text equals the stored bit rate. -1 when none.
int bitratePositionOf(int kbps);

// The default output folder: the user's Documents folder, without a
// trailing separator.
QString defaultOutputFolder();

} // namespace tw::output
