#pragma once

#include "band/handoff/HandoffFrame.h"

#include <QByteArray>

namespace tw::handoff {

// Cuts frames out of a byte stream as it arrives. A declared length beyond
// the limit, or too short to hold the header, makes the stream malformed for
// good: the connection is dropped without reading the body, so a peer can
// never make us hold more than one frame of at most the limit.
class FrameReader
{
public:
    enum class Status { NeedMore, FrameReady, Malformed };

    explicit FrameReader(qsizetype maxPayload) : m_maxPayload(maxPayload) {}

    void append(const QByteArray& bytes);
    // Takes the next complete frame out of the buffer.
    Status next(Frame* frame);
    bool malformed() const { return m_malformed; }
    // Bytes held that belong to no complete frame yet.
    qsizetype pending() const { return m_buffer.size() - m_offset; }

private:
    qsizetype m_maxPayload;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    bool m_malformed = false;
};

} // namespace tw::handoff
