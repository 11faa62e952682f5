/*
 * Test helpers for the speech engine tests. Recorder is a notify sink and buffer sink that logs
 * each engine callback as a kind, a value, its arrival time and whether it ran on the
 * application's main thread. wordAt maps a reported character offset back to the word a reader
 * would highlight. Tests register a Recorder, pass it to TextData, and then wait on, count or list
 * the recorded kinds.
 */
#pragma once

#include "platform/speech4/Speech4.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QThread>

// Records every notification of an engine, with the time it arrived and
// whether it arrived on the thread that owns the engine.
class Recorder : public tw::speech4::ITTSNotifySink, public tw::speech4::ITTSBufNotifySink
{
public:
    // value holds the attribute, bookmark number or word offset, and 0 for kinds that carry none.
    // atMs is measured on the recorder's own clock, which starts at construction.
    struct Event
    {
        QString kind;
        quint32 value;
        qint64 atMs;
        bool onOwnerThread;
    };

    Recorder() { m_clock.start(); }

    void AttribChanged(int attribute) override { add(QStringLiteral("attrib"), attribute); }
    void AudioStart(quint64) override { add(QStringLiteral("start"), 0); }
    void AudioStop(quint64) override { add(QStringLiteral("stop"), 0); }
    void Visual(quint64) override { add(QStringLiteral("visual"), 0); }
    void TextDataStarted(quint64) override { add(QStringLiteral("textStarted"), 0); }
    void TextDataDone(quint64, quint32) override { add(QStringLiteral("textDone"), 0); }
    void BookMark(quint64, quint32 mark) override { add(QStringLiteral("mark"), mark); }
    void WordPosition(quint64, quint32 offset) override { add(QStringLiteral("word"), offset); }

    int count(const QString& kind) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.kind == kind;
        return n;
    }
    std::vector<quint32> values(const QString& kind) const
    {
        std::vector<quint32> out;
        for (const Event& e : events)
            if (e.kind == kind)
                out.push_back(e.value);
        return out;
    }
    // Spins the event loop through QTest::qWaitFor so that queued notifications can arrive. n is a
    // total count, so a caller waiting for a second stop passes the earlier count plus one.
    bool waitFor(const QString& kind, int n = 1, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return count(kind) >= n; }, timeoutMs);
    }
    bool allOnOwnerThread() const
    {
        for (const Event& e : events)
            if (!e.onOwnerThread)
                return false;
        return true;
    }
    qint64 now() const { return m_clock.elapsed(); }

    std::vector<Event> events;

private:
    void add(const QString& kind, quint32 value)
    {
        // The owner is taken to be the thread of the application instance, which is the main
        // thread.
        events.push_back({kind, value, m_clock.elapsed(),
                          QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    QElapsedTimer m_clock;
};

// The word a reader highlights for a reported offset: up to the first space,
// comma, full stop, question mark, exclamation mark, semicolon or line feed.
inline QString wordAt(const QString& text, int offset)
{
    // Ends at the nearest delimiter found at or after offset, or at the end of the text. For
    // example, in "One. Two", offset 0 finds "." at 3 and " " at 4, so it gives "One", while
    // offset 5 finds none and gives "Two".
    int end = text.size();
    for (QChar c : {u' ', u',', u'.', u'?', u'!', u';', u'\n'}) {
        const int at = text.indexOf(c, offset);
        if (at >= 0)
            end = std::min(end, at);
    }
    return text.mid(offset, end - offset);
}
