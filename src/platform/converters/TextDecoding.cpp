#include "platform/converters/TextDecoding.h"

#include <QStringDecoder>

#include <uchardet.h>

#include <optional>

namespace tw {

namespace {

// uchardet is sure enough long before the end of a large file.
constexpr qsizetype kDetectionSample = 1 << 20;
// A page declares its charset in its head.
constexpr qsizetype kHtmlHeadSample = 8192;

const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<QString> DecodeIfValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> DecodeByBom(const QByteArray& bytes)
{
    struct Bom
    {
        const char* mark;
        qsizetype length;
        QStringConverter::Encoding encoding;
    };
    // UTF-32 LE before UTF-16 LE: its mark begins with the same two bytes.
    static const Bom boms[] = {
        {"\xEF\xBB\xBF", 3, QStringConverter::Utf8},
        {"\xFF\xFE\x00\x00", 4, QStringConverter::Utf32LE},
        {"\x00\x00\xFE\xFF", 4, QStringConverter::Utf32BE},
        {"\xFF\xFE", 2, QStringConverter::Utf16LE},
        {"\xFE\xFF", 2, QStringConverter::Utf16BE},
    };
    for (const Bom& bom : boms) {
        if (bytes.startsWith(QByteArrayView(bom.mark, bom.length))) {
            QStringDecoder decoder(bom.encoding, QStringDecoder::Flag::Stateless);
            return decoder.decode(QByteArrayView(bytes).sliced(bom.length));
        }
    }
    return std::nullopt;
}

// UTF-16 saved without a byte-order mark. Its Latin letters, digits,
// spaces and line breaks carry a zero byte, always on the same side of
// the pair, which UTF-8 validation would accept as NUL characters. A text
// is taken for UTF-16 when zero bytes are common (1% of the pairs) on one
// side and absent on the other, and it decodes without broken surrogates
// or control characters other than line and page breaks.
std::optional<QString> DecodeIfUtf16WithoutBom(const QByteArray& bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || !bytes.contains('\0'))
        return std::nullopt;
    const qsizetype sampled = std::min(bytes.size(), kDetectionSample);
    qsizetype zerosEven = 0, zerosOdd = 0;
    for (qsizetype i = 0; i < sampled; i += 2) {
        zerosEven += bytes[i] == 0;
        zerosOdd += bytes[i + 1] == 0;
    }
    const qsizetype pairs = sampled / 2;
    QStringConverter::Encoding encoding;
    if (zerosOdd * 100 >= pairs && zerosEven == 0)
        encoding = QStringConverter::Utf16LE;
    else if (zerosEven * 100 >= pairs && zerosOdd == 0)
        encoding = QStringConverter::Utf16BE;
    else
        return std::nullopt;
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t' && c != u'\f')
            return std::nullopt;
        if (c.isLowSurrogate() || c.isHighSurrogate())
            continue;
        if (c.category() == QChar::Other_NotAssigned)
            return std::nullopt;
    }
    return text;
}

std::optional<QString> DecodeByName(const QByteArray& charset, const QByteArray& bytes)
{
    if (charset.isEmpty())
        return std::nullopt;
    const QByteArray name = charset.toLower();
    // ASCII and Latin-1 files are Windows-1252 files in practice (curly
    // quotes and dashes in 0x80-0x9F).
    if (name == "ascii" || name == "us-ascii" || name == "iso-8859-1" || name == "latin1" ||
        name == "windows-1252" || name == "cp1252")
        return DecodeWindows1252(bytes);
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
}

} // namespace

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        *out++ = QChar((c >= 0x80 && c < 0xA0) ? kWindows1252High[c - 0x80] : char16_t(c));
    }
    return text;
}

QByteArray DetectCharset(const QByteArray& bytes)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return {};
    const QByteArrayView sample = QByteArrayView(bytes).first(std::min(bytes.size(), kDetectionSample));
    QByteArray charset;
    if (uchardet_handle_data(detector, sample.data(), size_t(sample.size())) == 0) {
        uchardet_data_end(detector);
        charset = QByteArray(uchardet_get_charset(detector));
    }
    uchardet_delete(detector);
    return charset;
}

QByteArray HtmlDeclaredCharset(const QByteArray& bytes)
{
    const QByteArray head = bytes.first(std::min(bytes.size(), kHtmlHeadSample)).toLower();
    qsizetype from = 0;
    for (;;) {
        const qsizetype meta = head.indexOf("<meta", from);
        if (meta < 0)
            return {};
        const qsizetype close = head.indexOf('>', meta);
        const QByteArray tag = head.mid(meta, close < 0 ? -1 : close - meta);
        const qsizetype at = tag.indexOf("charset=");
        if (at >= 0) {
            qsizetype start = at + 8;
            while (start < tag.size() && (tag[start] == '"' || tag[start] == '\'' || tag[start] == ' '))
                ++start;
            qsizetype end = start;
            while (end < tag.size() && (QChar::isLetterOrNumber(uchar(tag[end])) || tag[end] == '-' ||
                                        tag[end] == '_' || tag[end] == ':' || tag[end] == '.'))
                ++end;
            if (end > start)
                return tag.mid(start, end - start);
        }
        if (close < 0)
            return {};
        from = close;
    }
}

QString DecodeText(const QByteArray& bytes, TextKind kind)
{
    if (std::optional<QString> text = DecodeByBom(bytes))
        return *text;
    if (std::optional<QString> text = DecodeIfUtf16WithoutBom(bytes))
        return *text;
    if (std::optional<QString> text = DecodeIfValidUtf8(bytes))
        return *text;
    if (kind == TextKind::Html) {
        if (std::optional<QString> text = DecodeByName(HtmlDeclaredCharset(bytes), bytes))
            return *text;
    }
    if (std::optional<QString> text = DecodeByName(DetectCharset(bytes), bytes))
        return *text;
    return DecodeWindows1252(bytes);
}

} // namespace tw
