/*
 * Maps the 36 format indexes to and from PcmFormat by arithmetic on the index over a nine-entry
 * rate table, and builds display names from each rate's label.
 */
#include "platform/wav/WavFormats.h"

#include <array>

namespace tw {

namespace {

struct RateEntry
{
    int hertz;
    const char* label;
};

// The table's order is the rate position, so index / 4 selects the row.
constexpr std::array<RateEntry, 9> kRates{{{8000, "8kHz"},
                                           {11025, "11kHz"},
                                           {12000, "12kHz"},
                                           {16000, "16kHz"},
                                           {22050, "22kHz"},
                                           {24000, "24kHz"},
                                           {32000, "32kHz"},
                                           {44100, "44kHz"},
                                           {48000, "48kHz"}}};

bool inRange(int index)
{
    return index >= 0 && index < kWavFormatCount;
}

} // namespace

PcmFormat WavFormatAt(int index)
{
    if (!inRange(index))
        return PcmFormat{0, 0, 0};
    // Example: index 7 gives 7 / 4 = 1 (11 025 Hz), bit 0 set (stereo) and bit 1 set (16 bits).
    return PcmFormat{kRates[size_t(index / 4)].hertz, (index & 1) ? 2 : 1, (index & 2) ? 16 : 8};
}

int WavFormatIndexOf(const PcmFormat& format)
{
    // A linear scan of all 36 formats; a format outside them, such as 22 050 Hz 24-bit, gives -1.
    for (int i = 0; i < kWavFormatCount; ++i)
        if (WavFormatAt(i) == format)
            return i;
    return -1;
}

QString WavFormatName(int index)
{
    if (!inRange(index))
        return {};
    const PcmFormat format = WavFormatAt(index);
    // Example: index 7 gives "11kHz 16 Bit Stereo".
    return QStringLiteral("%1 %2 Bit %3")
        .arg(QLatin1String(kRates[size_t(index / 4)].label))
        .arg(format.bitsPerSample)
        .arg(format.channels == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono"));
}

} // namespace tw
