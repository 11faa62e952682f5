/*
 * A fake ClipboardWatchHost for tests. Each host call is added to the inherited log as one short
 * text line, so a test can compare the exact order of calls. The two public flags let a test
 * choose what the host reports when asked.
 */
#pragma once

#include "RecordingReader.h"
#include "clipboard/widgets/ClipboardWatcher.h"

// Stands in for the main window: records every call in order.
class FakeClipboardHost : public RecordingReader<tw::ClipboardWatchHost>
{
public:
    // Returned by firstShowPending(), so a test can make a change arrive while the first show is
    // still pending.
    bool firstShow = false;
    bool ownCopyMarker = false;

    void SpeakCurrentDocument() override { log << QStringLiteral("speakDocument"); }
    void AddDocument(const QString& path, const QString& text, bool fromFile) override
    {
        // Logs as add:path:text:flag with fromFile as 1 or 0; for example, "Copied text" filed
        // under Untitled gives add:Untitled:Copied text:0.
        log << QStringLiteral("add:%1:%2:%3").arg(path, text).arg(fromFile ? 1 : 0);
    }
    void AppendToCurrentDocument(const QString& text) override
    {
        log << QStringLiteral("append:") + text;
    }
    // The marker can be taken only once: the first call returns it and clears it, so a second call
    // returns false until a test sets it again.
    bool TakeOwnCopyMarker() override
    {
        const bool was = ownCopyMarker;
        ownCopyMarker = false;
        return was;
    }
    bool firstShowPending() const override { return firstShow; }
};
