#include "clipboard/widgets/MainWindowClipboardHost.h"

#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "reading/widgets/ReadingController.h"

#include <QTextCursor>
#include <QThread>

namespace tw {

MainWindowClipboardHost::MainWindowClipboardHost(ReadingState& state, const bool& firstShowPending,
                                                 const bool& switchingEngine,
                                                 ReadingController& reading,
                                                 DocumentList& documents)
    : m_state(state), m_firstShowPending(firstShowPending), m_switchingEngine(switchingEngine),
      m_reading(reading), m_documents(documents)
{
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
    // A short, deliberate pause of the window, as between any stop and start.
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void MainWindowClipboardHost::AddDocument(const QString& path, const QString& text, bool fromFile)
{
    m_documents.AddDocument(path, text, fromFile);
}

void AppendToCurrentDocument(DocumentList& documents, const QString& text)
{
    DocEntry* entry = documents.FindCurrentDocument();
    if (!entry || !entry->editor)
        return;
    // A cursor of its own, so the view's caret and selection do not move.
    QTextCursor end(entry->editor->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void MainWindowClipboardHost::AppendToCurrentDocument(const QString& text)
{
    tw::AppendToCurrentDocument(m_documents, text);
}

bool MainWindowClipboardHost::TakeOwnCopyMarker()
{
    return m_documents.TakeOwnCopyMarker();
}

} // namespace tw
