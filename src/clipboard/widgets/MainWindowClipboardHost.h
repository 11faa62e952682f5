#pragma once

#include "clipboard/widgets/ClipboardWatcher.h"

namespace tw {

class DocumentList;
class ReadingController;

// Appends `text` to the end of the current document's editor text, with
// nothing in between; the user's caret and selection stay where they are.
void AppendToCurrentDocument(DocumentList& documents, const QString& text);

// The clipboard watcher's view of the main window: the reading controller
// (with its session), the first-show flag and the document list.
class MainWindowClipboardHost : public ClipboardWatchHost
{
public:
    MainWindowClipboardHost(const bool& firstShowPending, ReadingController& reading,
                            DocumentList& documents);

    ReadingSession& session() override;
    void StopSpeaking() override;
    bool SpeakString(const QString& text) override;
    void SpeakCurrentDocument() override;
    void WaitBeforeReading(int milliseconds) override;

    void AddDocument(const QString& path, const QString& text, bool fromFile) override;
    void AppendToCurrentDocument(const QString& text) override;
    bool TakeOwnCopyMarker() override;

    bool firstShowPending() const override { return m_firstShowPending; }

private:
    const bool& m_firstShowPending;
    ReadingController& m_reading;
    DocumentList& m_documents;
};

} // namespace tw
