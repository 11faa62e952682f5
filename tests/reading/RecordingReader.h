#pragma once

#include "reading/core/ReadingSession.h"
#include "reading/core/ShortTextReading.h"

#include <QStringList>

// Stands in for the reading side of the main window under any interface
// that extends ShortTextReader: records every call in order, and an
// accepted text starts a reading in its session.
template <class Reader> class RecordingReader : public Reader
{
public:
    tw::ReadingSession state;
    bool speakSucceeds = true;
    QStringList log;

    tw::ReadingSession& session() override { return state; }
    void StopSpeaking() override
    {
        log << QStringLiteral("stop");
        state.stop();
    }
    bool SpeakString(const QString& text) override
    {
        log << QStringLiteral("speak:") + text;
        if (speakSucceeds)
            state.startSpeaking(true);
        return speakSucceeds;
    }
    void WaitBeforeReading(int ms) override { log << QStringLiteral("wait:%1").arg(ms); }
};

using FakeShortTextReader = RecordingReader<tw::ShortTextReader>;
