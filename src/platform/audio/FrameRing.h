#pragma once

#include <QtGlobal>

#include <vector>

namespace tw {

// A fixed-size ring of whole PCM frames between the producer and the device
// callback. Not synchronised: the device guards it with its own lock.
class FrameRing
{
public:
    void reset(int frameBytes, qint64 capacityFrames);
    void clear();

    qint64 frames() const { return m_usedBytes / m_frameBytes; }
    qint64 freeFrames() const { return (qint64(m_buffer.size()) - m_usedBytes) / m_frameBytes; }

    // Copies `count` frames in; the caller checks freeFrames() first.
    void put(const char* data, qint64 count);
    // Copies `count` frames out; the caller checks frames() first.
    void take(char* out, qint64 count);

private:
    std::vector<char> m_buffer;
    int m_frameBytes = 1;
    qint64 m_readIndex = 0;
    qint64 m_usedBytes = 0;
};

} // namespace tw
