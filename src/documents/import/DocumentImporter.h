#pragma once

#include "documents/import/DocumentFormat.h"
#include "platform/converters/PdfToText.h"

#include <QList>
#include <QString>

namespace tw {

// One document the Open command adds: AddDocument(path, text, true).
struct ImportedDocument
{
    QString path;  // the file's full path
    QString title; // its file name, as the tab shows it; a book's own title
    QString text;
};

struct ImportResult
{
    DocumentFormat format = DocumentFormat::None;
    // The documents to add, in order. A file of one of the single-document
    // formats that could not be read still gives its one (empty) document,
    // as the Open command always did; `ok` and `message` tell why.
    QList<ImportedDocument> documents;
    bool ok = true;
    QString message; // names the file and the cause when !ok
};

struct ImportOptions
{
    int converterTimeLimitMs = kDefaultConverterTimeLimitMs;
};

// Turns one file into the documents the Open command adds. Converters run
// as separate processes; while they run the event loop keeps turning, so
// windows keep painting (user input waits). A file of any other extension
// gives no document and no message.
ImportResult ImportDocumentFile(const QString& path, const ImportOptions& options = {});

} // namespace tw
