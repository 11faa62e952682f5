#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tw {

class DocumentList;

// `title`: what the document calls itself (a book's title), or its file name.
using AddDocumentFn =
    std::function<void(const QString& path, const QString& text, bool fromFile, const QString& title)>;

// The Open command: the open dialog, then OpenDocumentPath with the chosen
// file. Cancel does nothing.
void OpenDocumentFile(QWidget* owner, DocumentList& documents, std::function<void()> stopReading);

// Opens one file: stops any reading, shows the waiting window with the
// path while the file is converted (the owner is disabled, windows keep
// painting), hands each text to `addDocument` (path, text, true, title), closes
// the waiting window and reports a failure in a message box over `owner`.
void OpenDocumentPath(QWidget* owner, const QString& path, const AddDocumentFn& addDocument,
                      const std::function<void()>& stopReading);

} // namespace tw
