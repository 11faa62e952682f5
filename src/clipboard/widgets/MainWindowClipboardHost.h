#pragma once

#include "clipboard/widgets/ClipboardWatcher.h"

namespace tw {

class DocumentList;
class ReadingController;
struct ReadingState;

// Appends `text` to the end of the current document's editor text, with
// nothing in between; the user's caret and selection stay where they are.
void AppendToCurrentDocument(DocumentList& documents, const QString& text);

// The clipboard watcher's view of the main window: its reading state and
// flags, the reading controller and the document list.
class MainWindowClipboardHost : public ClipboardWatchHost
{
public:
    MainWindowClipboardHost(ReadingState& state, const bool& firstShowPending,
                            const bool& switchingEngine, ReadingController& reading,
                            DocumentList& documents);

    ReadingState& readingState() override { return m_state; }
    bool switchingEngine() const override { return m_switchingEngine; }
    void StopSpeaking() override;
    bool SpeakString(const QString& text) override;
    void SpeakCurrentDocument() override;
    void WaitBeforeReading(int milliseconds) override;

    void AddDocument(const QString& path, const QString& text, bool fromFile) override;
    void AppendToCurrentDocument(const QString& text) override;
    bool TakeOwnCopyMarker() override;

    bool firstShowPending() const override { return m_firstShowPending; }

private:
    ReadingState& m_state;
    const bool& m_firstShowPending;
    const bool& m_switchingEngine;
    ReadingController& m_reading;
    DocumentList& m_documents;
};

} // namespace tw
