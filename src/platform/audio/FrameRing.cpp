/*
 * Keeps whole frames in a byte ring. reset sizes the buffer, put appends after the used bytes and
 * take removes from the read index; each copy is split into two runs where it wraps past the
 * buffer end. The used byte count is the only fill state, so a full ring and an empty one are told
 * apart without a spare slot.
 */
#include "platform/audio/FrameRing.h"

#include <algorithm>
#include <cstring>

namespace tw {

void FrameRing::reset(int frameBytes, qint64 capacityFrames)
{
    m_frameBytes = std::max(frameBytes, 1);
    // Both the frame size and the capacity are raised to at least 1, so the buffer is never empty
    // and the modulo in put and take never divides by zero.
    m_buffer.assign(static_cast<size_t>(std::max<qint64>(capacityFrames, 1) * m_frameBytes), 0);
    clear();
}

void FrameRing::clear()
{
    m_readIndex = 0;
    m_usedBytes = 0;
}

void FrameRing::put(const char* data, qint64 count)
{
    const qint64 size = qint64(m_buffer.size());
    qint64 bytes = count * m_frameBytes;
    qint64 writeIndex = (m_readIndex + m_usedBytes) % size;
    while (bytes > 0) {
        const qint64 run = std::min(bytes, size - writeIndex);
        std::memcpy(m_buffer.data() + writeIndex, data, static_cast<size_t>(run));
        data += run;
        bytes -= run;
        m_usedBytes += run;
        writeIndex = (writeIndex + run) % size;
    }
}

void FrameRing::take(char* out, qint64 count)
{
    const qint64 size = qint64(m_buffer.size());
    qint64 bytes = count * m_frameBytes;
    while (bytes > 0) {
        const qint64 run = std::min(bytes, size - m_readIndex);
        std::memcpy(out, m_buffer.data() + m_readIndex, static_cast<size_t>(run));
        out += run;
        bytes -= run;
        m_usedBytes -= run;
        m_readIndex = (m_readIndex + run) % size;
    }
}

} // namespace tw
