#pragma once

#include <QString>

namespace tw {

// The kinds of files the Open command reads, chosen by extension alone.
enum class DocumentFormat {
    None, // any other extension: no document
    WordDocument,
    Text,
    Html,
    RichText,
    Email,
    Pdf,
    // Read natively, beyond the original six.
    Epub,
    Docx,
    Odt,
    Markdown,
};

// Compares the end of the path without regard to case, in the order .doc,
// .txt, .htm/.html, .rtf, .eml, .pdf, then .epub, .docx, .odt, .md and
// .markdown.
DocumentFormat FormatOfPath(const QString& path);

} // namespace tw
