// The voice's synthesis thread and the way its events reach the queue.

#include "platform/speech5/EspeakRuntime.h"
#include "platform/speech5/EspeakVoiceImpl.h"
#include "platform/speech5/TextChunker.h"

#include <algorithm>
#include <vector>

namespace tw {

void EspeakVoice::Impl::runWorker()
{
    for (;;) {
        Request request;
        Target target;
        VoiceToken speaker;
        {
            std::unique_lock lock(mutex);
            // One request per loop; `quitting` wins over queued requests.
            workAvailable.wait(lock, [this] { return quitting || !requests.empty(); });
            if (quitting)
                return;
            request = std::move(requests.front());
            requests.pop_front();
            // Taken together under the lock that purge() holds, so a
            // purge either finds this request queued or sees it running.
            target.generation = generation;
            // Output that is neither a file nor an existing device leaves the target empty: events
            // are delivered at once and the first block with samples stops synthesis.
            target.file = std::dynamic_pointer_cast<WavFileStream>(output);
            if (!target.file && device) {
                target.device = device.get();
                target.deviceGeneration = device->generation();
            }
            // Copied per request, so setVoice() applies from the next one.
            speaker = voice;
        }
        speakRequest(request, target, speaker);
    }
}

void EspeakVoice::Impl::speakRequest(const Request& request, Target& target, const VoiceToken& speaker)
{
    VoiceEvent start;
    start.kind = VoiceEventKind::StartInputStream;
    start.streamNumber = request.stream;
    emitAt(start, target);

    TextChunker chunker(request.text);
    TextChunk chunk;
    // An empty text gives no chunk, but still its start and end.
    while (isCurrent(target.generation) && !target.failed && chunker.next(&chunk)) {
        const PreparedChunk prepared(request.text, chunk);
        if (!synthesiseChunk(prepared, request.stream, target, speaker))
            break;
    }

    // A purged stream gets no end; purgeAll() already zeroed the pending count.
    if (!isCurrent(target.generation))
        return;
    // Silence first, so playback reaches the furthest marker before the end marker.
    padToLastEvent(target);
    // Also after a failed write: the stream ends, and the file stream keeps
    // the failure for whoever closes it.
    VoiceEvent end;
    end.kind = VoiceEventKind::EndInputStream;
    end.streamNumber = request.stream;
    emitAt(end, target);
}

bool EspeakVoice::Impl::synthesiseChunk(const PreparedChunk& chunk, quint32 stream, Target& target,
                                        const VoiceToken& speaker)
{
    EspeakRuntime& runtime = EspeakRuntime::instance();
    // eSpeak counts samples from the start of each call.
    const qint64 callStart = position(target);
    int rateInForce = rate;
    const EspeakRuntime::Sink sink = [&](const short* samples, int count, const espeak_EVENT* list) {
        // False makes eSpeak stop within this block once the stream is purged.
        if (!isCurrent(target.generation))
            return false;
        if (rate != rateInForce) {
            rateInForce = rate;
            runtime.changeRateFromSink(RateToWordsPerMinute(rateInForce));
        }
        for (const espeak_EVENT* e = list; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            VoiceEvent event;
            event.streamNumber = stream;
            // Only word and sentence events are kept, and only when mapWord() turns eSpeak's
            // position into an offset and length in the text.
            if (e->type == espeakEVENT_WORD)
                event.kind = VoiceEventKind::WordBoundary;
            else if (e->type == espeakEVENT_SENTENCE)
                event.kind = VoiceEventKind::SentenceBoundary;
            else
                continue;
            // Sentence events carry no length: map one code point.
            const int codePoints = event.kind == VoiceEventKind::WordBoundary ? e->length : 1;
            if (!chunk.mapWord(e->text_position, codePoints, &event.offset, &event.length))
                continue;
            if (event.kind == VoiceEventKind::SentenceBoundary)
                event.length = 0;
            // A call starting at frame 44100 with an event at sample 2205 stamps frame 46305.
            event.audioFrame = callStart + e->sample;
            emitAt(event, target);
        }
        return count <= 0 || writeAudio(samples, count, target);
    };
    runtime.synthesise(chunk.utf8(), speaker, RateToWordsPerMinute(rateInForce), chunk.endsSentence(),
                       sink);
    return isCurrent(target.generation) && !target.failed;
}

bool EspeakVoice::Impl::writeAudio(const short* samples, int count, Target& target)
{
    // Reused across calls on this thread; each sample is scaled by volume out of 100, so 1000 at
    // volume 80 becomes 800.
    thread_local std::vector<qint16> scaled;
    const int gain = volume;
    scaled.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scaled[size_t(i)] = qint16(int(samples[i]) * gain / 100);

    if (target.file) {
        if (!target.file->write(scaled.data(), count)) {
            target.failed = true;
            return false;
        }
        fileFrames += count;
        return true;
    }
    if (!target.device)
        return false;
    // The device takes bytes, two per frame, for one device generation; kAudioPurged stops
    // synthesis without marking a failure.
    const int written = target.device->write(scaled.data(), qsizetype(count) * 2, target.deviceGeneration);
    if (written == kAudioPurged)
        return false;
    if (written < 0) {
        target.failed = true;
        return false;
    }
    return true;
}

void EspeakVoice::Impl::padToLastEvent(Target& target)
{
    if (!target.device || target.failed)
        return;
    // A last event at frame 50000 with 49000 frames written gives 1000 frames of silence.
    const qint64 missing = target.lastStampedFrame - target.device->writePosition();
    if (missing <= 0)
        return;
    const std::vector<qint16> silence(size_t(missing), 0);
    writeAudio(silence.data(), int(missing), target);
}

qint64 EspeakVoice::Impl::position(const Target& target) const
{
    if (target.file)
        return fileFrames;
    return target.device ? target.device->writePosition() : 0;
}

void EspeakVoice::Impl::emitAt(const VoiceEvent& event, Target& target)
{
    VoiceEvent stamped = event;
    if (event.kind == VoiceEventKind::StartInputStream || event.kind == VoiceEventKind::EndInputStream)
        stamped.audioFrame = position(target);
    // With no sound device in between (a file, or a device that failed) the
    // event is due at once.
    if (!target.device || target.failed) {
        deliver(stamped, target.generation);
        return;
    }
    target.lastStampedFrame = std::max(target.lastStampedFrame, stamped.audioFrame);
    // On a device the event waits under a fresh cookie until the notifier reports its frame; a
    // marker that addMarker() refuses has its entry removed.
    quint64 cookie = 0;
    {
        std::lock_guard lock(markerMutex);
        cookie = ++nextCookie;
        markers.emplace(cookie, PendingEvent{stamped, target.generation});
    }
    if (target.device->addMarker(stamped.audioFrame, cookie, target.deviceGeneration) < 0) {
        std::lock_guard lock(markerMutex);
        markers.erase(cookie);
    }
}

void EspeakVoice::Impl::onMarker(quint64 cookie)
{
    // Runs on the playback notifier; erasing the entry delivers each cookie at most once, and
    // cookies cleared by a purge are ignored.
    PendingEvent pending;
    {
        std::lock_guard lock(markerMutex);
        const auto it = markers.find(cookie);
        if (it == markers.end())
            return;
        pending = it->second;
        markers.erase(it);
    }
    deliver(pending.event, pending.generation);
}

void EspeakVoice::Impl::deliver(const VoiceEvent& event, quint64 eventGeneration)
{
    if (!isCurrent(eventGeneration))
        return;
    events.push(event);
    if (event.kind != VoiceEventKind::EndInputStream)
        return;
    {
        std::lock_guard lock(doneMutex);
        // Checked again under `doneMutex`, where purgeAll() raises the generation and zeroes the
        // count, so a purged stream's end cannot count down a later stream.
        if (isCurrent(eventGeneration) && pendingStreams > 0)
            --pendingStreams;
    }
    doneChanged.notify_all();
}

} // namespace tw
