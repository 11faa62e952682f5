/*
 * Buffers incoming bytes and hands out whole frames one at a time: append adds bytes at the end,
 * and next parses from m_offset and moves it past each frame it returns. Consumed bytes are
 * dropped lazily, in append or once everything is read. After one bad length the reader stays
 * malformed, and both calls do nothing more.
 */
#include "band/handoff/FrameReader.h"

#include <QtEndian>

namespace tw::handoff {

void FrameReader::append(const QByteArray& bytes)
{
    if (m_malformed)
        return;
    // Drop what earlier frames used before the buffer grows.
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

FrameReader::Status FrameReader::next(Frame* frame)
{
    if (m_malformed)
        return Status::Malformed;
    if (pending() < kLengthBytes)
        return Status::NeedMore;
    const char* p = m_buffer.constData() + m_offset;
    const quint64 length = qFromLittleEndian<quint32>(p);
    // The length counts the 8 header bytes plus the payload, so with a 65536 limit, 7 and 65545
    // are both rejected before any body is read.
    if (length < quint64(kHeaderBytes) || length > quint64(kHeaderBytes + m_maxPayload)) {
        m_malformed = true;
        m_buffer.clear();
        m_offset = 0;
        return Status::Malformed;
    }
    // pending() is at least 4 here, so the subtraction cannot go negative.
    if (quint64(pending() - kLengthBytes) < length)
        return Status::NeedMore;
    frame->message = qFromLittleEndian<quint32>(p + 4);
    frame->code = qFromLittleEndian<quint32>(p + 8);
    const qsizetype payloadSize = qsizetype(length) - kHeaderBytes;
    frame->payload = QByteArray(p + kLengthBytes + kHeaderBytes, payloadSize);
    // Skips the 4-byte length word and the body it declared.
    m_offset += kLengthBytes + qsizetype(length);
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return Status::FrameReady;
}

} // namespace tw::handoff
