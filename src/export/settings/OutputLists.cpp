#include "export/settings/OutputLists.h"

#include <array>

namespace tw::output {

namespace {

struct RateName
{
    int hertz;
    const char* label;
};

constexpr std::array<RateName, 9> kWavRates{{{8000, "8kHz"},
                                             {11025, "11kHz"},
                                             {12000, "12kHz"},
                                             {16000, "16kHz"},
                                             {22050, "22kHz"},
                                             {24000, "24kHz"},
                                             {32000, "32kHz"},
                                             {44100, "44kHz"},
                                             {48000, "48kHz"}}};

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

QStringList wavQualityNames()
{
    QStringList names;
    for (const RateName& rate : kWavRates) {
        const QString prefix = QString::fromLatin1(rate.label);
        names << prefix + QStringLiteral(" 8 Bit Mono") << prefix + QStringLiteral(" 8 Bit Stereo")
              << prefix + QStringLiteral(" 16 Bit Mono")
              << prefix + QStringLiteral(" 16 Bit Stereo");
    }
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
    if (!isWavQualityIndex(index))
        return kVoiceOwnWavFormat;
    return WavFormat{kWavRates[static_cast<size_t>(index / 4)].hertz, (index & 2) ? 16 : 8,
                     (index & 1) ? 2 : 1};
}

int wavQualityIndexOf(const WavFormat& format)
{
    for (int index = 0; index < kWavQualityCount; ++index) {
        if (wavQualityFormat(index) == format)
            return index;
    }
    return -1;
}

} // namespace tw::output
