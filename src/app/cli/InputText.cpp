/*
 * Reads the text a verb works on. Plain text files and standard input are read as UTF-8 bytes.
 * Other document formats go through the importer, and its documents are joined with blank lines.
 * The title is the file's base name, or the first imported document's title with the file's
 * extension stripped.
 */
#include "app/cli/InputText.h"

#include "documents/import/DocumentImporter.h"
#include "platform/converters/FileReading.h"

#include <QFileInfo>

namespace tw::cli {

bool ReadInputText(const QString& path, QString* text, QString* error)
{
    // "-" selects standard input; any other path goes to the file reader, whose failure message is
    // passed on unchanged.
    const FileBytes input = path == QLatin1String("-") ? ReadStandardInputBytes() : ReadFileBytes(path);
    if (!input.ok) {
        *error = input.message;
        return false;
    }
    *text = QString::fromUtf8(input.bytes);
    return true;
}

namespace {

// A file name as a title: without the extension the tab shows.
QString titleFromName(const QString& name, const QString& path)
{
    // Example: for the path notes.html, the title notes.HTML gives notes, because the suffix match
    // ignores case; a title without the suffix is returned as it is.
    const QString suffix = QFileInfo(path).suffix();
    if (!suffix.isEmpty() && name.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        return name.left(name.size() - suffix.size() - 1);
    return name;
}

} // namespace

bool ReadRenderInput(const QString& path, QString* text, QString* title, QString* error)
{
    // Standard input is never checked for a format, so it always takes the plain UTF-8 path.
    const DocumentFormat format = path == QLatin1String("-") ? DocumentFormat::None : FormatOfPath(path);
    if (format == DocumentFormat::None || format == DocumentFormat::Text) {
        if (path != QLatin1String("-"))
            *title = QFileInfo(path).completeBaseName();
        return ReadInputText(path, text, error);
    }
    const ImportResult imported = ImportDocumentFile(path);
    if (!imported.ok) {
        *error = imported.message;
        return false;
    }
    QStringList parts;
    for (const ImportedDocument& document : imported.documents)
        parts << document.text;
    *text = parts.join(QStringLiteral("\n\n"));
    *title = imported.documents.isEmpty() ? QFileInfo(path).completeBaseName()
                                          : titleFromName(imported.documents.first().title, path);
    return true;
}

} // namespace tw::cli
