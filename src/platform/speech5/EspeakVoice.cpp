/*
 * Implements the voice's owner-thread calls over the process-wide eSpeak runtime: each checks that
 * create() succeeded, checks its arguments and changes the shared Impl state under `mutex`.
 * speak() queues a request, counts it in `pendingStreams` and wakes the worker that create()
 * started; the worker's delivery of each end-of-stream counts it down, and waitUntilDone() and
 * isSpeaking() read that count. purgeAll() raises the generation, so audio, markers and events of
 * streams already taken are dropped. The destructor purges, joins the worker and only then
 * releases the device.
 */
#include "platform/speech5/EspeakVoice.h"

#include "platform/speech5/EspeakRuntime.h"
#include "platform/speech5/EspeakVoiceImpl.h"

#include <QMetaObject>

namespace tw {

// The queue's callback can fire on the notifier or worker thread, so it posts a queued call;
// eventsWaiting() is then emitted on the voice's thread, and only when notificationArrived()
// agrees.
EspeakVoice::Impl::Impl(EspeakVoice* owner)
    : q(owner)
    , output(std::make_shared<AudioDeviceStream>())
    , events([owner] {
        QMetaObject::invokeMethod(
            owner,
            [owner] {
                if (owner->d->events.notificationArrived())
                    Q_EMIT owner->eventsWaiting();
            },
            Qt::QueuedConnection);
    })
{
}

// The device is created once, with its marker cookies routed to onMarker(), but opened on each
// call from speak(); a failed open leaves its text in lastError. A paused voice pauses the opened
// device, so new speech waits for resume().
int EspeakVoice::Impl::openDevice()
{
    if (!device) {
        device = std::make_unique<AudioDevice>();
        device->setMarkerHandler([this](quint64 cookie, qint64) { onMarker(cookie); });
    }
    QString error;
    if (device->open(WavWriter::voiceFormat(), &error) < 0) {
        lastError = error;
        return kVoiceErrAudio;
    }
    if (paused)
        device->pause();
    return kVoiceOk;
}

void EspeakVoice::Impl::purgeAll()
{
    {
        std::lock_guard lock(mutex);
        requests.clear();
        {
            // Taken inside `mutex`, per the lock order. Raising the generation, say from 3 to 4,
            // makes every Target stamped 3 fail isCurrent(): the worker stops at its next block
            // and deliver() drops late events. The zeroed count releases waiters.
            std::lock_guard done(doneMutex);
            ++generation;
            pendingStreams = 0;
        }
        if (device)
            device->purge();
    }
    // Clearing the markers makes onMarker() ignore any cookie the device still reports.
    doneChanged.notify_all();
    std::lock_guard lock(markerMutex);
    markers.clear();
}

void EspeakVoice::Impl::stopWorker()
{
    {
        std::lock_guard lock(mutex);
        // The worker checks `quitting` before the queue, so requests still queued are never
        // spoken; join() waits for a synthesis in progress.
        quitting = true;
    }
    workAvailable.notify_all();
    if (worker.joinable())
        worker.join();
}

EspeakVoice::EspeakVoice(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(this))
{
}

EspeakVoice::~EspeakVoice()
{
    // Purging first stops a running synthesis at its next block, so the join does not wait for the
    // whole text.
    d->purgeAll();
    d->stopWorker();
    // The device's notifier thread must be gone before the rest of the
    // state it reports into.
    d->device.reset();
}

int EspeakVoice::create(QString* errorText)
{
    // A failed start stays failed: the runtime returns its first result to every later call. The
    // worker starts only on success, with the default voice, which is null when no voice is
    // installed.
    if (d->created)
        return kVoiceOk;
    EspeakRuntime& runtime = EspeakRuntime::instance();
    const int started = runtime.start(&d->lastError);
    if (errorText)
        *errorText = d->lastError;
    if (started < 0)
        return started;
    d->voice = runtime.defaultVoice();
    d->created = true;
    d->worker = std::thread([this] { d->runWorker(); });
    return kVoiceOk;
}

bool EspeakVoice::isCreated() const
{
    return d->created;
}

QList<VoiceToken> EspeakVoice::tokens() const
{
    return d->created ? EspeakRuntime::instance().voices() : QList<VoiceToken>{};
}

int EspeakVoice::getVoice(VoiceToken* token) const
{
    if (!d->created)
        return kVoiceErrEngine;
    std::lock_guard lock(d->mutex);
    *token = d->voice;
    return token->isNull() ? kVoiceErrNoSuchVoice : kVoiceOk;
}

int EspeakVoice::setVoice(const VoiceToken& token)
{
    if (!d->created)
        return kVoiceErrEngine;
    const EspeakRuntime& runtime = EspeakRuntime::instance();
    // A null token maps to the default; any other must equal an installed token, or
    // kVoiceErrNoSuchVoice leaves the current voice unchanged.
    VoiceToken chosen = token.isNull() ? runtime.defaultVoice() : VoiceToken{};
    for (const VoiceToken& installed : runtime.voices())
        if (!token.isNull() && installed == token)
            chosen = installed;
    if (chosen.isNull())
        return kVoiceErrNoSuchVoice;
    std::lock_guard lock(d->mutex);
    d->voice = chosen;
    return kVoiceOk;
}

int EspeakVoice::speak(const QString& text, int flags, quint32* streamNumber)
{
    if (!d->created)
        return kVoiceErrEngine;
    // Done before `mutex` is taken, since purgeAll() takes it itself.
    if (flags & PurgeBeforeSpeak)
        d->purgeAll();
    {
        std::lock_guard lock(d->mutex);
        if (d->voice.isNull()) {
            d->lastError = QStringLiteral("No eSpeak NG voice is installed (package espeak-ng-data)");
            return kVoiceErrNoSuchVoice;
        }
        // The device is opened only for non-file output; on failure nothing is queued and no
        // stream number is used.
        if (!std::dynamic_pointer_cast<WavFileStream>(d->output)) {
            const int opened = d->openDevice();
            if (opened < 0)
                return opened;
        }
        // Queued and counted under `mutex`, which the worker needs in order to take the request,
        // so its end can never be delivered before the count includes it. Stream numbers start at
        // 1.
        const quint32 stream = ++d->lastStream;
        d->requests.push_back({text, stream});
        {
            std::lock_guard done(d->doneMutex);
            ++d->pendingStreams;
        }
        if (streamNumber)
            *streamNumber = stream;
    }
    d->workAvailable.notify_one();
    // Waits until no stream is pending, earlier ones included.
    if (!(flags & SpeakAsync))
        waitUntilDone(-1);
    return kVoiceOk;
}

int EspeakVoice::purge()
{
    if (!d->created)
        return kVoiceErrEngine;
    d->purgeAll();
    return kVoiceOk;
}

int EspeakVoice::pause()
{
    if (!d->created)
        return kVoiceErrEngine;
    std::lock_guard lock(d->mutex);
    // openDevice() reads this flag to pause a device opened later.
    d->paused = true;
    if (d->device)
        d->device->pause();
    return kVoiceOk;
}

int EspeakVoice::resume()
{
    if (!d->created)
        return kVoiceErrEngine;
    std::lock_guard lock(d->mutex);
    d->paused = false;
    if (d->device)
        d->device->resume();
    return kVoiceOk;
}

int EspeakVoice::getRate(int* rate) const
{
    *rate = d->rate;
    return d->created ? kVoiceOk : kVoiceErrEngine;
}

int EspeakVoice::setRate(int rate)
{
    if (!d->created)
        return kVoiceErrEngine;
    if (rate < -10 || rate > 10)
        return kVoiceErrArgument;
    // The worker compares it at each audio block and passes a change to eSpeak.
    d->rate = rate;
    return kVoiceOk;
}

int EspeakVoice::getVolume(int* volume) const
{
    *volume = d->volume;
    return d->created ? kVoiceOk : kVoiceErrEngine;
}

int EspeakVoice::setVolume(int volume)
{
    if (!d->created)
        return kVoiceErrEngine;
    if (volume < 0 || volume > 100)
        return kVoiceErrArgument;
    d->volume = volume;
    return kVoiceOk;
}

int EspeakVoice::setAlertBoundary(VoiceEventKind boundary)
{
    if (!d->created)
        return kVoiceErrEngine;
    return boundary == VoiceEventKind::WordBoundary || boundary == VoiceEventKind::Phoneme
               ? kVoiceOk
               : kVoiceErrArgument;
}

int EspeakVoice::setPriority(int priority)
{
    if (!d->created)
        return kVoiceErrEngine;
    return priority >= PriorityNormal && priority <= PriorityOver ? kVoiceOk : kVoiceErrArgument;
}

int EspeakVoice::setInterest(quint64 notifyInterest, quint64 queuedInterest)
{
    if (!d->created)
        return kVoiceErrEngine;
    d->events.setInterest(notifyInterest, queuedInterest);
    return kVoiceOk;
}

int EspeakVoice::getEvent(VoiceEvent* event)
{
    return d->events.take(event) ? kVoiceOk : kVoiceFalse;
}

std::shared_ptr<VoiceOutputStream> EspeakVoice::outputStream() const
{
    std::lock_guard lock(d->mutex);
    return d->output;
}

int EspeakVoice::setOutput(std::shared_ptr<VoiceOutputStream> stream, bool allowFormatChanges)
{
    // The voice converts to any of the file formats itself, so the format
    // of a stream never needs to change to suit the voice.
    Q_UNUSED(allowFormatChanges);
    if (!d->created)
        return kVoiceErrEngine;
    // The busy check takes `doneMutex` before `mutex` is held, keeping the lock order. A null
    // stream becomes a new device stream, and the file frame count restarts at 0.
    if (auto file = std::dynamic_pointer_cast<WavFileStream>(stream); file && !file->isBound())
        return kVoiceErrArgument;
    if (isSpeaking())
        return kVoiceErrBusy;
    std::lock_guard lock(d->mutex);
    d->output = stream ? std::move(stream) : std::make_shared<AudioDeviceStream>();
    d->fileFrames = 0;
    return kVoiceOk;
}

int EspeakVoice::waitUntilDone(int timeoutMs)
{
    std::unique_lock lock(d->doneMutex);
    auto done = [this] { return d->pendingStreams == 0; };
    // A plain question, asked between encoder chunks: no timed wait.
    if (timeoutMs == 0)
        return done() ? kVoiceOk : kVoiceFalse;
    if (timeoutMs < 0) {
        d->doneChanged.wait(lock, done);
        return kVoiceOk;
    }
    // A timeout of 200 gives kVoiceFalse if a stream is still pending after 200 ms.
    return d->doneChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), done) ? kVoiceOk
                                                                                      : kVoiceFalse;
}

bool EspeakVoice::isSpeaking() const
{
    std::lock_guard lock(d->doneMutex);
    return d->pendingStreams > 0;
}

qint64 EspeakVoice::queuedFrames() const
{
    std::lock_guard lock(d->mutex);
    return d->device && d->device->isOpen() ? d->device->writePosition() : -1;
}

qint64 EspeakVoice::playedFrames() const
{
    std::lock_guard lock(d->mutex);
    return d->device && d->device->isOpen() ? d->device->playedPosition() : -1;
}

QString EspeakVoice::lastErrorText() const
{
    return d->lastError;
}

} // namespace tw
