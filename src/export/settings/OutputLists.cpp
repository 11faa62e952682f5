/*
 * Builds the fixed option lists from Latin-1 literals and maps WAV quality positions to and from
 * stream formats through the WAV format table.
 */
#include "export/settings/OutputLists.h"

#include "platform/wav/WavFormats.h"

namespace tw::output {

namespace {

QStringList fromLatin1(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

} // namespace

QStringList formatNames()
{
    return fromLatin1({"WAV", "MP3"});
}

QStringList outputFormatNames()
{
    // Extends formatNames, so positions 0 and 1 keep matching OutputFormat::Wav and
    // OutputFormat::Mp3.
    return formatNames() + fromLatin1({"Ogg Vorbis", "Opus", "FLAC"});
}

int maxQualityFor(OutputFormat format)
{
    switch (format) {
    case OutputFormat::OggVorbis:
        return kMaxVorbisQuality;
    case OutputFormat::Opus:
        return kMaxOpusQuality;
    case OutputFormat::Flac:
        return kMaxFlacLevel;
    default:
        return 0;
    }
}

// The 36 qualities are the WAV stream formats, in their order.
QStringList wavQualityNames()
{
    // Each name comes from WavFormatName at the same index, so list position and format index
    // coincide.
    QStringList names;
    for (int index = 0; index < kWavQualityCount; ++index)
        names << WavFormatName(index);
    return names;
}

QStringList writeSpeedNames()
{
    return fromLatin1({"1X", "2X", "4X", "8X", "16X", "32X", "64X", "128X", "256X"});
}

QStringList frequencyNames()
{
    return fromLatin1({"48000", "44100", "32000", "22050", "16000", "11025", "8000"});
}

QStringList bitrateNames()
{
    return fromLatin1({"320", "256", "224", "192", "160", "128", "112", "96", "80", "64", "56",
                       "48", "40", "32", "16"});
}

QStringList channelNames()
{
    return fromLatin1({"Mono", "Stereo"});
}

bool isWavQualityIndex(int index)
{
    return index >= 0 && index < kWavQualityCount;
}

WavFormat wavQualityFormat(int index)
{
    // Any index outside 0..35, a stored -1 included, maps to 22 050 Hz 16-bit mono.
    if (!isWavQualityIndex(index))
        return kVoiceOwnWavFormat;
    const PcmFormat format = WavFormatAt(index);
    return WavFormat{format.sampleRate, format.bitsPerSample, format.channels};
}

int wavQualityIndexOf(const WavFormat& format)
{
    // Linear search for the first matching entry; a format that is not in the table gives -1.
    for (int index = 0; index < kWavQualityCount; ++index) {
        if (wavQualityFormat(index) == format)
            return index;
    }
    return -1;
}

} // namespace tw::output
