/*
 * Parses a message into a tree of MimePart. LoadAtDepth reads a part's header through LoadHeader
 * and LoadField, decodes the body up to the first boundary delimiter, or all of it, as the part's
 * content, and LoadChildren cuts the rest at each delimiter and loads each piece as a child one
 * level deeper. The Content-Type field decides both whether a part is split, through GetMediaType,
 * and where, through GetParameter. CollectLeaves then flattens the tree into its non-multipart
 * parts.
 */
#include "documents/mime/MimePart.h"

#include "documents/mime/MimeCharClass.h"
#include "documents/mime/MimeCoderRegistry.h"

#include <algorithm>
#include <functional>

namespace tw::mime {

namespace {

// Indexed by MimeMediaType, so the order must match the enum.
const char* const kMediaTypes[] = {"text", "image", "audio", "vedio",
                                   "application", "multipart", "message"};

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// A prefix test: "textual/x" counts as text.
bool StartsWithNoCase(const char* data, qsizetype length, const char* prefix)
{
    qsizetype i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= length || LowerAscii(data[i]) != LowerAscii(prefix[i]))
            return false;
    }
    return true;
}

bool EqualsNoCase(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Boyer-Moore keeps the search linear even for a long boundary that a
// hostile message repeats almost everywhere.
qsizetype Find(const char* data, qsizetype length, qsizetype from, const QByteArray& needle)
{
    // Callers pass bodyStart - 2, which for an empty range is -2; it is raised to 0.
    from = std::max<qsizetype>(from, 0);
    if (from >= length)
        return -1;
    const char* end = data + length;
    const char* hit = std::search(data + from, end,
                                  std::boyer_moore_searcher(needle.cbegin(), needle.cend()));
    return hit == end ? -1 : hit - data;
}

bool IsWhite(const QByteArray& text, qsizetype at)
{
    return IsMimeWhiteSpace(static_cast<unsigned char>(text[at]));
}

bool EndsToken(unsigned char c)
{
    return c <= 32 || IsMimeSpecial(c);
}

} // namespace

qsizetype MimePart::Load(const char* buffer, qsizetype length)
{
    return LoadAtDepth(buffer, length, 0);
}

qsizetype MimePart::LoadHeader(const char* buffer, qsizetype length)
{
    qsizetype pos = 0;
    // Each pass reads one field; an empty line, a zero byte or the range end stops it, returning
    // two past that point, which can pass length when no empty line came, hence the clamp in
    // LoadAtDepth.
    for (;;) {
        // The end of the range reads as the zero that follows the buffer.
        if (pos >= length || buffer[pos] == '\0' || buffer[pos] == '\r')
            return pos + 2;
        MimeHeaderField field;
        const qsizetype consumed = LoadField(buffer + pos, length - pos, &field);
        if (consumed <= 0)
            return 0;
        // Fields past the limit are still parsed so the position moves over them.
        if (m_header.size() < size_t(kMaxHeaderFields))
            m_header.push_back(std::move(field));
        pos += consumed;
    }
}

bool MimePart::NestingLimitReached() const
{
    if (m_nestingCut)
        return true;
    for (const auto& child : m_children) {
        if (child->NestingLimitReached())
            return true;
    }
    return false;
}

qsizetype MimePart::LoadAtDepth(const char* buffer, qsizetype length, int depth)
{
    m_content.clear();
    m_children.clear();
    m_nestingCut = false;
    const qsizetype headerEnd = LoadHeader(buffer, length);
    if (headerEnd == 0)
        return 0;
    const qsizetype bodyStart = std::min(headerEnd, length);

    QByteArray delimiter;
    // A multipart at the limit keeps its whole body as content and gets no children.
    m_nestingCut = GetMediaType() == MediaMultipart && depth >= kMaxNestingDepth;
    if (GetMediaType() == MediaMultipart && depth < kMaxNestingDepth) {
        const QByteArray boundary = GetParameter("Content-Type", "boundary");
        if (!boundary.isEmpty())
            delimiter = QByteArray("\r\n--") + boundary;
    }

    // The header's empty line may serve as the CR LF of a first delimiter
    // that follows it directly, hence the search from two bytes before.
    qsizetype regionEnd = length;
    qsizetype firstDelimiter = -1;
    if (!delimiter.isEmpty()) {
        firstDelimiter = Find(buffer, length, bodyStart - 2, delimiter);
        // The content is then the preamble through the CR LF that opens the first delimiter; a
        // delimiter at bodyStart - 2 leaves it empty.
        if (firstDelimiter >= 0)
            regionEnd = std::max(bodyStart, firstDelimiter + 2);
    }
    if (regionEnd > bodyStart)
        DecodeContent(buffer + bodyStart, regionEnd - bodyStart);

    // At least 1 even for an empty body, since 0 means the header failed.
    if (regionEnd >= length || delimiter.isEmpty())
        return std::max<qsizetype>(regionEnd, 1);
    return LoadChildren(buffer, length, regionEnd - 2, delimiter, depth);
}

void MimePart::DecodeContent(const char* data, qsizetype length)
{
    const MimeHeaderField* encoding = FindField("Content-Transfer-Encoding");
    const auto decode = MimeCoderRegistry::instance().transferDecoder(
        encoding ? encoding->value : QByteArray());
    m_content = decode(data, length);
}

qsizetype MimePart::LoadChildren(const char* buffer, qsizetype length, qsizetype searchFrom,
                                 const QByteArray& delimiter, int depth)
{
    qsizetype delimiterAt = Find(buffer, length, searchFrom, delimiter);
    while (delimiterAt >= 0 && delimiterAt < length) {
        // Searched past the delimiter's leading CR LF, so this is the end of the boundary line.
        const qsizetype lineEnd = Find(buffer, length, delimiterAt + 2, QByteArrayLiteral("\r\n"));
        if (lineEnd < 0)
            break;
        const qsizetype afterBoundary = delimiterAt + delimiter.size();
        // "--" right after the boundary closes the multipart; consumption ends after that line.
        if (afterBoundary + 1 < length && buffer[afterBoundary] == '-' &&
            buffer[afterBoundary + 1] == '-')
            return lineEnd + 2;

        const qsizetype childStart = lineEnd + 2;
        // Searching from childStart - 2 finds a delimiter that directly follows the boundary line,
        // giving an empty child; each next delimiter lies past delimiterAt, so the loop always
        // advances.
        const qsizetype nextDelimiter = Find(buffer, length, childStart - 2, delimiter);
        const qsizetype childEnd = nextDelimiter >= 0 ? std::max(childStart, nextDelimiter) : length;

        auto child = std::make_unique<MimePart>();
        const qsizetype result = child->LoadAtDepth(buffer + childStart, childEnd - childStart,
                                                    depth + 1);
        // A negative result from a child is passed up at once; a child returning 0 is still kept.
        if (result < 0)
            return result;
        m_children.push_back(std::move(child));
        delimiterAt = nextDelimiter;
    }
    return length;
}

int MimePart::GetMediaType() const
{
    const MimeHeaderField* contentType = FindField("Content-Type");
    if (!contentType)
        return MediaText;
    const QByteArray& value = contentType->value;
    // "Multipart/Mixed; boundary=x" matches index 5 by case-insensitive prefix; no match gives
    // MediaOther.
    for (int index = 0; index < MediaOther; ++index) {
        if (StartsWithNoCase(value.constData(), value.size(), kMediaTypes[index]))
            return index;
    }
    return MediaOther;
}

const MimeHeaderField* MimePart::FindField(const QByteArray& name) const
{
    for (const MimeHeaderField& field : m_header) {
        if (EqualsNoCase(field.name, name))
            return &field;
    }
    return nullptr;
}

QByteArray MimePart::GetParameter(const QByteArray& fieldName, const QByteArray& parameterName) const
{
    const MimeHeaderField* field = FindField(fieldName);
    if (!field)
        return {};
    const QByteArray& text = field->value;
    const qsizetype length = text.size();
    qsizetype pos = text.indexOf(';');
    if (pos < 0)
        return {};

    while (pos < length) {
        while (pos < length && (IsWhite(text, pos) || text[pos] == ';'))
            ++pos;
        const qsizetype nameStart = pos;
        const qsizetype equals = text.indexOf('=', pos);
        if (equals < 0)
            return {};
        const qsizetype valueStart = equals + 1;
        qsizetype valueEnd = valueStart;
        const qsizetype closingQuote =
            (valueStart < length && text[valueStart] == '"') ? text.indexOf('"', valueStart + 1) : -1;
        if (closingQuote >= 0) {
            valueEnd = closingQuote + 1;
        } else {
            while (valueEnd < length && !EndsToken(static_cast<unsigned char>(text[valueEnd])))
                ++valueEnd;
        }

        const qsizetype afterName = nameStart + parameterName.size();
        // The name must be followed by white space or "=", so "charsetx" does not match "charset".
        const bool matches =
            StartsWithNoCase(text.constData() + nameStart, length - nameStart,
                             parameterName.constData()) &&
            afterName < length && (IsWhite(text, afterName) || text[afterName] == '=');
        if (matches) {
            qsizetype from = valueStart;
            qsizetype to = valueEnd;
            if (from < to && text[from] == '"')
                ++from;
            if (from < to && text[to - 1] == '"')
                --to;
            // For text/plain; charset="utf-8", valueStart is the first quote and valueEnd lies
            // past the second, and stripping both leaves utf-8.
            return text.mid(from, to - from);
        }
        // nameStart + 1 keeps the loop moving when the value is empty.
        pos = std::max(valueEnd, nameStart + 1);
    }
    return {};
}

int MimePart::CollectLeaves(QList<const MimePart*>& leaves) const
{
    // A multipart adds only its children's leaves, so one cut at the nesting limit or lacking a
    // boundary adds none, and its body is in no leaf.
    if (GetMediaType() != MediaMultipart) {
        leaves.append(this);
        return 1;
    }
    int added = 0;
    for (const auto& child : m_children)
        added += child->CollectLeaves(leaves);
    return added;
}

} // namespace tw::mime
