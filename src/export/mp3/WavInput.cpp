#include "export/mp3/WavInput.h"

namespace tw::mp3 {

namespace {
// How long the encoder, having caught up with the writer, waits for it.
constexpr int kWriterWaitMs = 10;
} // namespace

WavInput::WavInput(const QString& path, GrowingWav* growing, EncodeProgress* progress)
    : m_file(path), m_growing(growing), m_progress(progress)
{
    if (m_growing)
        m_state = GrowingWav::State::Writing;
}

bool WavInput::open()
{
    // Unbuffered: a buffered device that has met the end of a growing file
    // would not look again.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    if (!m_growing)
        m_finalSize = m_file.size();
    return true;
}

bool WavInput::writing() const
{
    return m_growing && m_state == GrowingWav::State::Writing;
}

void WavInput::poll(int waitMs)
{
    m_state = m_growing->poll(waitMs);
    if (m_state == GrowingWav::State::Complete)
        m_finalSize = m_file.size();
}

WavInput::Read WavInput::read(char* into, qint64 wanted, qint64* got)
{
    *got = 0;
    // Asked before reading: the writer's end is noticed (and the file's
    // final size known) while the encoder is still behind it.
    if (writing())
        poll(0);
    for (;;) {
        const qint64 n = m_file.read(into + *got, wanted - *got);
        if (n < 0)
            return Read::ReadError;
        *got += n;
        if (*got == wanted)
            return Read::Ok;
        if (m_state == GrowingWav::State::Failed)
            return Read::WriterFailed;
        if (!writing())
            return Read::Ok; // the end of a complete file
        if (n > 0)
            continue; // the writer may have added more meanwhile
        if (m_progress && m_progress->stopRequested())
            return Read::Stopped;
        poll(kWriterWaitMs);
    }
}

void WavInput::settle(bool stopped)
{
    while (writing()) {
        if (stopped || (m_progress && m_progress->stopRequested())) {
            m_growing->abandon();
            m_state = GrowingWav::State::Failed;
            return;
        }
        poll(kWriterWaitMs);
    }
}

} // namespace tw::mp3
