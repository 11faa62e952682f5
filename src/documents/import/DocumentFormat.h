#pragma once

#include <QString>

namespace tw {

// The six kinds of files the Open command reads, chosen by extension alone.
enum class DocumentFormat {
    None, // any other extension: no document
    WordDocument,
    Text,
    Html,
    RichText,
    Email,
    Pdf,
};

// Compares the last four characters of the path (five for ".html") without
// regard to case, in the order .doc, .txt, .htm/.html, .rtf, .eml, .pdf.
DocumentFormat FormatOfPath(const QString& path);

} // namespace tw
