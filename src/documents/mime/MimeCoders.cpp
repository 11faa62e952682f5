/*
 * Decodes message bytes: quoted-printable and base64 bodies, and the "=?charset?b|q?text?=" words
 * of header values, whose texts go through the same two body decoders. Malformed input is dropped,
 * cut short or copied as plain text rather than reported. Charsets are only passed on, never
 * applied.
 */
#include "documents/mime/MimeCoders.h"

#include "documents/mime/MimeCharClass.h"

namespace tw::mime {

namespace {

int HexDigitBias(unsigned char c)
{
    // '0'..'9' minus 48 gives 0..9 and 'A'..'F' minus 55 gives 10..15; every byte above '9' takes
    // 55, so a lower-case 'd' (100) gives 45, which the caller masks to 13.
    return c > '9' ? 55 : 48;
}

int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Position of `needle` (two bytes) in [from, length), or -1.
qsizetype FindPair(const char* data, qsizetype length, qsizetype from, char first, char second)
{
    for (qsizetype i = from; i + 1 < length; ++i) {
        if (data[i] == first && data[i + 1] == second)
            return i;
    }
    return -1;
}

qsizetype FindByte(const char* data, qsizetype length, qsizetype from, char wanted)
{
    for (qsizetype i = from; i < length; ++i) {
        if (data[i] == wanted)
            return i;
    }
    return -1;
}

bool IsAllWhiteSpace(const char* data, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!IsMimeWhiteSpace(static_cast<unsigned char>(data[i])))
            return false;
    }
    return true;
}

} // namespace

QByteArray DecodeQuotedPrintable(const char* data, qsizetype length)
{
    QByteArray out;
    out.reserve(length);
    qsizetype i = 0;
    while (i < length) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c != '=') {
            out.append(static_cast<char>(c));
            ++i;
            continue;
        }
        // With "abc=4" (length 5) the "=" at 3 has 3 + 2 = 5, so the output is "abc".
        if (i + 2 >= length)
            break; // a lone "=" or "=X" at the end: the rest is dropped
        const auto high = static_cast<unsigned char>(data[i + 1]);
        const auto low = static_cast<unsigned char>(data[i + 2]);
        if (IsMimeHexDigit(high)) {
            // The second digit is deliberately not checked ("=3d" is "=").
            const int value = (high - HexDigitBias(high)) * 16 + ((low - HexDigitBias(low)) & 0x0F);
            out.append(static_cast<char>(value & 0xFF));
            i += 3;
        } else if (high == '\r' && low == '\n') {
            i += 3; // soft line break
        } else {
            // An "=" followed by neither an upper-case hex digit nor CR LF is dropped and the next
            // byte kept, so "=x" gives "x".
            out.append(static_cast<char>(high));
            i += 2;
        }
    }
    return out;
}

QByteArray DecodeBase64(const char* data, qsizetype length)
{
    QByteArray out;
    out.reserve(length / 4 * 3 + 2);
    quint32 group = 0;
    int values = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '\r' || c == '\n')
            continue;
        const int value = Base64Value(c);
        // Any byte outside the alphabet, the "=" padding or a space among them, ends decoding;
        // nothing after it is read.
        if (value < 0)
            break;
        group = (group << 6) | static_cast<quint32>(value);
        if (++values == 4) {
            out.append(static_cast<char>((group >> 16) & 0xFF));
            out.append(static_cast<char>((group >> 8) & 0xFF));
            out.append(static_cast<char>(group & 0xFF));
            group = 0;
            values = 0;
        }
    }
    // Leftovers after the last full group: two values (12 bits) give one byte, three (18 bits)
    // give two, a single one is dropped. "TWE=" stops at "=" with 19, 22 and 4, so group is 79236,
    // giving 79236 >> 10 = 77 ("M") and (79236 >> 2) & 0xFF = 97 ("a").
    if (values == 2) {
        out.append(static_cast<char>((group >> 4) & 0xFF));
    } else if (values == 3) {
        out.append(static_cast<char>((group >> 10) & 0xFF));
        out.append(static_cast<char>((group >> 2) & 0xFF));
    }
    return out;
}

QByteArray CopyBytes(const char* data, qsizetype length)
{
    return QByteArray(data, length);
}

EncodedWordsResult DecodeEncodedWords(const char* data, qsizetype length)
{
    EncodedWordsResult result;
    bool haveFirstWord = false;
    qsizetype pos = 0;
    while (pos < length) {
        // A word needs "=?", a charset up to the next "?", one letter, another "?" and at least
        // one byte after it; anything else takes the plain-text path below. Only the first
        // well-formed word sets the charset.
        if (data[pos] == '=' && pos + 1 < length && data[pos + 1] == '?') {
            const qsizetype mark = FindByte(data, length, pos + 2, '?');
            const qsizetype textStart = mark + 3;
            if (mark >= 0 && mark + 2 < length && data[mark + 2] == '?' && textStart < length) {
                if (!haveFirstWord) {
                    result.charset = QByteArray(data + pos + 2, mark - pos - 2);
                    haveFirstWord = true;
                }
                const char letter = static_cast<char>(
                    (data[mark + 1] >= 'A' && data[mark + 1] <= 'Z') ? data[mark + 1] + 32 : data[mark + 1]);
                if (letter == 'b' || letter == 'q') {
                    qsizetype textEnd = FindPair(data, length, textStart, '?', '=');
                    if (textEnd < 0)
                        textEnd = length;
                    const char* text = data + textStart;
                    const qsizetype textLength = textEnd - textStart;
                    result.text += letter == 'b' ? DecodeBase64(text, textLength)
                                                 : DecodeQuotedPrintable(text, textLength);
                    pos = textEnd + 2;
                    continue;
                }
            }
        }
        // Plain text up to the next "=?" (searched from the next byte on).
        qsizetype runEnd = FindPair(data, length, pos + 1, '=', '?');
        // Searching from pos + 1 lets an "=?" at pos that is no word be copied as text, so every
        // pass moves pos forward.
        const bool endsAtWord = runEnd >= 0;
        if (!endsAtWord)
            runEnd = length;
        // An all-white run after position 0 that reaches an "=?" is dropped: "=?utf-8?q?a?=
        // =?utf-8?q?b?=" gives "ab". White space at the start or end of the value is kept.
        const bool gapBetweenWords = pos > 0 && endsAtWord && IsAllWhiteSpace(data, pos, runEnd);
        if (!gapBetweenWords)
            result.text.append(data + pos, runEnd - pos);
        pos = runEnd;
    }
    return result;
}

} // namespace tw::mime
