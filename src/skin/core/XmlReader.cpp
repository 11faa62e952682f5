/*
 * Reads a skin file into bytes and parses them into an XmlElement tree. ReadXmlBytes turns the
 * file into UTF-8 bytes, and ParseXmlText hands them to Parser, which takes an optional prolog and
 * then exactly one root element, recursing into children up to kMaxXmlDepth. Attribute values and
 * text go through DecodeXmlText, and attributes are keyed by lower-case name so that
 * GetAttributeValue finds them in any case. Any syntax error yields no tree, and bytes after the
 * root element are never examined.
 */
#include "skin/core/XmlReader.h"

#include <QStringDecoder>

#include <cctype>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::skin {

namespace {

bool isXmlSpace(char c)
{
    // These four only; isCSpace below also counts vertical tab and form feed.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar(char c)
{
    // Hyphens and dots are not name characters, so a name containing them fails the read.
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '_';
}

// Finds `token` in [from, end); end when missing.
const char* findToken(const char* from, const char* end, const char* token)
{
    const size_t n = std::strlen(token);
    // Returning end when missing lets callers test for an absent token by comparing with end.
    for (const char* p = from; p + n <= end; ++p) {
        if (std::memcmp(p, token, n) == 0)
            return p;
    }
    return end;
}

QString fromText(const QByteArray& bytes)
{
    // Every byte string here is taken as UTF-8, which ReadXmlBytes ensures for files that start
    // with a byte-order mark.
    return QString::fromUtf8(bytes);
}

class Parser
{
public:
    Parser(const char* begin, const char* end) : m_pos(begin), m_end(end) {}

    bool parseProlog(bool requireDeclaration);
    bool parseElement(XmlElement* element, int depth);

private:
    const char* skipSpace(const char* p) const
    {
        while (p < m_end && isXmlSpace(*p))
            ++p;
        return p;
    }
    bool matchToken(const char* token);
    bool readName(QByteArray* name);
    bool skipComments();
    bool readAttribute(XmlElement* element);
    bool parseContent(XmlElement* element, const QByteArray& name, int depth);

    const char* m_pos;
    const char* m_end;
};

bool Parser::matchToken(const char* token)
{
    // Leading whitespace is skipped before every token, so "< name" and "/ >" are accepted; on a
    // mismatch m_pos stays put, letting callers try tokens in turn.
    const char* p = skipSpace(m_pos);
    if (p >= m_end)
        return false;
    const size_t n = std::strlen(token);
    if (size_t(m_end - p) < n || std::memcmp(p, token, n) != 0)
        return false;
    m_pos = p + n;
    return true;
}

bool Parser::readName(QByteArray* name)
{
    const char* p = skipSpace(m_pos);
    const char* start = p;
    while (p < m_end && isNameChar(*p))
        ++p;
    // An empty name fails, so "<!" or "</" where a name is expected ends the parse.
    if (p == start)
        return false;
    *name = QByteArray(start, p - start);
    m_pos = p;
    return true;
}

bool Parser::skipComments()
{
    // Consecutive comments are all skipped; one without "-->" fails the whole parse.
    while (matchToken("<!--")) {
        const char* close = findToken(m_pos, m_end, "-->");
        if (close == m_end)
            return false;
        m_pos = close + 3;
    }
    return true;
}

bool Parser::parseProlog(bool requireDeclaration)
{
    // Only this exact prefix counts as a declaration; the rest of it, up to "?>", is skipped
    // unread.
    if (matchToken("<?xml version=\"")) {
        const char* close = findToken(m_pos, m_end, "?>");
        if (close == m_end)
            return false;
        m_pos = close + 2;
    } else if (requireDeclaration) {
        return false;
    }
    if (!skipComments())
        return false;
    if (matchToken("<!DOCTYPE")) {
        // The doctype is skipped up to its first '>', whatever it contains.
        const char* close = static_cast<const char*>(std::memchr(m_pos, '>', size_t(m_end - m_pos)));
        if (!close)
            return false;
        m_pos = close + 1;
        if (!skipComments())
            return false;
    }
    return true;
}

bool Parser::readAttribute(XmlElement* element)
{
    QByteArray name;
    if (!readName(&name) || !matchToken("="))
        return false;
    const char* p = skipSpace(m_pos);
    // Values must be quoted with either quote character and end at the next matching quote.
    if (p >= m_end || (*p != '"' && *p != '\''))
        return false;
    const char quote = *p++;
    const char* close = static_cast<const char*>(std::memchr(p, quote, size_t(m_end - p)));
    if (!close)
        return false;
    auto attribute = std::make_unique<XmlAttribute>(element);
    attribute->name = fromText(name);
    attribute->value = fromText(DecodeXmlText(p, close));
    m_pos = close + 1;
    // Names are stored lower-case, so a repeated name in any case replaces the earlier attribute.
    const QString key = attribute->name.toLower();
    element->attributes[key] = std::move(attribute);
    return true;
}

bool Parser::parseElement(XmlElement* element, int depth)
{
    // Depth 0 is the root; deeper nesting than the limit fails the parse instead of recursing
    // further.
    if (depth > kMaxXmlDepth)
        return false;
    QByteArray name;
    if (!matchToken("<") || !readName(&name))
        return false;
    element->name = fromText(name);
    if (!matchToken(">")) {
        for (;;) {
            // "/>" closes an empty element without reading content, so its text stays empty.
            if (matchToken("/"))
                return matchToken(">");
            // Stops the loop at the end of input when the start tag is never closed.
            if (m_pos >= m_end)
                return false;
            if (!readAttribute(element))
                return false;
            if (matchToken(">"))
                break;
        }
    }
    return parseContent(element, name, depth);
}

bool Parser::parseContent(XmlElement* element, const QByteArray& name, int depth)
{
    // The closing tag must repeat the name byte for byte, case included; "</Name>" after "<name>"
    // fails.
    const QByteArray closing = "</" + name + ">";
    QByteArray text;
    for (;;) {
        const char* open = static_cast<const char*>(std::memchr(m_pos, '<', size_t(m_end - m_pos)));
        if (!open)
            return false;
        // Text runs around child elements and comments are joined into the element's one text,
        // with a single space between runs.
        if (open > m_pos) {
            if (!text.isEmpty() && !text.endsWith(' '))
                text += ' ';
            text += DecodeXmlText(m_pos, open);
            m_pos = open;
        }
        if (matchToken(closing.constData())) {
            element->text = fromText(text);
            return true;
        }
        if (matchToken("<!--")) {
            const char* close = findToken(m_pos, m_end, "-->");
            if (close == m_end)
                return false;
            m_pos = close + 3;
            continue;
        }
        // Anything else after '<' is parsed as a child, so markup such as CDATA has no name and
        // fails. The child joins the tree before parsing, so the tree owns it even when parsing
        // fails.
        auto child = std::make_unique<XmlElement>(element);
        XmlElement* raw = child.get();
        element->children.push_back(std::move(child));
        if (!parseElement(raw, depth + 1))
            return false;
    }
}

struct NamedReference
{
    const char* name;
    char value;
};

// Matched case-insensitively after the '&'; a non-breaking space becomes a plain space.
constexpr NamedReference kNamedReferences[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", ' '},
};

bool startsWithNoCase(const char* p, const char* end, const char* word)
{
    const size_t n = std::strlen(word);
    if (size_t(end - p) < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // word must be lower-case, since only the text side is folded.
        if (std::tolower(static_cast<unsigned char>(p[i])) != word[i])
            return false;
    }
    return true;
}

// A decimal reference names one byte of the old 8-bit code page; here it
// becomes that Latin-1 character in UTF-8 so the text stays valid.
void appendCodeByte(QByteArray* out, unsigned value)
{
    // Only the low byte counts: &#233; gives 0xE9, written as the bytes 0xC3 0xA9, and &#300;
    // gives 300 & 0xFF = 44.
    const unsigned byte = value & 0xFF;
    if (byte < 0x80) {
        out->append(char(byte));
    } else {
        out->append(char(0xC0 | (byte >> 6)));
        out->append(char(0x80 | (byte & 0x3F)));
    }
}

bool isCSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

QByteArray DecodeXmlText(const char* begin, const char* end)
{
    QByteArray out;
    out.reserve(end - begin);
    const char* p = begin;
    while (p < end) {
        const char c = *p;
        // Each run of whitespace becomes one space, leading runs are dropped and a trailing run
        // leaves one space: "  a \n b " gives "a b ".
        if (isCSpace(c)) {
            while (p < end && isCSpace(*p))
                ++p;
            if (!out.isEmpty())
                out += ' ';
            continue;
        }
        if (c != '&') {
            out += c;
            ++p;
            continue;
        }
        ++p; // past '&'
        // A lone '&' at the very end is dropped.
        if (p >= end)
            break;
        bool named = false;
        for (const NamedReference& ref : kNamedReferences) {
            if (startsWithNoCase(p, end, ref.name)) {
                out += ref.value;
                p += std::strlen(ref.name);
                named = true;
                break;
            }
        }
        if (named)
            continue;
        if (*p == '#') {
            ++p;
            // "&#" without a digit ends decoding and drops the rest of the text.
            if (p >= end || !std::isdigit(static_cast<unsigned char>(*p)))
                break;
            unsigned value = 0;
            while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
                // Overflow wraps modulo 2^32, which keeps the low byte equal to that of the full
                // number.
                value = value * 10 + unsigned(*p - '0');
                ++p;
            }
            appendCodeByte(&out, value);
            // Anything between the digits and ';' is dropped; with no ';' the rest of the text
            // goes too.
            while (p < end && *p != ';')
                ++p;
            if (p < end)
                ++p;
            continue;
        }
        // An unknown reference keeps its '&', and the characters after it are copied as plain
        // text.
        out += '&';
    }
    return out;
}

std::unique_ptr<XmlElement> XmlElement::takeChild(const XmlElement* child)
{
    // Only direct children are searched; nullptr when child is not one of them.
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<XmlElement> taken = std::move(*it);
            children.erase(it);
            // The taken element becomes a root of its own, no longer pointing into the tree it
            // left.
            taken->parent = nullptr;
            return taken;
        }
    }
    return nullptr;
}

bool XmlElement::isNamed(QStringView other) const
{
    return name.compare(other, Qt::CaseInsensitive) == 0;
}

bool ReadXmlBytes(const QString& path, QByteArray* text)
{
    // Non-blocking open and a regular-file check: a FIFO or a device named
    // as the file must not hang the reader.
    const QByteArray native = path.toLocal8Bit();
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size is checked before reading, so a file over kMaxXmlFileSize is never read at all.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxXmlFileSize) {
        ::close(fd);
        return false;
    }
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // Any read error fails the load.
        if (n < 0) {
            ::close(fd);
            return false;
        }
        // A file that shrank ends the loop early; the truncate below keeps only the bytes read.
        if (n == 0)
            break;
        got += n;
    }
    // One byte more tells a file that grew past the limit while being read.
    char extra;
    // One more byte is tried only when the buffer is full; a file that grew but still fits the
    // limit is read at its fstat size and the extra bytes are ignored.
    const bool grew = got == bytes.size() && ::read(fd, &extra, 1) > 0 &&
                      got + 1 > kMaxXmlFileSize;
    ::close(fd);
    if (grew)
        return false;
    bytes.truncate(got);

    const auto u = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
    // A UTF-16 byte-order mark in either order converts the rest to UTF-8; a UTF-8 mark is only
    // stripped, and other text is kept as it is.
    if (bytes.size() >= 2 && ((u(0) == 0xFE && u(1) == 0xFF) || (u(0) == 0xFF && u(1) == 0xFE))) {
        const bool bigEndian = u(0) == 0xFE;
        QStringDecoder decode(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
        const QString decoded = decode(bytes.mid(2));
        *text = decoded.toUtf8();
        return true;
    }
    if (bytes.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF)
        bytes.remove(0, 3);
    *text = bytes;
    return true;
}

std::unique_ptr<XmlElement> LoadXmlFile(const QString& path, bool requireDeclaration)
{
    QByteArray text;
    if (!ReadXmlBytes(path, &text))
        return nullptr;
    return ParseXmlText(text, requireDeclaration);
}

std::unique_ptr<XmlElement> ParseXmlText(const QByteArray& text, bool requireDeclaration)
{
    Parser parser(text.constData(), text.constData() + text.size());
    if (!parser.parseProlog(requireDeclaration))
        return nullptr;
    auto root = std::make_unique<XmlElement>();
    // Whatever follows the root element is not checked.
    if (!parser.parseElement(root.get(), 0))
        return nullptr;
    return root;
}

QString GetAttributeValue(const XmlElement* element, QStringView name, const QString& defaultValue)
{
    if (!element)
        return defaultValue;
    // Lower-casing matches the lower-case keys readAttribute stores.
    const auto it = element->attributes.find(name.toString().toLower());
    return it == element->attributes.end() ? defaultValue : it->second->value;
}

} // namespace tw::skin
