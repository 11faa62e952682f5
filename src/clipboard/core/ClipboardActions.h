#pragma once

#include <QString>

namespace tw {

struct ReadingState;

// What the clipboard actions need from the reading side of the main window.
class ClipboardReading
{
public:
    virtual ~ClipboardReading() = default;

    virtual ReadingState& readingState() = 0;
    // True while the engine layer re-selects a voice (m_bSwitchingEngine).
    virtual bool switchingEngine() const = 0;
    virtual void StopSpeaking() = 0;
    virtual bool SpeakString(const QString& text) = 0;
    virtual void SpeakCurrentDocument() = 0;
    // The pause between stopping one reading and starting the next, which
    // lets the engine settle after the stop.
    virtual void WaitBeforeReading(int milliseconds) = 0;
};

// What they need from the documents.
class ClipboardDocuments
{
public:
    virtual ~ClipboardDocuments() = default;

    virtual void AddDocument(const QString& path, const QString& text, bool fromFile) = 0;
    // Appends `text` to the end of the current document's editor text.
    virtual void AppendToCurrentDocument(const QString& text) = 0;
    // True when one of our editors put the clipboard text there itself;
    // the marker is cleared.
    virtual bool TakeOwnCopyMarker() = 0;
};

constexpr int kReadingRestartDelayMs = 200;

// Carries out `action` (ClipboardAction) on `text`. Returns true when the
// text was taken care of, false when it was refused (Cancel, or a voice is
// being switched).
bool DoClipboardAction(ClipboardReading& reading, ClipboardDocuments& documents,
                       const QString& text, int action);

} // namespace tw
