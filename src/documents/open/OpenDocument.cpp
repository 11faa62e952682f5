/*
 * Opens documents one file at a time through OpenOne, which rejects unknown formats, converts the
 * file while a WaitingScope shows the path and disables the owner, and hands each imported
 * document to the caller's add function. OpenDocumentPath and OpenDocumentPaths call stopReading
 * first, gather the failure messages and pass them to ReportFailures, which shows one warning box.
 * OpenDocumentFile puts the file chooser in front and adds to a DocumentList.
 */
#include "documents/open/OpenDocument.h"

#include "documents/import/DocumentImporter.h"
#include "documents/open/CDlgWaiting.h"
#include "documents/open/OpenDialog.h"
#include "documents/widgets/DocumentList.h"
#include "documents/widgets/SaveAs.h"
#include "platform/converters/FileReading.h"

#include <QApplication>
#include <QDir>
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
        // The dialog deletes itself when closed, and both QPointer members become null if the
        // owner or the dialog is destroyed during the work, so the destructor only touches what
        // still exists.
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

namespace {

QString UnsupportedMessage(const QString& path)
{
    return QStringLiteral("Cannot open \"%1\": Tellwick reads only .txt, .rtf, .doc, .htm, .html, "
                          ".eml, .pdf, .epub, .docx, .odt, .md and .markdown files.")
        .arg(QDir::toNativeSeparators(path));
}

// One file; returns the message of a failure, or an empty string.
QString OpenOne(QWidget* owner, const QString& path, const AddDocumentFn& addDocument)
{
    if (FormatOfPath(path) == DocumentFormat::None)
        return UnsupportedMessage(path);
    ImportResult result;
    {
        // The scope ends before the result is returned, so the waiting window is closed and the
        // owner enabled again before any message box is shown.
        const WaitingScope waiting(owner, path);
        result = ImportDocumentFile(path);
        // Every document that comes back is added, even when the result also reports a failure.
        for (const ImportedDocument& document : result.documents)
            addDocument(document.path, document.text, true, document.title);
    }
    return result.ok ? QString() : result.message;
}

void ReportFailures(QWidget* owner, const QStringList& messages, qsizetype notOpened)
{
    if (messages.isEmpty() && notOpened == 0)
        return;
    // With 13 messages, the first 10 are listed and then "... and 3 more files could not be
    // opened."
    QStringList lines = messages.mid(0, kMaxReportedFailures);
    if (messages.size() > kMaxReportedFailures)
        lines.append(QStringLiteral("... and %1 more files could not be opened.")
                         .arg(messages.size() - kMaxReportedFailures));
    // notOpened counts the paths left beyond kMaxFilesAtOnce.
    if (notOpened > 0)
        lines.append(QStringLiteral("Only the first %1 files were taken; %2 more were left out.")
                         .arg(kMaxFilesAtOnce)
                         .arg(notOpened));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Open"), lines.join(QLatin1Char('\n')),
                    QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("openFailed"));
    box.exec();
}

} // namespace

void OpenDocumentPath(QWidget* owner, const QString& path, const AddDocumentFn& addDocument,
                      const std::function<void()>& stopReading)
{
    if (stopReading)
        stopReading();
    const QString failure = OpenOne(owner, path, addDocument);
    if (!failure.isEmpty())
        ReportFailures(owner, {failure}, 0);
}

void OpenDocumentPaths(QWidget* owner, const QStringList& paths, const AddDocumentFn& addDocument,
                       const std::function<void()>& stopReading)
{
    if (paths.isEmpty())
        return;
    if (stopReading)
        stopReading();
    QStringList failures;
    QPointer<QWidget> alive(owner);
    // With 150 paths, the first 100 are taken and 50 are reported as left out.
    const QStringList taken = paths.mid(0, kMaxFilesAtOnce);
    for (const QString& given : taken) {
        // Relative names are resolved against the current directory.
        const QString path = QFileInfo(given).absoluteFilePath();
        // Unlike a file chosen in the dialog, a name handed over may not
        // exist: no empty document for it, only the message.
        if (!QFileInfo(path).isFile()) {
            failures.append(CannotReadMessage(path, QStringLiteral("there is no such file")));
            continue;
        }
        const QString failure = OpenOne(owner, path, addDocument);
        if (!failure.isEmpty())
            failures.append(failure);
        // An owner destroyed during a conversion ends the loop with no report; a null owner from
        // the start never ends it early.
        if (owner && !alive)
            return;
    }
    ReportFailures(owner, failures, paths.size() - taken.size());
}

void OpenDocumentFile(QWidget* owner, DocumentList& documents, std::function<void()> stopReading)
{
    const QString path = ChooseDocumentFile(owner);
    if (path.isEmpty())
        return;
    RememberFolderOf(path);
    // The list is guarded the same way: documents arriving after it has been destroyed are
    // dropped.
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
