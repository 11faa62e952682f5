#include "documents/save/RtfWriter.h"

#include "documents/save/FileWriting.h"

#include <QtMath>

namespace tw {

namespace {

// Windows-1252 places these characters at 0x80..0x9F; the rest of its upper
// half equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr int kAnsiCharSet = 0;
constexpr int kDefaultCharSet = 1;

// The byte a Windows-1252 reader should see for `ch`, or 0 when there is none.
unsigned char cp1252Byte(char16_t ch)
{
    if (ch >= 0xA0 && ch <= 0xFF)
        return static_cast<unsigned char>(ch);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

void appendHexByte(QByteArray& out, unsigned char byte)
{
    out += "\\'";
    out += QByteArray::number(byte, 16).rightJustified(2, '0');
}

// \uN takes a signed 16-bit number; characters beyond the BMP go out as
// their two surrogates, each with its own fallback.
void appendUnicode(QByteArray& out, char16_t unit, bool ansiFallback)
{
    out += "\\u";
    out += QByteArray::number(static_cast<qint16>(unit));
    const unsigned char fallback = ansiFallback ? cp1252Byte(unit) : 0;
    if (fallback != 0)
        appendHexByte(out, fallback);
    else
        out += '?';
}

void appendTextChar(QByteArray& out, char16_t ch, bool ansiFallback)
{
    switch (ch) {
    case u'\\':
        out += "\\\\";
        return;
    case u'{':
        out += "\\{";
        return;
    case u'}':
        out += "\\}";
        return;
    case u'\t':
        out += "\\tab ";
        return;
    case u'\n':
        out += "\\par\n";
        return;
    case u'\0':
        return;
    default:
        break;
    }
    if (ch >= 0x20 && ch < 0x7F)
        out += static_cast<char>(ch);
    else
        appendUnicode(out, ch, ansiFallback);
}

QString normalisedLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// A font name ends at ';' in the font table, so it cannot hold one.
QByteArray encodedFaceName(const QString& face, bool ansiFallback)
{
    QByteArray out;
    for (const QChar ch : face) {
        if (ch == QLatin1Char(';') || ch.unicode() < 0x20)
            continue;
        appendTextChar(out, ch.unicode(), ansiFallback);
    }
    return out;
}

QByteArray header(const RtfCharFormat& format, bool ansiFallback)
{
    const quint32 c = format.color;
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
    out += "{\\fonttbl{\\f0\\fnil\\fcharset" + QByteArray::number(format.charSet) + ' ' +
           encodedFaceName(format.faceName, ansiFallback) + ";}}\n";
    // Naming the producer matters: LibreOffice treats a file without a
    // generator as a legacy one and turns runs of spaces into narrow
    // spaces.
    out += "{\\*\\generator Tellwick " TW_VERSION_STRING ";}\n";
    out += "{\\colortbl ;\\red" + QByteArray::number(c & 0xFF) + "\\green" +
           QByteArray::number((c >> 8) & 0xFF) + "\\blue" + QByteArray::number((c >> 16) & 0xFF) +
           ";}\n";
    return out;
}

QByteArray characterFormat(const RtfCharFormat& format)
{
    QByteArray out = "\\pard\\plain\\f0";
    // Half points; a size of zero or less means "not set" and is left to
    // the reader's default.
    const int halfPoints = qRound(format.fontSizeTenths / 5.0);
    if (halfPoints > 0)
        out += "\\fs" + QByteArray::number(halfPoints);
    out += "\\cf1";
    if (format.bold)
        out += "\\b";
    if (format.italic)
        out += "\\i";
    if (format.underline)
        out += "\\ul";
    if (format.strikeOut)
        out += "\\strike";
    out += ' ';
    return out;
}

} // namespace

QByteArray BuildRtfDocument(const QString& text, const RtfCharFormat& format)
{
    // Fallback bytes are Windows-1252; under a font of another character
    // set they would show the wrong letters, so only '?' is offered there.
    const bool ansiFallback = format.charSet == kAnsiCharSet || format.charSet == kDefaultCharSet;
    QByteArray out = header(format, ansiFallback);
    out += characterFormat(format);
    for (const QChar ch : normalisedLineBreaks(text))
        appendTextChar(out, ch.unicode(), ansiFallback);
    out += "}\n";
    return out;
}

SaveResult WriteRtfFile(const QString& path, const QString& text, const RtfCharFormat& format)
{
    return WriteFileReplacing(path, BuildRtfDocument(text, format));
}

} // namespace tw
