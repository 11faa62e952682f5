#include "documents/import/DocumentFormat.h"

namespace tw {

DocumentFormat FormatOfPath(const QString& path)
{
    const QString last4 = path.right(4).toLower();
    const QString last5 = path.right(5).toLower();
    if (last4 == QLatin1String(".doc"))
        return DocumentFormat::WordDocument;
    if (last4 == QLatin1String(".txt"))
        return DocumentFormat::Text;
    if (last4 == QLatin1String(".htm") || last5 == QLatin1String(".html"))
        return DocumentFormat::Html;
    if (last4 == QLatin1String(".rtf"))
        return DocumentFormat::RichText;
    if (last4 == QLatin1String(".eml"))
        return DocumentFormat::Email;
    if (last4 == QLatin1String(".pdf"))
        return DocumentFormat::Pdf;
    if (last5 == QLatin1String(".epub"))
        return DocumentFormat::Epub;
    if (last5 == QLatin1String(".docx"))
        return DocumentFormat::Docx;
    if (last4 == QLatin1String(".odt"))
        return DocumentFormat::Odt;
    if (path.right(3).toLower() == QLatin1String(".md") ||
        path.right(9).toLower() == QLatin1String(".markdown"))
        return DocumentFormat::Markdown;
    return DocumentFormat::None;
}

} // namespace tw
