#pragma once

#include <QString>
#include <QStringList>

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

// Files named on the command line, dropped on the window or handed over
// by a second start: each is opened as Open opens a chosen file, except
// that a name that is no file gives only the message. At most
// kMaxFilesAtOnce files are taken; the failures are reported together in
// one message box, at most kMaxReportedFailures of them by name.
inline constexpr int kMaxFilesAtOnce = 100;
inline constexpr int kMaxReportedFailures = 10;
void OpenDocumentPaths(QWidget* owner, const QStringList& paths, const AddDocumentFn& addDocument,
                       const std::function<void()>& stopReading);

} // namespace tw
