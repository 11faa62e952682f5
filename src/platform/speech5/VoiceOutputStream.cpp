/*
 * Guards a WavWriter with a mutex so the synthesis thread's writes never overlap the owner's bind,
 * close and queries. The first stream failure is kept in m_result and reported by later writes and
 * close. A stream binds to a file once.
 */
#include "platform/speech5/VoiceOutputStream.h"

#include "platform/speech5/VoiceTypes.h"

namespace tw {

WavFileStream::~WavFileStream()
{
    close();
}

int WavFileStream::bindToFile(const QString& path, const PcmFormat& format)
{
    std::lock_guard lock(m_mutex);
    // A second bind leaves the first file untouched.
    if (m_bound)
        return kVoiceErrArgument;
    // The writer's input format is its default, the voice's 22 050 Hz 16-bit mono output.
    if (m_writer.open(path, format) < 0) {
        m_result = kVoiceErrStream;
        return m_result;
    }
    m_format = format;
    m_bound = true;
    m_result = kVoiceOk;
    return kVoiceOk;
}

int WavFileStream::close()
{
    std::lock_guard lock(m_mutex);
    // finish runs only while the file is open, so repeated closes return the stored result without
    // touching the file.
    if (m_writer.isOpen() && m_writer.finish() < 0)
        m_result = kVoiceErrStream;
    return m_result;
}

bool WavFileStream::isBound() const
{
    std::lock_guard lock(m_mutex);
    return m_bound;
}

PcmFormat WavFileStream::format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

QString WavFileStream::path() const
{
    std::lock_guard lock(m_mutex);
    return m_writer.path();
}

QString WavFileStream::errorText() const
{
    std::lock_guard lock(m_mutex);
    return m_writer.errorText();
}

bool WavFileStream::write(const qint16* samples, qint64 frames)
{
    std::lock_guard lock(m_mutex);
    // A failure stays in m_result, so every later write is refused without reaching the writer.
    if (m_result < 0 || !m_writer.isOpen())
        return false;
    if (m_writer.write(samples, frames) < 0) {
        m_result = kVoiceErrStream;
        return false;
    }
    return true;
}

} // namespace tw
