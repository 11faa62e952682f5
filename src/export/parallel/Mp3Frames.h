#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// The MPEG audio layer III frames of an MP3 stream as LAME writes them, and
// the Xing/Info tag LAME puts into the first frame: enough to join pieces
// encoded separately into one file with one tag that describes it whole.
namespace tw::parallel {

struct Mp3FrameHeader
{
    int bytes = 0;   // the whole frame, header included
    int samples = 0; // per channel: 1152 (MPEG-1) or 576
    int sampleRate = 0;
    int channels = 0;
    bool mpeg1 = true;
    bool crc = false;
};

// Reads the 4-byte frame header at `data`; false when it is none.
bool ParseFrameHeader(const unsigned char* data, qsizetype available, Mp3FrameHeader* header);

// Where the Xing/Info tag starts inside a frame with this header.
int TagOffsetIn(const Mp3FrameHeader& header);

// True when the frame at the start of `frame` holds a Xing/Info tag.
bool HoldsTag(const QByteArray& frame);

// CRC-16 as the LAME tag uses it (polynomial 0x8005, reflected, from 0).
quint16 Crc16(quint16 crc, const unsigned char* data, qsizetype size);

// Counts frames in a stream fed in arbitrary slices, keeping each frame's
// offset for the seek table and the CRC of the audio bytes.
class FrameCounter
{
public:
    // Bytes of the stream in order; false when they stop being frames.
    bool feed(const unsigned char* data, qsizetype size);
    bool atFrameBoundary() const { return m_pending.isEmpty() && m_skip == 0; }

    qint64 frames() const { return qint64(m_offsets.size()); }
    qint64 bytes() const { return m_bytes; }
    quint16 crc() const { return m_crc; }
    const std::vector<quint32>& offsets() const { return m_offsets; }
    const Mp3FrameHeader& firstHeader() const { return m_first; }

private:
    QByteArray m_pending; // a frame header split between two slices
    qint64 m_skip = 0;    // rest of the current frame
    qint64 m_bytes = 0;
    quint16 m_crc = 0;
    std::vector<quint32> m_offsets;
    Mp3FrameHeader m_first;
};

// What the tag of the joined file says.
struct JoinedStream
{
    qint64 audioFrames = 0; // frames after the tag frame
    qint64 audioBytes = 0;  // their bytes
    quint16 audioCrc = 0;
    int encoderPadding = 0; // of the last piece
    const std::vector<quint32>* frameOffsets = nullptr; // from the tag frame's end
};

// Rewrites the tag in `tagFrame` (the first frame of the first piece) for
// the whole joined stream: frame and byte counts, seek table, the last
// piece's padding, music length and CRC, and the tag's own CRC. False when
// the frame holds no tag.
bool RewriteTag(QByteArray& tagFrame, const JoinedStream& stream);

} // namespace tw::parallel
