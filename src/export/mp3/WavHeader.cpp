/*
 * Checks the fixed 44-byte header layout and reads channels, rate and sample width from it,
 * little-endian.
 */
#include "export/mp3/WavHeader.h"

#include <QtEndian>
#include <cstring>

namespace tw::mp3 {

namespace {

constexpr quint16 kPcmFormatTag = 1;

bool hasTag(const char* bytes, int offset, const char* tag)
{
    return std::memcmp(bytes + offset, tag, std::strlen(tag)) == 0;
}

quint16 u16At(const char* bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes + offset);
}

quint32 u32At(const char* bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes + offset);
}

} // namespace

WavHeaderCheck readWavHeader(const char* bytes, qint64 size, WavHeader* header)
{
    if (size < kWavHeaderSize)
        return WavHeaderCheck::Truncated;
    // The fmt chunk must be exactly 16 bytes of PCM, and the data chunk must follow it directly at
    // offset 36.
    if (!hasTag(bytes, 0, "RIFF") || !hasTag(bytes, 8, "WAVEfmt ") || u32At(bytes, 16) != 16 ||
        u16At(bytes, 20) != kPcmFormatTag || !hasTag(bytes, 36, "data"))
        return WavHeaderCheck::NotCanonical;

    // The fields are stored before the checks, so an Unsupported result still leaves them filled.
    header->channels = u16At(bytes, 22);
    const quint32 rate = u32At(bytes, 24);
    // A rate of 0 or above 768000 is stored as 0, which the check below turns into Unsupported.
    header->sampleRate = rate > 0 && rate <= 768000 ? static_cast<int>(rate) : 0;
    header->bitsPerSample = u16At(bytes, 34);
    const bool channelsOk = header->channels == 1 || header->channels == 2;
    const bool bitsOk = header->bitsPerSample == 8 || header->bitsPerSample == 16;
    if (!channelsOk || !bitsOk || header->sampleRate == 0)
        return WavHeaderCheck::Unsupported;
    return WavHeaderCheck::Canonical;
}

} // namespace tw::mp3
