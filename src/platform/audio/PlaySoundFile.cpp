/*
 * Plays a sound file through an AudioDevice until it ends or a time limit passes. libsndfile
 * decodes the file into 16-bit frames in blocks, which are written to the device with the
 * generation read after open. An end marker at the final write position makes the marker handler
 * signal a condition variable, and the calling thread waits on it. On a time-out the device is
 * purged before returning.
 */
#include "platform/audio/AudioDevice.h"

#include <QFile>

#include <sndfile.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tw {

namespace {

struct SoundFile
{
    SNDFILE* handle = nullptr;
    SF_INFO info{};
    ~SoundFile()
    {
        if (handle)
            sf_close(handle);
    }
};

struct EndSignal
{
    std::mutex mutex;
    std::condition_variable reached;
    bool done = false;
};

constexpr quint64 kEndCookie = 1;

} // namespace

int PlaySoundFile(const QString& path, QString* errorText, int timeoutMs)
{
    SoundFile file;
    file.handle = sf_open(QFile::encodeName(path).constData(), SFM_READ, &file.info);
    // Files with more than two channels are refused before any device is opened, because only mono
    // and stereo frames are written.
    if (!file.handle || file.info.channels < 1 || file.info.channels > 2) {
        if (errorText)
            *errorText = QStringLiteral("Cannot play the sound file \"%1\": %2")
                             .arg(path,
                                  file.handle ? QStringLiteral("only mono and stereo are played")
                                              : QString::fromUtf8(sf_strerror(file.handle)));
        return kAudioErrFile;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A negative timeoutMs means no limit: timedOut then stays false, and the end is awaited
    // without a deadline.
    auto timedOut = [&] { return timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline; };

    EndSignal end;
    AudioDevice device;
    device.setMarkerHandler([&end](quint64 cookie, qint64) {
        if (cookie != kEndCookie)
            return;
        std::lock_guard lock(end.mutex);
        end.done = true;
        end.reached.notify_all();
    });
    // A small queue keeps the timeout responsive: write() returns within
    // a quarter second of the device having room.
    device.setQueueCapacity(file.info.samplerate / 4);
    const int opened = device.open(PcmFormat{file.info.samplerate, file.info.channels, 16}, errorText);
    if (opened < 0)
        return opened;

    const quint64 generation = device.generation();
    const sf_count_t blockFrames = 4096;
    std::vector<short> block(static_cast<size_t>(blockFrames * file.info.channels));
    for (;;) {
        if (timedOut()) {
            device.purge();
            return kAudioErrTimeout;
        }
        const sf_count_t frames = sf_readf_short(file.handle, block.data(), blockFrames);
        if (frames <= 0)
            break;
        const int written = device.write(block.data(),
                                         qsizetype(frames) * file.info.channels * qsizetype(sizeof(short)),
                                         generation);
        if (written < 0)
            return written;
    }
    // The marker sits just after the last written frame, so its report marks the end of what was
    // written.
    device.addMarker(device.writePosition(), kEndCookie, generation);

    std::unique_lock lock(end.mutex);
    if (timeoutMs < 0) {
        end.reached.wait(lock, [&] { return end.done; });
        return kAudioOk;
    }
    if (!end.reached.wait_until(lock, deadline, [&] { return end.done; })) {
        // The lock is released before purge, so a marker handler that runs meanwhile can take
        // end.mutex without waiting on this thread.
        lock.unlock();
        device.purge();
        return kAudioErrTimeout;
    }
    return kAudioOk;
}

} // namespace tw
