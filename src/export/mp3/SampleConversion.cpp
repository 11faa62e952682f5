/*
 * Picks a conversion from the WAV's channel count and sample width, then turns raw little-endian
 * chunks into 16-bit encoder input. conversionFor chooses the case once, convertedSampleCount
 * sizes the output, and convertChunk fills it from 2 × items bytes.
 */
#include "export/mp3/SampleConversion.h"

#include <QtEndian>

namespace tw::mp3 {

namespace {

// Reads the index-th 16-bit little-endian sample, whatever the alignment of bytes.
qint16 sample16At(const char* bytes, qsizetype index)
{
    return qFromLittleEndian<qint16>(bytes + 2 * index);
}

// Unsigned 8-bit PCM centred on 128 becomes signed 16-bit: 0 gives -32768, 128 gives 0, 255 gives
// 32512.
qint16 widen8(char byte)
{
    return static_cast<qint16>((static_cast<int>(static_cast<quint8>(byte)) - 128) * 256);
}

} // namespace

Conversion conversionFor(int wavChannels, int wavBits, bool stereoOut)
{
    // Any width under 16 bits is treated as 8-bit; readWavHeader lets only 8 and 16 through.
    if (wavBits < 16) {
        if (wavChannels == 2)
            return stereoOut ? Conversion::Stereo8ToStereo : Conversion::Stereo8ToMono;
        return stereoOut ? Conversion::Mono8ToStereo : Conversion::Mono8ToMono;
    }
    if (wavChannels == 2 && !stereoOut)
        return Conversion::Stereo16ToMono;
    if (wavChannels == 1 && stereoOut)
        return Conversion::Mono16ToStereo;
    // Equal channel counts at 16 bits need only the byte order read.
    return Conversion::None;
}

qsizetype convertedSampleCount(Conversion conversion, qsizetype items)
{
    switch (conversion) {
    case Conversion::None:
    case Conversion::Stereo8ToMono:
        return items;
    case Conversion::Stereo16ToMono:
        return items / 2;
    case Conversion::Mono16ToStereo:
    case Conversion::Mono8ToMono:
    case Conversion::Stereo8ToStereo:
        return 2 * items;
    case Conversion::Mono8ToStereo:
        return 4 * items;
    }
    // Reached only for a value outside the enumeration.
    return items;
}

qsizetype convertChunk(Conversion conversion, const char* bytes, qsizetype items, qint16* out)
{
    const qsizetype count = convertedSampleCount(conversion, items);
    switch (conversion) {
    case Conversion::None:
        for (qsizetype i = 0; i < count; ++i)
            out[i] = sample16At(bytes, i);
        break;
    case Conversion::Stereo16ToMono:
        // A trailing half frame (a file cut mid-frame) has no partner and
        // is left out.
        for (qsizetype i = 0; i < count; ++i)
            out[i] = static_cast<qint16>(
                (static_cast<int>(sample16At(bytes, 2 * i)) + sample16At(bytes, 2 * i + 1)) >> 1);
        break;
    case Conversion::Mono16ToStereo:
        for (qsizetype i = 0; i < items; ++i)
            out[2 * i] = out[2 * i + 1] = sample16At(bytes, i);
        break;
    case Conversion::Mono8ToMono:
    case Conversion::Stereo8ToStereo:
        for (qsizetype i = 0; i < count; ++i)
            out[i] = widen8(bytes[i]);
        break;
    case Conversion::Stereo8ToMono:
        // Each item is one stereo frame. The sum of two unsigned bytes (0..510) is centred and
        // scaled in one step: 255 and 255 give 32512, 0 and 0 give -32768.
        for (qsizetype i = 0; i < count; ++i) {
            const int sum =
                static_cast<quint8>(bytes[2 * i]) + static_cast<quint8>(bytes[2 * i + 1]);
            out[i] = static_cast<qint16>((sum - 256) * 128);
        }
        break;
    case Conversion::Mono8ToStereo:
        // Each item holds two mono bytes, and each is widened and written to both channels, so one
        // item makes 4 samples.
        for (qsizetype i = 0; i < 2 * items; ++i)
            out[2 * i] = out[2 * i + 1] = widen8(bytes[i]);
        break;
    }
    return count;
}

} // namespace tw::mp3
