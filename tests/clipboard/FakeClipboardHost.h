#pragma once

#include "clipboard/widgets/ClipboardWatcher.h"
#include "reading/core/ReadingState.h"

#include <QStringList>

// Stands in for the main window: records every call in order.
class FakeClipboardHost : public tw::ClipboardWatchHost
{
public:
    tw::ReadingState state;
    bool switching = false;
    bool firstShow = false;
    bool ownCopyMarker = false;
    bool speakSucceeds = true;
    QStringList log;

    tw::ReadingState& readingState() override { return state; }
    bool switchingEngine() const override { return switching; }
    void StopSpeaking() override { log << QStringLiteral("stop"); }
    bool SpeakString(const QString& text) override
    {
        log << QStringLiteral("speak:") + text;
        if (speakSucceeds)
            state.m_bSpeaking = true;
        return speakSucceeds;
    }
    void SpeakCurrentDocument() override { log << QStringLiteral("speakDocument"); }
    void WaitBeforeReading(int ms) override { log << QStringLiteral("wait:%1").arg(ms); }
    void AddDocument(const QString& path, const QString& text, bool fromFile) override
    {
        log << QStringLiteral("add:%1:%2:%3").arg(path, text).arg(fromFile ? 1 : 0);
    }
    void AppendToCurrentDocument(const QString& text) override
    {
        log << QStringLiteral("append:") + text;
    }
    bool TakeOwnCopyMarker() override
    {
        const bool was = ownCopyMarker;
        ownCopyMarker = false;
        return was;
    }
    bool firstShowPending() const override { return firstShow; }
};
