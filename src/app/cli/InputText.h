#pragma once

#include <QString>

namespace tw::cli {

// Reads the text a verb speaks or renders: a UTF-8 file, or standard input
// for "-". Both are held to the size limit that Open applies, and a path
// that is not a regular file (a pipe, a device) is refused as Open refuses
// it, so an endless or blocked source cannot hang or exhaust the program.
bool ReadInputText(const QString& path, QString* text, QString* error);

// The text to render from `path`: a plain text file (or "-") read as
// ReadInputText reads it, any other document Open reads (HTML, RTF, PDF,
// ...) through the importer, its documents one after another. `title` is
// the document's title for tags: the importer's, else the file's name
// without its extension (empty for standard input).
bool ReadRenderInput(const QString& path, QString* text, QString* title, QString* error);

} // namespace tw::cli
