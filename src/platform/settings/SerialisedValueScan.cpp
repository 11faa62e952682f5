#include "platform/settings/SerialisedValueScan.h"

#include <QString>
#include <QStringDecoder>

namespace tw {

namespace {

// The reader's one-character escapes; 0 when `c` is not one of them.
char16_t SimpleEscape(char c)
{
    switch (c) {
    case 'a': return u'\a';
    case 'b': return u'\b';
    case 'f': return u'\f';
    case 'n': return u'\n';
    case 'r': return u'\r';
    case 't': return u'\t';
    case 'v': return u'\v';
    case '"': return u'"';
    case '?': return u'?';
    case '\'': return u'\'';
    case '\\': return u'\\';
    default: return 0;
    }
}

int DigitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Decodes the escape whose backslash is at text[at - 1]; returns the
// position after it. Like the reader: hexadecimal and octal escapes take
// every digit that follows, truncated to 16 bits; a backslash before a line
// end continues the line; any other escaped character is dropped.
qsizetype DecodeEscape(QByteArrayView text, qsizetype at, QString& out)
{
    if (at >= text.size())
        return at;
    const char c = text[at++];
    if (const char16_t simple = SimpleEscape(c)) {
        out += QChar(simple);
        return at;
    }
    const bool hex = c == 'x';
    if (hex || DigitValue(c, 8) >= 0) {
        const int base = hex ? 16 : 8;
        if (hex && (at >= text.size() || DigitValue(text[at], 16) < 0))
            return at;
        char16_t value = hex ? 0 : char16_t(c - '0');
        while (at < text.size() && DigitValue(text[at], base) >= 0)
            value = char16_t(value * base + DigitValue(text[at++], base));
        out += QChar(value);
        return at;
    }
    if (IsLineEnd(c) && at < text.size() && IsLineEnd(text[at]) && text[at] != c)
        ++at;
    return at;
}

// The whole file as the reader sees value text: quotes removed, escapes
// applied, raw bytes read as UTF-8.
QString DecodeAsValues(QByteArrayView text)
{
    QString out;
    out.reserve(text.size());
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            ++i;
        } else if (c == '\\') {
            i = DecodeEscape(text, i + 1, out);
        } else {
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != '\\' && text[end] != '"')
                ++end;
            out += fromUtf8(text.sliced(i, end - i));
            i = end;
        }
    }
    return out;
}

// A value, or an item of a list value, starts after "=" or "," and the
// blanks the reader skips.
bool StartsValue(const QString& decoded, qsizetype at)
{
    while (at > 0 && (decoded[at - 1] == u' ' || decoded[at - 1] == u'\t'))
        --at;
    return at > 0 && (decoded[at - 1] == u'=' || decoded[at - 1] == u',');
}

bool HoldsValueStartingWith(const QString& decoded, QLatin1StringView prefix)
{
    for (qsizetype at = decoded.indexOf(prefix); at >= 0; at = decoded.indexOf(prefix, at + 1)) {
        if (StartsValue(decoded, at))
            return true;
    }
    return false;
}

} // namespace

bool HoldsSerialisedValue(QByteArrayView fileText)
{
    // An "@" comes from the text itself or from an escape.
    if (!fileText.contains('@') && !fileText.contains('\\'))
        return false;
    const QString decoded = DecodeAsValues(fileText);
    return HoldsValueStartingWith(decoded, QLatin1StringView("@Variant(")) ||
           HoldsValueStartingWith(decoded, QLatin1StringView("@DateTime("));
}

} // namespace tw
