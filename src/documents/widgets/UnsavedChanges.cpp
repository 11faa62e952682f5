/*
 * Asks the user, one document at a time, what to do with that document's unsaved changes. A "Save"
 * answer is carried out through SaveDocumentAs before the next document is asked about.
 */
#include "documents/widgets/UnsavedChanges.h"

#include "documents/widgets/DocumentList.h"

#include <QMessageBox>
#include <QPushButton>

namespace tw {

UnsavedAnswer AskAboutUnsavedChanges(QWidget* owner, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tellwick"),
                    QStringLiteral("The document \"%1\" has changes that are not saved.")
                        .arg(title),
                    QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("unsavedChangesQuestion"));
    box.setInformativeText(QStringLiteral("Save them before it is closed?"));
    // The buttons carry custom roles, so the answer is read from clickedButton() rather than from
    // exec(). Escape and the close box land on cancel because it is the escape button.
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("save"));
    discard->setObjectName(QStringLiteral("discard"));
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return UnsavedAnswer::Save;
    if (box.clickedButton() == discard)
        return UnsavedAnswer::Discard;
    // Any other outcome, including no button recorded, counts as Cancel.
    return UnsavedAnswer::Cancel;
}

bool ConfirmDiscardChanges(QWidget* owner, DocumentList& documents, const QList<int>& indexes)
{
    // Documents are handled in the given order. The first cancel or failed save stops the loop:
    // later documents are not asked about, and saves already made stay written.
    for (const int index : indexes) {
        if (!documents.HasUnsavedChanges(index))
            continue;
        const DocEntry* doc = documents.FindDocument(index);
        // An index with no entry is asked about under an empty title.
        switch (AskAboutUnsavedChanges(owner, doc ? doc->title : QString())) {
        case UnsavedAnswer::Save:
            if (!SaveDocumentAs(owner, documents, index))
                return false;
            break;
        case UnsavedAnswer::Discard:
            break;
        case UnsavedAnswer::Cancel:
            return false;
        }
    }
    return true;
}

} // namespace tw
