#pragma once

#include "platform/speech4/FliteSynthesizer.h"
#include "platform/speech4/FliteVoices.h"
#include "platform/speech4/Speech4.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tw::speech4 {

class AudioSink;

// An opened Flite mode. The owning thread queues texts; one worker thread
// synthesises them in order into the destination, stamping every event as a
// marker at its audio position; the destination reports each marker when
// its audio has been played (or written), and the event is then delivered
// on the owning thread through a queued call.
class FliteEngine final : public ITTSCentral, public ITTSAttributes
{
public:
    FliteEngine(const FliteVoice& voice, std::shared_ptr<IAudioDest> destination);
    ~FliteEngine() override;
    FliteEngine(const FliteEngine&) = delete;
    FliteEngine& operator=(const FliteEngine&) = delete;

    // Opens the destination and starts the worker; kErrAudio on failure.
    int open(QString* errorText);

    int TextData(const QString& text, quint32 flags, ITTSBufNotifySink* bufferSink) override;
    int Inject(const QString& tags) override;
    int AudioPause() override;
    int AudioResume() override;
    int AudioReset() override;
    int Register(ITTSNotifySink* sink, quint32* key) override;
    int UnRegister(quint32 key) override;
    int ModeGet(ModeInfo* mode) override;
    ITTSAttributes* Attributes() override { return this; }

    int PitchGet(quint16* hertz) override;
    int PitchSet(quint16 hertz) override;
    int SpeedGet(quint32* wordsPerMinute) override;
    int SpeedSet(quint32 wordsPerMinute) override;
    int VolumeGet(quint32* volume) override;
    int VolumeSet(quint32 volume) override;

    enum EventKind : quint8 {
        kEventAudioStart = 1,
        kEventAudioStop,
        kEventTextStarted,
        kEventWord,
        kEventTextDone,
        kEventAttribute,
        kEventBookMark,
        kEventPauseStop,
        kEventResumeStart,
        kEventResetStop,
        kEventResetDone,
    };
    struct Event
    {
        EventKind kind;
        quint16 epoch; // low 12 bits of the reset count it belongs to
        quint16 job;
        quint32 value;
    };
    static quint64 Pack(const Event& event);
    static Event Unpack(quint64 cookie);

private:
    struct Job
    {
        quint16 id = 0;
        quint16 epoch = 0;
        QString text;
        bool tagged = false;
        quint64 generation = 0;
    };
    struct DeliveryTarget
    {
        FliteEngine* engine = nullptr;
    };
    class WorkerOutput;
    friend class WorkerOutput;

    void runWorker();
    void speakJob(const Job& job, bool* runActive);
    // Applies an attribute tag to the values in force; returns the
    // attribute changed (0 for none).
    int applyTag(const ControlTag& tag);
    Prosody prosodyNow() const;
    bool jobCancelled(quint16 epoch) const;

    void post(EventKind kind, quint16 job = 0, quint32 value = 0);
    void deliver(quint64 cookie);
    void notifySinks(EventKind kind, quint32 value);
    quint64 timeStamp() const;
    void queueWordFrame(quint64 cookie, qint64 frame);
    quint64 wordTimeStamp(quint64 cookie);
    quint16 currentEpoch() const;

    const FliteVoice& m_voice;
    std::shared_ptr<IAudioDest> m_destination;
    AudioSink* m_sink = nullptr;

    // Shared with the worker.
    std::atomic<quint32> m_pitch{0};
    std::atomic<quint32> m_speed{0};
    std::atomic<quint32> m_volume{0xFFFFFFFF};
    std::atomic<quint32> m_epoch{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_quit = false;
    std::thread m_worker;

    // Owning thread only.
    QObject* m_notifier = nullptr;
    std::shared_ptr<DeliveryTarget> m_target;
    std::shared_ptr<bool> m_alive;
    std::map<quint32, ITTSNotifySink*> m_sinks;
    std::map<quint16, ITTSBufNotifySink*> m_buffers;
    // Where each queued word marker sits in the audio (frames), in the order
    // the markers come due: a word's notification carries the time of the
    // word itself, not of whatever has been written by the time it arrives.
    std::mutex m_wordFramesMutex;
    std::deque<std::pair<quint64, qint64>> m_wordFrames;
    quint16 m_nextJob = 0;
    bool m_runOpen = false;
    bool m_audioStarted = false;
    bool m_paused = false;
    bool m_pauseStopSent = false;
};

} // namespace tw::speech4
