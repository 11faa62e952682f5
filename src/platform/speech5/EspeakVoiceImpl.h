#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/speech5/EspeakVoice.h"
#include "platform/speech5/VoiceEventQueue.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tw {

class PreparedChunk;

// Shared between the voice's owner thread, its synthesis thread and the
// playback notifier. Lock order: `mutex` before `doneMutex`; the playback
// notifier never takes `mutex`, because purge() holds it while the device
// waits for a report in progress to finish.
struct EspeakVoice::Impl
{
    struct Request
    {
        QString text;
        quint32 stream = 0;
    };
    struct PendingEvent
    {
        VoiceEvent event;
        quint64 generation;
    };
    // What one synthesis writes to, fixed when it starts.
    struct Target
    {
        quint64 generation = 0;
        std::shared_ptr<WavFileStream> file;
        AudioDevice* device = nullptr;
        quint64 deviceGeneration = 0;
        // The furthest frame an event was stamped at: the stream's audio
        // must reach it, or that event would never be heard.
        qint64 lastStampedFrame = 0;
        bool failed = false;
    };

    explicit Impl(EspeakVoice* owner);

    // Owner thread.
    int openDevice();
    void purgeAll();
    void stopWorker();

    // Synthesis thread.
    void runWorker();
    void speakRequest(const Request& request, Target& target, const VoiceToken& voice);
    bool synthesiseChunk(const PreparedChunk& chunk, quint32 stream, Target& target,
                         const VoiceToken& voice);
    bool writeAudio(const short* samples, int count, Target& target);
    void padToLastEvent(Target& target);
    void emitAt(const VoiceEvent& event, Target& target);
    qint64 position(const Target& target) const;

    // Any thread.
    void deliver(const VoiceEvent& event, quint64 generation);
    void onMarker(quint64 cookie);
    bool isCurrent(quint64 generation) const { return generation == this->generation.load(); }

    EspeakVoice* q;
    bool created = false;
    QString lastError;

    mutable std::mutex mutex;
    std::condition_variable workAvailable;
    std::deque<Request> requests;
    bool quitting = false;
    std::thread worker;
    VoiceToken voice;
    std::shared_ptr<VoiceOutputStream> output;
    std::unique_ptr<AudioDevice> device;
    bool paused = false;
    quint32 lastStream = 0;
    std::atomic<int> rate{0};
    std::atomic<int> volume{100};
    std::atomic<qint64> fileFrames{0};

    std::mutex doneMutex;
    std::condition_variable doneChanged;
    int pendingStreams = 0;
    std::atomic<quint64> generation{1};

    std::mutex markerMutex;
    std::unordered_map<quint64, PendingEvent> markers;
    quint64 nextCookie = 0;

    VoiceEventQueue events;
};

} // namespace tw
