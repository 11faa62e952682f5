/*
 * Adapts the main window's reading controller, document list and first-show flag to the interface
 * the clipboard watcher calls, with each override forwarding its call unchanged. Appending to the
 * current document is also a free function over a DocumentList, which the member override reuses.
 */
#include "clipboard/widgets/MainWindowClipboardHost.h"

#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "reading/widgets/ReadingController.h"

#include <QTextCursor>

namespace tw {

// Only references are kept, so the flag, controller and list must outlive the host, and
// firstShowPending() reads the flag's current value rather than a copy.
MainWindowClipboardHost::MainWindowClipboardHost(const bool& firstShowPending,
                                                 ReadingController& reading,
                                                 DocumentList& documents)
    : m_firstShowPending(firstShowPending), m_reading(reading), m_documents(documents)
{
}

ReadingSession& MainWindowClipboardHost::session()
{
    return m_reading.session();
}

void MainWindowClipboardHost::StopSpeaking()
{
    m_reading.StopSpeaking();
}

bool MainWindowClipboardHost::SpeakString(const QString& text)
{
    return m_reading.SpeakString(text);
}

void MainWindowClipboardHost::SpeakCurrentDocument()
{
    m_reading.SpeakCurrentDocument();
}

void MainWindowClipboardHost::WaitBeforeReading(int milliseconds)
{
    m_reading.WaitBeforeReading(milliseconds);
}

void MainWindowClipboardHost::AddDocument(const QString& path, const QString& text, bool fromFile)
{
    m_documents.AddDocument(path, text, fromFile);
}

void AppendToCurrentDocument(DocumentList& documents, const QString& text)
{
    DocEntry* entry = documents.FindCurrentDocument();
    // Without a current document, or one without an editor, the text is dropped.
    if (!entry || !entry->editor)
        return;
    // A cursor of its own, so the view's caret and selection do not move.
    QTextCursor end(entry->editor->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void MainWindowClipboardHost::AppendToCurrentDocument(const QString& text)
{
    // Qualified, because inside the class the member of the same name would hide the free
    // function.
    tw::AppendToCurrentDocument(m_documents, text);
}

bool MainWindowClipboardHost::TakeOwnCopyMarker()
{
    return m_documents.TakeOwnCopyMarker();
}

} // namespace tw
