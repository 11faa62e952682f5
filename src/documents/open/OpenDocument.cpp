#include "documents/open/OpenDocument.h"

#include "documents/import/DocumentImporter.h"
#include "documents/open/CDlgWaiting.h"
#include "documents/open/OpenDialog.h"
#include "documents/widgets/DocumentList.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace tw {

namespace {

// Disables the owner for the conversion and always enables it again, and
// always closes the waiting window, whatever happens in between.
class WaitingScope
{
public:
    WaitingScope(QWidget* owner, const QString& path) : m_owner(owner)
    {
        m_waiting = new CDlgWaiting(owner);
        m_waiting->setAttribute(Qt::WA_DeleteOnClose);
        m_waiting->SetText(path);
        if (m_owner)
            m_owner->setEnabled(false);
        m_waiting->show();
        // Once, so that it paints before the work starts.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WaitingScope()
    {
        if (m_waiting)
            m_waiting->close();
        if (m_owner)
            m_owner->setEnabled(true);
    }
    WaitingScope(const WaitingScope&) = delete;
    WaitingScope& operator=(const WaitingScope&) = delete;

private:
    QPointer<QWidget> m_owner;
    QPointer<CDlgWaiting> m_waiting;
};

} // namespace

void OpenDocumentPath(QWidget* owner, const QString& path, const AddDocumentFn& addDocument,
                      const std::function<void()>& stopReading)
{
    if (stopReading)
        stopReading();
    ImportResult result;
    {
        const WaitingScope waiting(owner, path);
        result = ImportDocumentFile(path);
        for (const ImportedDocument& document : result.documents)
            addDocument(document.path, document.text, true, document.title);
    }
    if (!result.ok)
        QMessageBox::warning(owner, QStringLiteral("Open"), result.message);
}

void OpenDocumentFile(QWidget* owner, DocumentList& documents, std::function<void()> stopReading)
{
    const QString path = ChooseDocumentFile(owner);
    if (path.isEmpty())
        return;
    QPointer<DocumentList> list(&documents);
    OpenDocumentPath(
        owner, path,
        [list](const QString& documentPath, const QString& text, bool fromFile, const QString& title) {
            if (list)
                list->AddDocument(documentPath, text, fromFile,
                                  title == QFileInfo(documentPath).fileName() ? QString() : title);
        },
        stopReading);
}

} // namespace tw
