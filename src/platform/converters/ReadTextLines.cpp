#include "platform/converters/ReadTextLines.h"

#include "platform/converters/FileReading.h"

namespace tw {

QString JoinLines(QStringView text)
{
    QString lines;
    lines.reserve(text.size() + 1);
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineFeed = text.indexOf(u'\n', lineStart);
        const qsizetype next = lineFeed < 0 ? text.size() : lineFeed + 1;
        if (lineFeed < 0)
            lineFeed = text.size();
        qsizetype lineEnd = lineFeed;
        if (lineEnd > lineStart && lineFeed < text.size() && text[lineEnd - 1] == u'\r')
            --lineEnd;
        lines += text.sliced(lineStart, lineEnd - lineStart);
        lines += u'\n';
        lineStart = next;
    }
    return lines;
}

ConversionResult ReadTextLines(const QString& path, TextKind kind)
{
    FileBytes file = ReadFileBytes(path);
    if (!file.ok)
        return ConversionResult::failure(file.message);
    const QString text = DecodeText(file.bytes, kind);
    file.bytes.clear();
    return ConversionResult::success(JoinLines(text));
}

} // namespace tw
