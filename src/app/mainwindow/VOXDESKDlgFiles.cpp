// The main window and files from the desktop: files named on the command
// line, dropped on the window or handed over by a second start open as
// Open opens them; and nothing the user typed is lost when documents close
// or the program ends.

#include "app/mainwindow/VOXDESKDlg.h"
#include "documents/open/OpenDocument.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "documents/widgets/UnsavedChanges.h"
#include "reading/widgets/ReadingController.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <utility>

namespace tw {

void CVOXDESKDlg::OpenFiles(const QStringList& paths)
{
    // A message box of one batch turns the event loop, and a second start
    // may hand over more files meanwhile: they wait for this batch.
    m_pendingFiles += paths;
    if (m_bOpeningFiles)
        return;
    m_bOpeningFiles = true;
    const QPointer<CVOXDESKDlg> alive(this);
    while (alive && !m_pendingFiles.isEmpty() && m_documents) {
        const QStringList batch = std::exchange(m_pendingFiles, {});
        QPointer<DocumentList> list(m_documents);
        OpenDocumentPaths(
            this, batch,
            [list](const QString& path, const QString& text, bool fromFile, const QString& title) {
                if (list)
                    list->AddDocument(path, text, fromFile, title);
            },
            [this] {
                if (m_reading)
                    m_reading->StopSpeaking();
            });
    }
    if (alive)
        m_bOpeningFiles = false;
}

void CVOXDESKDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (!CDocEditor::DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CVOXDESKDlg::dropEvent(QDropEvent* event)
{
    const QStringList files = CDocEditor::DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag source waits for the drop to end: open after it has.
    QMetaObject::invokeMethod(this, [this, files] { OpenFiles(files); }, Qt::QueuedConnection);
}

bool CVOXDESKDlg::ConfirmUnsaved(const QList<int>& indexes)
{
    if (!m_documents || m_bAskingAboutUnsaved)
        return !m_bAskingAboutUnsaved;
    QList<int> unsaved;
    for (const int index : indexes) {
        if (m_documents->HasUnsavedChanges(index))
            unsaved.append(index);
    }
    if (unsaved.isEmpty())
        return true;
    // The question needs a window the user can see (Quit from the tray
    // while the window is hidden).
    if (!isVisible() || isMinimized())
        RevealWindow();
    m_bAskingAboutUnsaved = true;
    const QPointer<CVOXDESKDlg> alive(this);
    const bool mayGo = ConfirmDiscardChanges(this, *m_documents, unsaved);
    if (alive)
        m_bAskingAboutUnsaved = false;
    return mayGo;
}

bool CVOXDESKDlg::ConfirmUnsavedOnExit()
{
    return !m_documents || ConfirmUnsaved(m_documents->UnsavedDocuments());
}

} // namespace tw
