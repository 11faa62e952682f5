/*
 * Streams a string to standard output as a JSON literal in slices of 65536 UTF-16 units. Each
 * slice is escaped into one reused buffer and then written.
 */
#include "app/cli/JsonOutput.h"

#include <QByteArray>

#include <cstdio>

namespace tw::cli {

namespace {

constexpr qsizetype kPieceChars = 1 << 16;

void escapeInto(QStringView piece, QByteArray& out)
{
    static const char kHex[] = "0123456789abcdef";
    out.clear();
    // Runs of characters that need no escape are converted to UTF-8 in one call rather than one
    // character at a time.
    qsizetype plainStart = 0;
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            out += piece.sliced(plainStart, end - plainStart).toUtf8();
    };
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        flushPlain(i);
        plainStart = i + 1;
        switch (c) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    flushPlain(piece.size());
}

} // namespace

void printJsonString(QStringView text)
{
    QByteArray escaped;
    std::fputc('"', stdout);
    for (qsizetype at = 0; at < text.size();) {
        // Example: 70000 units give slices of 65536 and 4464; if unit 65535 is a high surrogate,
        // the first slice ends one unit earlier so both halves convert together.
        qsizetype length = std::min(kPieceChars, text.size() - at);
        // A surrogate pair stays in one piece.
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            --length;
        escapeInto(text.sliced(at, length), escaped);
        std::fwrite(escaped.constData(), 1, static_cast<size_t>(escaped.size()), stdout);
        at += length;
    }
    std::fputc('"', stdout);
}

} // namespace tw::cli
