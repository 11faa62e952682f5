/*
 * Turns editor text into UTF-8 bytes with LF line breaks and hands them to WriteFileReplacing.
 */
#include "documents/save/PlainTextWriter.h"

#include "documents/save/FileWriting.h"

namespace tw {

namespace {

QString withLineFeeds(QString text)
{
    // CR LF must be folded first; replacing lone CR first would turn "a\r\nb" into "a\n\nb", two
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

QByteArray EncodePlainText(const QString& text)
{
    return withLineFeeds(text).toUtf8();
}

SaveResult WritePlainTextFile(const QString& path, const QString& text)
{
    return WriteFileReplacing(path, EncodePlainText(text));
}

} // namespace tw
