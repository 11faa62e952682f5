#include "documents/import/EmailText.h"

#include "documents/mime/MimePart.h"
#include "platform/converters/HtmlToText.h"
#include "platform/converters/TextDecoding.h"

namespace tw {

namespace {

QString PartText(const mime::MimePart& part)
{
    const QByteArray& content = part.GetContent();
    const qsizetype zero = content.indexOf('\0');
    const QByteArray bytes = zero < 0 ? content : content.first(zero);
    return DecodeText(bytes, TextKind::Html);
}

bool IsWebPage(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("<html>")) && lower.contains(QLatin1String("</html>"));
}

bool HoldsHtmlTag(const QString& text)
{
    return text.contains(QLatin1String("<html>")) || text.contains(QLatin1String("</html>"));
}

// Messages saved on this platform often end their lines with LF alone,
// which the reader (CR LF only) would take for a header that never ends.
// Such a file, with no CR LF at all, is read as if written with CR LF.
QByteArray WithCrLfLines(const QByteArray& message)
{
    if (message.contains("\r\n") || !message.contains('\n'))
        return message;
    QByteArray converted = message;
    converted.replace("\n", "\r\n");
    return converted;
}

} // namespace

EmailTexts EmailTextParts(const QByteArray& message)
{
    EmailTexts result;
    mime::MimePart root;
    result.headerOk = root.Load(WithCrLfLines(message)) != 0;
    result.tooDeep = root.NestingLimitReached();
    QList<const mime::MimePart*> leaves;
    root.CollectLeaves(leaves);
    for (const mime::MimePart* leaf : leaves) {
        if (leaf->GetMediaType() != mime::MediaText)
            continue;
        QString text = PartText(*leaf);
        if (IsWebPage(text))
            text = HtmlToText(text);
        else
            text.replace(QLatin1String("\r\n"), QLatin1String("\n")); // the editor's line break
        if (!HoldsHtmlTag(text))
            result.texts.append(text);
    }
    return result;
}

} // namespace tw
