/*
 * Records every event a test voice emits. On each eventsWaiting notification it calls getEvent
 * until it stops returning kVoiceOk, and stores each event with the milliseconds since the probe
 * was built and the voice's played frame count at that moment. The wait helpers run the event loop
 * through QTest::qWaitFor, which is what lets those notifications be delivered. The query helpers
 * then filter the recorded list by kind and stream.
 */
#pragma once

#include "platform/speech5/EspeakVoice.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

// Drains a voice's events the way the driver does (everything, on every
// notification) and remembers them with the time they arrived.
class VoiceProbe : public QObject
{
public:
    struct Seen
    {
        tw::VoiceEvent event;
        qint64 ms;
        qint64 played;  // the voice's played frames when the event arrived
    };

    // The clock starts here, so Seen::ms counts from the probe's construction. The connection uses
    // this probe as its context, so it goes away when the probe is destroyed.
    explicit VoiceProbe(tw::EspeakVoice& voice)
        : m_voice(voice)
    {
        m_clock.start();
        QObject::connect(&voice, &tw::EspeakVoice::eventsWaiting, this, [this] {
            ++notifications;
            tw::VoiceEvent event;
            // The whole queue is read on each notification, so one notification may record many
            // events.
            while (m_voice.getEvent(&event) == tw::kVoiceOk)
                seen.append({event, m_clock.elapsed(), m_voice.playedFrames()});
        });
    }

    bool waitForEnd(quint32 stream, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return has(tw::VoiceEventKind::EndInputStream, stream); },
                               timeoutMs);
    }
    bool waitForWords(int count, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return int(words().size()) >= count; }, timeoutMs);
    }
    bool has(tw::VoiceEventKind kind, quint32 stream) const
    {
        for (const Seen& s : seen)
            if (s.event.kind == kind && s.event.streamNumber == stream)
                return true;
        return false;
    }
    // A stream of 0 means every stream.
    QList<Seen> words(quint32 stream = 0) const
    {
        QList<Seen> out;
        for (const Seen& s : seen)
            if (s.event.kind == tw::VoiceEventKind::WordBoundary && (!stream || s.event.streamNumber == stream))
                out.append(s);
        return out;
    }
    // Sentence boundaries are left out, so tests can list the expected kinds without depending on
    // where the engine puts sentence breaks.
    QList<tw::VoiceEventKind> kinds(quint32 stream) const
    {
        QList<tw::VoiceEventKind> out;
        for (const Seen& s : seen)
            if (s.event.streamNumber == stream && s.event.kind != tw::VoiceEventKind::SentenceBoundary)
                out.append(s.event.kind);
        return out;
    }

    // Every recorded event, in the order it arrived; tests read this directly.
    QList<Seen> seen;
    // Counts eventsWaiting signals, apart from the events they carried.
    int notifications = 0;

private:
    tw::EspeakVoice& m_voice;
    QElapsedTimer m_clock;
};
