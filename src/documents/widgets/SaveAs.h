#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace tw {

enum class SaveFormat { PlainText, RichText };

// The save dialog's filters, plain text first.
QStringList SaveAsNameFilters();

// The file name the document is written to: the chosen type's extension
// joined to the name the dialog returned. A name that already ends with
// that extension (in any case) keeps it; the dialog's default "txt" added
// to a name saved as rich text is replaced; anything else is kept and the
// extension appended.
QString JoinTypeExtension(const QString& chosenPath, SaveFormat format);

// The name the save dialog proposes for a document titled `title`: its
// name without the source's extension, as a text file.
QString ProposedSaveName(const QString& title);

// Open and Save As start in the folder either used last (kept across starts).
inline const QString kRecentSection = QStringLiteral("Recent");
inline const QString kRecentFolderEntry = QStringLiteral("Folder");
// The folder remembered, or empty when none is or it is gone.
QString LastUsedFolder();
void RememberFolderOf(const QString& path);

// The dialog SaveCurrentDocumentAs runs (Qt's own widgets, so that it looks
// and behaves the same on every desktop and tests can drive it).
QFileDialog* CreateSaveAsDialog(QWidget* owner, const QString& initialName);

} // namespace tw
