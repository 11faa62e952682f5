/*
 * Runs Save As for one document. It proposes a ".txt" name built from the document's title and
 * shows Qt's own file dialog in the remembered folder. It then sets the extension to match the
 * chosen filter, asks before overwriting, and writes plain text or RTF. The folder is stored
 * before the overwrite question, so it is remembered even when the user then declines. The entry
 * is looked up by tab position both before and after the dialogs, because it can go away while
 * they run.
 */
#include "documents/widgets/SaveAs.h"

#include "documents/save/PlainTextWriter.h"
#include "documents/save/RtfWriter.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "platform/settings/Profile.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <memory>

namespace tw {

namespace {

// The filter the dialog returns is compared with this exact string to pick the format, so the two
// must stay identical.
const QString kTextFilter = QStringLiteral("Text Files (*.txt)");
const QString kRichTextFilter = QStringLiteral("Rich Text Files (*.RTF)");

QString extensionOf(SaveFormat format)
{
    return format == SaveFormat::PlainText ? QStringLiteral("txt") : QStringLiteral("rtf");
}

// When the application sets no display name, a fixed name is used so the box never has an empty
// title.
QString messageTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tellwick") : name;
}

bool confirmOverwrite(QWidget* owner)
{
    QMessageBox box(QMessageBox::Question, messageTitle(), QStringLiteral("File exist,overwrite?"),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(QStringLiteral("overwriteQuestion"));
    return box.exec() == QMessageBox::Yes;
}

void reportFailure(QWidget* owner, const QString& message)
{
    QMessageBox box(QMessageBox::Warning, messageTitle(), message, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("saveFailed"));
    box.exec();
}

} // namespace

QStringList SaveAsNameFilters()
{
    return {kTextFilter, kRichTextFilter};
}

QString JoinTypeExtension(const QString& chosenPath, SaveFormat format)
{
    const QString wanted = extensionOf(format);
    const QString suffix = QFileInfo(chosenPath).suffix();
    // Case is ignored: "notes.TXT" saved as plain text comes back unchanged.
    if (suffix.compare(wanted, Qt::CaseInsensitive) == 0)
        return chosenPath;
    // "notes.txt" saved as rich text becomes "notes.rtf", since left() drops only the three suffix
    // letters and keeps the dot; "notes.html" as rich text becomes "notes.html.rtf".
    if (format == SaveFormat::RichText &&
        suffix.compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0)
        return chosenPath.left(chosenPath.size() - suffix.size()) + wanted;
    return chosenPath + QLatin1Char('.') + wanted;
}

QFileDialog* CreateSaveAsDialog(QWidget* owner, const QString& initialName)
{
    auto* dialog = new QFileDialog(owner);
    dialog->setObjectName(QStringLiteral("saveAsDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog does not ask about overwriting because the final name is only known after
    // JoinTypeExtension; SaveDocumentAs asks itself.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(SaveAsNameFilters());
    dialog->selectNameFilter(kTextFilter);
    // This default suffix is the "txt" that JoinTypeExtension replaces when rich text was chosen.
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->selectFile(initialName);
    return dialog;
}

QString ProposedSaveName(const QString& title)
{
    // A document opened from "notes.html" is offered as "notes.txt": the
    // source's extension would otherwise end up inside the new name.
    const QFileInfo info(title);
    // "notes.html" gives "notes". A name without a suffix is kept whole. ".bashrc" has an empty
    // complete base name, so the title itself is used, giving ".bashrc.txt".
    const QString base = info.suffix().isEmpty() ? title : info.completeBaseName();
    return (base.isEmpty() ? title : base) + QStringLiteral(".txt");
}

QString LastUsedFolder()
{
    const QString folder =
        Profile().GetProfileString(kRecentSection, kRecentFolderEntry, QString());
    // A remembered folder that no longer exists yields empty, and the dialog then keeps its own
    // starting folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolderOf(const QString& path)
{
    Profile().WriteProfileString(kRecentSection, kRecentFolderEntry,
                                 QFileInfo(path).absolutePath());
}

bool SaveDocumentAs(QWidget* owner, DocumentList& documents, int index)
{
    const DocEntry* doc = documents.FindDocument(index);
    if (doc == nullptr || doc->editor == nullptr)
        return false;

    const std::unique_ptr<QFileDialog> dialog(
        CreateSaveAsDialog(owner, ProposedSaveName(doc->title)));
    if (const QString folder = LastUsedFolder(); !folder.isEmpty())
        dialog->setDirectory(folder);
    // Cancelling the dialog, or accepting it without a file, writes nothing and returns false.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    // Any filter other than the text one is treated as rich text.
    const SaveFormat format =
        dialog->selectedNameFilter() == kTextFilter ? SaveFormat::PlainText : SaveFormat::RichText;
    const QString path = JoinTypeExtension(dialog->selectedFiles().constFirst(), format);
    RememberFolderOf(path);

    if (QFileInfo::exists(path) && !confirmOverwrite(owner))
        return false;

    // The dialog may have let the document go meanwhile (a second start's
    // hand-off, a band message): look it up again.
    doc = documents.FindDocument(index);
    if (doc == nullptr || doc->editor == nullptr)
        return false;
    const QString text = doc->editor->toPlainText();
    // RTF takes its character format from the profile as it reads at the moment of saving.
    const SaveResult result = format == SaveFormat::PlainText
                                  ? WritePlainTextFile(path, text)
                                  : WriteRtfFile(path, text, RtfCharFormatFromSettings(Profile()));
    if (!result.ok) {
        reportFailure(owner, result.message);
        return false;
    }
    // The modified flag is cleared only after a successful write; every failure path above leaves
    // it set.
    doc->editor->document()->setModified(false);
    return true;
}

bool SaveCurrentDocumentAs(QWidget* owner, DocumentList& documents)
{
    return SaveDocumentAs(owner, documents, documents.currentDocument());
}

} // namespace tw
