#include "documents/import/DocumentImporter.h"

#include "documents/epub/EpubReader.h"
#include "documents/import/EmailText.h"
#include "documents/markdown/MarkdownText.h"
#include "documents/office/OfficeReader.h"
#include "documents/mime/MimePart.h"
#include "documents/rtf/RtfReader.h"
#include "platform/converters/FileReading.h"
#include "platform/converters/HtmlToText.h"
#include "platform/converters/ReadTextLines.h"
#include "platform/converters/WordToText.h"

#include <QFileInfo>

namespace tw {

namespace {

ImportedDocument Document(const QString& path, QString text)
{
    return {path, QFileInfo(path).fileName(), std::move(text)};
}

// The single-document formats: the document is added even when the
// conversion failed, with whatever text there is (none).
ImportResult OneDocument(DocumentFormat format, const QString& path, ConversionResult converted)
{
    ImportResult result;
    result.format = format;
    result.ok = converted.ok;
    result.message = converted.message;
    result.documents.append(Document(path, std::move(converted.text)));
    return result;
}

ConversionResult WebPageText(const QString& path)
{
    ConversionResult source = ReadTextLines(path, TextKind::Html);
    if (source.ok)
        source.text = HtmlToText(source.text);
    return source;
}

ImportResult EmailDocuments(const QString& path)
{
    ImportResult result;
    result.format = DocumentFormat::Email;
    const FileBytes file = ReadFileBytes(path);
    if (!file.ok) {
        result.ok = false;
        result.message = file.message;
        return result;
    }
    const EmailTexts parts = EmailTextParts(file.bytes);
    for (const QString& text : parts.texts)
        result.documents.append(Document(path, text));
    if (!parts.headerOk) {
        result.ok = false;
        result.message = CannotReadMessage(
            path, QStringLiteral("it is not a complete e-mail message (its header does not end)"));
    } else if (parts.tooDeep) {
        result.ok = false;
        result.message = CannotReadMessage(
            path, QStringLiteral("its parts are nested more than %1 levels deep; the parts below "
                                 "that level are not read")
                      .arg(mime::MimePart::kMaxNestingDepth));
    }
    return result;
}

// One document per book, under the book's own title when it has one.
ImportResult BookDocument(const QString& path)
{
    epub::EpubBook book = epub::ReadEpubFile(path);
    ImportResult result = OneDocument(DocumentFormat::Epub, path, std::move(book.content));
    if (!book.title.isEmpty())
        result.documents.front().title = book.title;
    return result;
}

} // namespace

ImportResult ImportDocumentFile(const QString& givenPath, const ImportOptions& options)
{
    const QString path = QFileInfo(givenPath).absoluteFilePath();
    const DocumentFormat format = FormatOfPath(path);
    switch (format) {
    case DocumentFormat::WordDocument:
        return OneDocument(format, path, WordToText(path, options.converterTimeLimitMs));
    case DocumentFormat::Text:
        return OneDocument(format, path, ReadTextLines(path));
    case DocumentFormat::Html:
        return OneDocument(format, path, WebPageText(path));
    case DocumentFormat::RichText:
        return OneDocument(format, path, rtf::RtfFileToText(path));
    case DocumentFormat::Email:
        return EmailDocuments(path);
    case DocumentFormat::Pdf:
        return OneDocument(format, path, PdfToText(path, options.converterTimeLimitMs));
    case DocumentFormat::Epub:
        return BookDocument(path);
    case DocumentFormat::Docx:
        return OneDocument(format, path, office::DocxFileToText(path, options.converterTimeLimitMs));
    case DocumentFormat::Odt:
        return OneDocument(format, path, office::OdtFileToText(path));
    case DocumentFormat::Markdown:
        return OneDocument(format, path, markdown::MarkdownFileToText(path));
    case DocumentFormat::None:
        break;
    }
    return {};
}

} // namespace tw
