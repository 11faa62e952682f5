/*
 * Normalises line ends so that each line ends in a single "\n" where the file had "\r\n" or "\n".
 * The view overload copies the text line by line, and the rvalue overload edits the string's own
 * buffer. ReadTextLines decodes a file and hands the text to the in-place overload.
 */
#include "platform/converters/ReadTextLines.h"

#include "platform/converters/FileReading.h"

namespace tw {

QString JoinLines(QStringView text)
{
    QString lines;
    // The output is never longer than the input plus one final "\n".
    lines.reserve(text.size() + 1);
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineFeed = text.indexOf(u'\n', lineStart);
        const qsizetype next = lineFeed < 0 ? text.size() : lineFeed + 1;
        if (lineFeed < 0)
            lineFeed = text.size();
        qsizetype lineEnd = lineFeed;
        // A "\r" is dropped only when a line feed follows it, so "a\r\nb\r" becomes "a\nb\r\n".
        if (lineEnd > lineStart && lineFeed < text.size() && text[lineEnd - 1] == u'\r')
            --lineEnd;
        lines += text.sliced(lineStart, lineEnd - lineStart);
        lines += u'\n';
        lineStart = next;
    }
    return lines;
}

QString JoinLines(QString&& text)
{
    QString lines = std::move(text);
    const qsizetype size = lines.size();
    QChar* data = lines.data();
    qsizetype kept = 0;
    // kept never passes i, so each write lands at or behind the read and no unread character is
    // overwritten; "x\r\n\r" ends as "x\n\r\n", as with the view overload.
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            continue;
        data[kept++] = data[i];
    }
    lines.truncate(kept);
    // An empty text stays empty.
    if (!lines.isEmpty() && !lines.endsWith(u'\n'))
        lines += u'\n';
    return lines;
}

ConversionResult ReadTextLines(const QString& path, TextKind kind)
{
    FileBytes file = ReadFileBytes(path);
    if (!file.ok)
        return ConversionResult::failure(file.message);
    // The bytes go before the lines are joined: the peak stays near the
    // decoded text's size (twice the file's for ASCII) rather than adding up.
    QString text = DecodeText(file.bytes, kind);
    file.bytes = QByteArray();
    return ConversionResult::success(JoinLines(std::move(text)));
}

} // namespace tw
