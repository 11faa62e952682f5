#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace tw {

class DocumentList;

enum class UnsavedAnswer { Save, Discard, Cancel };

// The question before a document with unsaved changes goes: "Save",
// "Discard" or "Cancel" (also Escape and the close box).
UnsavedAnswer AskAboutUnsavedChanges(QWidget* owner, const QString& title);

// Before the documents at `indexes` are closed or the program ends: asks
// about each one that holds unsaved changes, saving it on "Save". True when
// they may go; false when the user cancelled, or a save was cancelled or
// failed, and nothing must be lost.
bool ConfirmDiscardChanges(QWidget* owner, DocumentList& documents, const QList<int>& indexes);

} // namespace tw
