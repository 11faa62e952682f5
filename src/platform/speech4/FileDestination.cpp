/*
 * Accepts audio into a WavWriter while keeping a frame count, a pacing clock and a map of pending
 * markers under m_mutex. The file sits under m_fileMutex and the marker handler under
 * m_handlerMutex, and m_mutex and m_fileMutex are taken one after the other, never together.
 * write() cuts its input into slices, waits in waitForSlot until pacing allows each one, writes
 * it, advances the count and then reports the markers it has passed. purge() bumps the generation
 * and drops pending markers, which turns waiting and later writes of the old generation into
 * kAudioPurged.
 */
#include "platform/speech4/FileDestination.h"

#include "platform/audio/AudioDevice.h"

#include <algorithm>

namespace tw::speech4 {

namespace {

// Slices of 20 ms keep marker reports close to the audio at real time.
constexpr qint64 kSliceMs = 20;
// Falling further behind than this (a pause, a slow utterance, an idle gap)
// restarts the pacing instead of catching up in a burst.
constexpr auto kMaxLag = std::chrono::milliseconds(100);

} // namespace

FileDestination::~FileDestination()
{
    // The handler is detached before anything else, so no report runs during destruction; the file
    // is finished after that.
    setMarkerHandler(nullptr);
    Flush();
}

int FileDestination::Set(const QString& path, quint32 /*flags*/)
{
    PcmFormat format;
    {
        // The format is copied out under m_mutex, and that lock is released before m_fileMutex is
        // taken, which keeps the two locks apart.
        std::lock_guard lock(m_mutex);
        format = m_format;
    }
    std::lock_guard lock(m_fileMutex);
    // A file that is still open is finished first, so switching files leaves the earlier one
    // complete.
    if (m_wav.isOpen())
        m_wav.finish();
    m_failed = false;
    m_error.clear();
    if (path.isEmpty() || m_wav.open(path, format, format) != kWavOk) {
        m_error = path.isEmpty() ? QStringLiteral("No file name given.") : m_wav.errorText();
        return kErrFile;
    }
    return kOk;
}

int FileDestination::RealTimeSet(quint16 factor)
{
    std::lock_guard lock(m_mutex);
    // Restarting the pacing from now makes the new factor apply from the next slice, and the
    // notify wakes a writer that is waiting for a slot under the old factor.
    m_realTime = factor;
    m_paceFrames = 0;
    m_paceStart = Clock::now();
    m_changed.notify_all();
    return kOk;
}

int FileDestination::RealTimeGet(quint16* factor)
{
    if (!factor)
        return kErrInvalidArg;
    std::lock_guard lock(m_mutex);
    *factor = m_realTime;
    return kOk;
}

int FileDestination::Flush()
{
    std::lock_guard lock(m_fileMutex);
    // A failure recorded by an earlier write stays, so Flush reports kErrFile until the next Set
    // clears it.
    if (m_wav.isOpen() && m_wav.finish() != kWavOk) {
        m_failed = true;
        m_error = m_wav.errorText();
    }
    return m_failed ? kErrFile : kOk;
}

QString FileDestination::errorText() const
{
    std::lock_guard lock(m_fileMutex);
    return m_error;
}

int FileDestination::open(const PcmFormat& format, QString* /*errorText*/)
{
    std::lock_guard lock(m_mutex);
    // Only 16-bit formats are accepted because write() reads the data as qint16; the format is
    // kept for the pacing and for the file that Set opens.
    if (!format.isValid() || format.bitsPerSample != 16)
        return kAudioErrFormat;
    m_format = format;
    return kAudioOk;
}

void FileDestination::setMarkerHandler(MarkerHandler handler)
{
    std::lock_guard lock(m_handlerMutex);
    m_handler = std::move(handler);
}

quint64 FileDestination::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

qint64 FileDestination::writePosition() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

qint64 FileDestination::playedPosition() const
{
    // Audio counts as heard once it is written, so the played and written positions are the same.
    return writePosition();
}

bool FileDestination::waitForSlot(std::unique_lock<std::mutex>& lock, qint64 frames,
                                  quint64 generation)
{
    for (;;) {
        if (generation != m_generation)
            return false;
        if (m_paused) {
            m_changed.wait(lock);
            continue;
        }
        // A factor of 0 means no pacing, and the slice may go at once.
        if (m_realTime == 0)
            return true;
        // The factor is in steps of 1/256: at 22050 Hz a factor of 0x0200 gives 44100 frames per
        // second, so a 441-frame slice is due 10 ms after the one before it.
        const double framesPerSecond = m_format.sampleRate * (m_realTime / 256.0);
        const auto due =
            m_paceStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                              (m_paceFrames + frames) / framesPerSecond));
        const auto now = Clock::now();
        // When more than 100 ms late, pacing restarts from now instead of letting the backlog
        // through at once.
        if (due + kMaxLag < now) {
            m_paceStart = now;
            m_paceFrames = 0;
            continue;
        }
        if (due <= now)
            return true;
        // wait_until releases the lock, and purge, resume and RealTimeSet notify, so after each
        // wake the loop checks the generation and the pause again.
        m_changed.wait_until(lock, due);
    }
}

int FileDestination::write(const void* pcm, qsizetype bytes, quint64 generation)
{
    const auto* samples = static_cast<const qint16*>(pcm);
    const int frameBytes = m_format.bytesPerFrame();
    // A trailing partial frame is ignored.
    qint64 left = bytes / frameBytes;
    while (left > 0) {
        qint64 n = 0;
        {
            std::unique_lock lock(m_mutex);
            // Paced audio goes in short slices so its markers come about when
            // the audio would be heard; unpaced audio goes in one piece.
            n = m_realTime == 0 ? left
                                : std::min(left, std::max<qint64>(1, m_format.sampleRate * kSliceMs / 1000));
            // At 22050 Hz a paced slice is 22050 * 20 / 1000 = 441 frames; the floor of 1 keeps a
            // very low rate from giving a zero-frame slice that would never advance.
            if (!waitForSlot(lock, n, generation))
                return kAudioPurged;
        }
        // The file is written outside the position lock, so the owning
        // thread reading the position for an event's time stamp never waits
        // for the disk.
        writeToFile(samples, n);
        std::vector<quint64> due;
        {
            std::lock_guard lock(m_mutex);
            m_written += n;
            m_paceFrames += n;
            // Markers are taken in the same locked step that advances the count, and they are
            // reported only after the lock is released, so the handler runs with no position lock
            // held.
            due = takeDueMarkers();
        }
        // The pointer moves by samples, not frames: n frames of a stereo format are 2n samples.
        samples += n * m_format.channels;
        left -= n;
        report(due);
    }
    return kAudioOk;
}

void FileDestination::writeToFile(const qint16* samples, qint64 frames)
{
    std::lock_guard lock(m_fileMutex);
    // After the first failed write, later writes are skipped and the error is kept for errorText,
    // while the count and markers still advance so the reading ends.
    if (m_wav.isOpen() && !m_failed && m_wav.write(samples, frames) != kWavOk) {
        m_failed = true;
        m_error = m_wav.errorText();
    }
}

int FileDestination::addMarker(qint64 frame, quint64 cookie, quint64 generation)
{
    std::vector<quint64> due;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return kAudioPurged;
        // A marker at or before the written position comes due at once, for example one added at
        // frame 0 before any audio.
        m_markers.emplace(frame, cookie);
        due = takeDueMarkers();
    }
    report(due);
    return kAudioOk;
}

std::vector<quint64> FileDestination::takeDueMarkers()
{
    std::vector<quint64> due;
    // upper_bound takes every marker whose frame is at most m_written, and markers with equal
    // frames keep their insertion order.
    auto end = m_markers.upper_bound(m_written);
    for (auto it = m_markers.begin(); it != end; ++it)
        due.push_back(it->second);
    m_markers.erase(m_markers.begin(), end);
    return due;
}

void FileDestination::report(const std::vector<quint64>& cookies)
{
    if (cookies.empty())
        return;
    // The handler lock is held across the calls, so setMarkerHandler(nullptr) returns only after a
    // report in progress has ended.
    std::lock_guard lock(m_handlerMutex);
    if (!m_handler)
        return;
    for (quint64 cookie : cookies)
        m_handler(cookie);
}

void FileDestination::pause()
{
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void FileDestination::resume()
{
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_changed.notify_all();
}

void FileDestination::purge()
{
    std::lock_guard lock(m_mutex);
    // Positions are not reset, so the next generation continues from the same written count.
    ++m_generation;
    m_markers.clear();
    m_changed.notify_all();
}

} // namespace tw::speech4
