/*
 * Parses MPEG layer III frame headers, counts the frames of a stream fed in slices, and rewrites
 * the Xing/Info and LAME tag of a first frame for a joined stream. FrameCounter gathers frame
 * offsets, the byte count and the audio CRC as pieces are appended. RewriteTag then writes these
 * into the kept tag frame, using ParseFrameHeader and TagOffsetIn to find the tag and Crc16 for
 * both checksums.
 */
#include "export/parallel/Mp3Frames.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace tw::parallel {

namespace {

// Kilobits per second by the header's 4-bit bitrate index; ParseFrameHeader refuses indexes 0 and
// 15.
constexpr int kBitratesMpeg1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                    112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// MPEG-1 rates by rate index; MPEG-2 halves them and MPEG-2.5 quarters them.
constexpr int kRates[3] = {44100, 48000, 32000};

// Offsets inside the tag, from its "Xing"/"Info" identifier.
constexpr int kFlagsAt = 4;
constexpr int kFramesAt = 8;
constexpr int kBytesAt = 12;
constexpr int kTocAt = 16;
constexpr int kLameAt = 120;
constexpr int kPeakAt = kLameAt + 11;
constexpr int kRadioGainAt = kLameAt + 15;
constexpr int kAudiophileGainAt = kLameAt + 17;
constexpr int kDelayPaddingAt = kLameAt + 21;
constexpr int kMusicLengthAt = kLameAt + 28;
constexpr int kMusicCrcAt = kLameAt + 32;
constexpr int kTagCrcAt = kLameAt + 34;
constexpr int kTocFlag = 4;

// Builds the byte table for the reflected CRC: 0xA001 is 0x8005 with its bits reversed.
std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 value = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? quint16((value >> 1) ^ 0xA001) : quint16(value >> 1);
        table[size_t(i)] = value;
    }
    return table;
}

} // namespace

bool ParseFrameHeader(const unsigned char* d, qsizetype available, Mp3FrameHeader* h)
{
    if (available < 4 || d[0] != 0xFF || (d[1] & 0xE0) != 0xE0)
        return false;
    const int version = (d[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (d[1] >> 1) & 3;   // 1 layer III
    const int bitrateIndex = d[2] >> 4;
    const int rateIndex = (d[2] >> 2) & 3;
    // Version 1 and rate index 3 are reserved, bitrate indexes 0 and 15 give no frame size, and
    // only layer III is accepted.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    h->mpeg1 = version == 3;
    h->sampleRate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int kbps = (h->mpeg1 ? kBitratesMpeg1 : kBitratesMpeg2)[bitrateIndex];
    h->samples = h->mpeg1 ? 1152 : 576;
    const int padding = (d[2] >> 1) & 1;
    // Frame size: MPEG-1 at 128 kbps and 44100 Hz gives 144 × 128000 / 44100 = 417 bytes, or 418
    // with the padding bit.
    h->bytes = (h->samples / 8) * kbps * 1000 / h->sampleRate + padding;
    h->channels = (d[3] >> 6) == 3 ? 1 : 2;
    // A clear protection bit means a 2-byte CRC follows the header.
    h->crc = (d[1] & 1) == 0;
    return h->bytes > 4;
}

int TagOffsetIn(const Mp3FrameHeader& h)
{
    // Side information size depends on the version and on mono or not; MPEG-1 stereo without CRC
    // puts the tag at 4 + 32 = 36.
    const int sideInfo = h.mpeg1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
    return 4 + (h.crc ? 2 : 0) + sideInfo;
}

bool HoldsTag(const QByteArray& frame)
{
    Mp3FrameHeader h;
    const auto* d = reinterpret_cast<const unsigned char*>(frame.constData());
    if (!ParseFrameHeader(d, frame.size(), &h) || frame.size() < h.bytes)
        return false;
    const int at = TagOffsetIn(h);
    // The frame must be long enough to hold the tag up to and including its CRC field, the last
    // field rewritten.
    if (at + kTagCrcAt + 2 > h.bytes)
        return false;
    const QByteArray id = frame.mid(at, 4);
    return id == "Xing" || id == "Info";
}

quint16 Crc16(quint16 crc, const unsigned char* data, qsizetype size)
{
    static const std::array<quint16, 256> table = makeCrcTable();
    for (qsizetype i = 0; i < size; ++i)
        crc = quint16((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
    return crc;
}

bool FrameCounter::feed(const unsigned char* data, qsizetype size)
{
    // The CRC covers every byte fed, headers included, however the stream is sliced.
    m_crc = Crc16(m_crc, data, size);
    qsizetype i = 0;
    while (i < size) {
        if (m_skip > 0) {
            const qsizetype step = std::min<qsizetype>(m_skip, size - i);
            m_skip -= step;
            i += step;
            continue;
        }
        // A header may arrive in two slices.
        const qsizetype need = 4 - m_pending.size();
        const qsizetype take = std::min(need, size - i);
        m_pending.append(reinterpret_cast<const char*>(data + i), take);
        i += take;
        if (m_pending.size() < 4)
            break;
        Mp3FrameHeader header;
        if (!ParseFrameHeader(reinterpret_cast<const unsigned char*>(m_pending.constData()), 4,
                              &header))
            return false;
        if (m_offsets.empty())
            m_first = header;
        // Offsets count from the first byte fed, so they are relative to the start of the counted
        // stream.
        m_offsets.push_back(quint32(m_bytes));
        m_bytes += header.bytes;
        // The rest of the frame after its 4 header bytes is skipped, which may reach across later
        // slices.
        m_skip = header.bytes - 4;
        m_pending.clear();
    }
    return true;
}

bool RewriteTag(QByteArray& frame, const JoinedStream& s)
{
    if (!HoldsTag(frame))
        return false;
    Mp3FrameHeader h;
    auto* d = reinterpret_cast<unsigned char*>(frame.data());
    ParseFrameHeader(d, frame.size(), &h);
    unsigned char* tag = d + TagOffsetIn(h);
    // The tag frame itself counts in the total size, and its bytes are added to each seek
    // position.
    const qint64 totalBytes = h.bytes + s.audioBytes;
    qToBigEndian<quint32>(quint32(s.audioFrames), tag + kFramesAt);
    qToBigEndian<quint32>(quint32(totalBytes), tag + kBytesAt);
    if ((qFromBigEndian<quint32>(tag + kFlagsAt) & kTocFlag) && s.frameOffsets &&
        !s.frameOffsets->empty()) {
        const auto& offsets = *s.frameOffsets;
        // Seek table: entry i is the position of the frame at i percent of the frames, as a
        // fraction of 256 of the file, capped at 255. With 1000 frames, entry 50 uses frame 500.
        for (int i = 0; i < 100; ++i) {
            const size_t frameIndex =
                std::min(offsets.size() - 1, size_t(double(i) / 100.0 * double(offsets.size())));
            const double at = double(h.bytes + offsets[frameIndex]);
            tag[kTocAt + i] = static_cast<unsigned char>(std::min(255.0, 256.0 * at / double(totalBytes)));
        }
    }
    if (std::memcmp(tag + kLameAt, "LAME", 4) == 0) {
        // The loudness LAME measured was of the first piece only.
        std::memset(tag + kPeakAt, 0, 4);
        std::memset(tag + kRadioGainAt, 0, 2);
        std::memset(tag + kAudiophileGainAt, 0, 2);
        const int padding = std::clamp(s.encoderPadding, 0, 0xFFF);
        // Delay and padding share three bytes as two 12-bit values; only the padding's 12 bits are
        // replaced and the delay's nibble is kept.
        tag[kDelayPaddingAt + 1] = static_cast<unsigned char>((tag[kDelayPaddingAt + 1] & 0xF0) | (padding >> 8));
        tag[kDelayPaddingAt + 2] = static_cast<unsigned char>(padding & 0xFF);
        qToBigEndian<quint32>(quint32(totalBytes), tag + kMusicLengthAt);
        qToBigEndian<quint16>(s.audioCrc, tag + kMusicCrcAt);
        const qsizetype crcEnd = (tag + kTagCrcAt) - d;
        // The tag CRC covers the frame from its first byte up to the CRC field, so it is computed
        // after every other change.
        qToBigEndian<quint16>(Crc16(0, d, crcEnd), tag + kTagCrcAt);
    }
    return true;
}

} // namespace tw::parallel
