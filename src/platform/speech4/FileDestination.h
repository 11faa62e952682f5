#pragma once

#include "platform/speech4/AudioSink.h"
#include "platform/speech4/Speech4.h"
#include "platform/wav/WavWriter.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace tw::speech4 {

// A WAV file as an engine destination. Audio is accepted at the real-time
// factor (0x0100 = as fast as it would play, 0 = as fast as it comes), in
// small slices, so markers are reported at about the time the audio would
// have been heard. Writes without an open file (before Set, after Flush) are
// counted and dropped, and their markers still reported, so a reading always
// ends.
class FileDestination final : public IAudioFile, private AudioSink
{
public:
    FileDestination() = default;
    ~FileDestination() override;

    int Set(const QString& path, quint32 flags) override;
    int RealTimeSet(quint16 factor) override;
    int RealTimeGet(quint16* factor) override;
    int Flush() override;
    AudioSink* Sink() override { return this; }

    // Why the last Set or Flush failed.
    QString errorText() const;

private:
    using Clock = std::chrono::steady_clock;

    int open(const PcmFormat& format, QString* errorText) override;
    void setMarkerHandler(MarkerHandler handler) override;
    quint64 generation() const override;
    qint64 writePosition() const override;
    int write(const void* pcm, qsizetype bytes, quint64 generation) override;
    int addMarker(qint64 frame, quint64 cookie, quint64 generation) override;
    void pause() override;
    void resume() override;
    void purge() override;
    qint64 playedPosition() const override;

    // Waits until a slice ending at `frames` may be taken; false on purge.
    bool waitForSlot(std::unique_lock<std::mutex>& lock, qint64 frames, quint64 generation);
    void writeToFile(const qint16* samples, qint64 frames);
    std::vector<quint64> takeDueMarkers();
    void report(const std::vector<quint64>& cookies);

    // The file and its state; taken alone, or after m_mutex is released.
    mutable std::mutex m_fileMutex;
    WavWriter m_wav;
    QString m_error;
    bool m_failed = false;

    // Positions, pacing and markers.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    PcmFormat m_format{22050, 1, 16};
    quint16 m_realTime = 0x0100;
    bool m_paused = false;
    quint64 m_generation = 1;
    qint64 m_written = 0;
    Clock::time_point m_paceStart{};
    qint64 m_paceFrames = 0;
    std::multimap<qint64, quint64> m_markers;

    std::mutex m_handlerMutex;
    MarkerHandler m_handler;
};

} // namespace tw::speech4
