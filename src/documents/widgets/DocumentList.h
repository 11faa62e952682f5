#pragma once

#include "documents/widgets/ReadingStatus.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QIcon;

namespace tw {

class CDocEditor;
class CDocTabCtrl;

// One open document.
struct DocEntry
{
    int index = 0;                // its tab position
    CDocEditor* editor = nullptr; // owned by the tab control's page stack
    QString title;                // file name part of the path, or "Untitled"
};

// The open documents, one tab and one editor each. There is always at least
// one document. Lives inside the main window, which places it and routes
// the editors' context-menu commands.
class DocumentList : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentList(ReadingStatusFn readingStatus, QWidget* parent = nullptr);
    ~DocumentList() override;

    void CreateFirstDocument();
    // path: the file the text came from, or "Untitled"; fromFile only when
    // path names an existing file. ownTitle: a title the document carries
    // (a book's), shown on the tab instead of the file name.
    void AddDocument(const QString& path, const QString& text, bool fromFile,
                     const QString& ownTitle = QString());
    void CloseCurrentDocument();
    // Shows the editor of entry `index` and selects its tab; does not change
    // the current document (callers set it).
    void ShowDocument(int index);
    DocEntry* FindCurrentDocument();
    // The entry at tab position `index`, or none.
    DocEntry* FindDocument(int index);
    // Whether the document at `index` holds text the user changed since it
    // was opened or saved (text that only arrived from a file, the clipboard
    // or the band does not count until it is edited).
    bool HasUnsavedChanges(int index) const;
    // Positions of every document with unsaved changes, left to right.
    QList<int> UnsavedDocuments() const;

    int currentDocument() const { return m_nCurDoc; } // m_nCurDoc
    void setCurrentDocument(int index) { m_nCurDoc = index; }
    int tabCount() const;
    // Number of documents for the status bar: one less when the first
    // document is empty.
    int documentCount() const;
    const std::vector<DocEntry>& entries() const { return m_docList; }

    // Font and colours of the settings to every editor.
    void ApplyEditorFont();

    // For the clipboard watcher: true when an editor put the text on the
    // clipboard itself; that editor's marker is cleared.
    bool TakeOwnCopyMarker();

    CDocTabCtrl* tabControl() const { return m_tabDocs; }

Q_SIGNALS:
    // A reading command chosen in an editor's context menu (32799...), for
    // the main window to route.
    void commandRequested(int commandId);
    // Files were dropped on an editor.
    void filesDropped(const QStringList& paths);

private:
    void OnTabSelChange(int index);
    CDocEditor* createEditor(int id);
    bool readingInProgress() const;

    ReadingStatusFn m_readingStatus;
    CDocTabCtrl* m_tabDocs = nullptr;
    std::vector<DocEntry> m_docList;
    int m_nCurDoc = 0;
};

// Save As of the current document (plain or rich text). Reports failures in
// a message box over `owner`; returns true when a file was written, and the
// document then counts as saved.
bool SaveCurrentDocumentAs(QWidget* owner, DocumentList& documents);
// The same for the document at tab position `index`.
bool SaveDocumentAs(QWidget* owner, DocumentList& documents, int index);

} // namespace tw
