#include "platform/speech5/TextChunker.h"

namespace tw {

namespace {

bool isSentenceEnd(QChar c)
{
    switch (c.unicode()) {
    case u'.': case u'!': case u'?': case u'\u3002': case u'\uff01': case u'\uff1f':
    case u'\u2026':
        return true;
    default:
        return false;
    }
}

bool isBreakingSpace(QChar c)
{
    return c.isSpace();
}

// A control character (other than tab and line breaks) could end the text
// early (NUL) or be read out as a code; it becomes a space of the same width.
// An unpaired surrogate becomes U+FFFD, also one unit wide.
QString sanitised(QStringView piece)
{
    QString out = piece.toString();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar::ReplacementCharacter;
        } else if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7f
                   || (c.unicode() >= 0x80 && c.unicode() < 0xa0)) {
            out[i] = u' ';
        }
    }
    return out;
}

} // namespace

TextChunker::TextChunker(const QString& text, qsizetype maxLength)
    : m_text(text)
    , m_maxLength(std::max<qsizetype>(maxLength, 16))
{
}

bool TextChunker::next(TextChunk* chunk)
{
    if (m_position >= m_text.size())
        return false;
    bool endsSentence = false;
    const qsizetype end = findEnd(m_position, &endsSentence);
    *chunk = TextChunk{m_position, end - m_position, endsSentence};
    m_position = end;
    return true;
}

qsizetype TextChunker::findEnd(qsizetype from, bool* endsSentence) const
{
    const qsizetype size = m_text.size();
    const qsizetype limit = std::min(size, from + m_maxLength);
    qsizetype lastSpace = -1;
    for (qsizetype i = from; i < limit; ++i) {
        const QChar c = m_text[i];
        if (isSentenceEnd(c) && i + 1 < size && isBreakingSpace(m_text[i + 1])) {
            *endsSentence = true;
            return i + 1;
        }
        if (c == u'\n') {
            // A blank line ends a paragraph (and whatever sentence it holds).
            qsizetype j = i + 1;
            while (j < size && (m_text[j] == u' ' || m_text[j] == u'\t' || m_text[j] == u'\r'))
                ++j;
            if (j < size && m_text[j] == u'\n') {
                *endsSentence = true;
                return j + 1;
            }
        }
        if (isBreakingSpace(c))
            lastSpace = i;
    }
    if (limit == size) {
        *endsSentence = true;
        return size;
    }
    *endsSentence = false;
    // Too long without a sentence end: cut at the last space in the second
    // half, or else anywhere but between the halves of a surrogate pair.
    if (lastSpace > from + m_maxLength / 2)
        return lastSpace + 1;
    qsizetype cut = limit;
    if (m_text[cut - 1].isHighSurrogate() && m_text[cut].isLowSurrogate())
        --cut;
    return cut;
}

PreparedChunk::PreparedChunk(const QString& text, const TextChunk& chunk)
    : m_piece(sanitised(QStringView(text).mid(chunk.start, chunk.length)))
    , m_start(chunk.start)
    , m_endsSentence(chunk.endsSentence)
{
    const QString& piece = m_piece;
    m_utf8 = piece.toUtf8();
    m_codePointOffsets.reserve(size_t(piece.size()) + 1);
    for (qsizetype i = 0; i < piece.size(); ++i) {
        m_codePointOffsets.push_back(chunk.start + i);
        if (piece[i].isHighSurrogate() && i + 1 < piece.size() && piece[i + 1].isLowSurrogate())
            ++i;
    }
    m_codePointOffsets.push_back(chunk.start + piece.size());
}

bool PreparedChunk::mapWord(int textPosition, int codePoints, int* offset, int* length) const
{
    const qsizetype count = qsizetype(m_codePointOffsets.size()) - 1;
    const qsizetype first = qsizetype(textPosition) - 1;
    if (first < 0 || first >= count || codePoints <= 0)
        return false;
    const qsizetype last = std::min(count, first + codePoints);
    qsizetype begin = m_codePointOffsets[size_t(first)] - m_start;
    qsizetype end = m_codePointOffsets[size_t(last)] - m_start;
    while (begin < end && m_piece[begin].isSpace())
        ++begin;
    while (end > begin && m_piece[end - 1].isSpace())
        --end;
    if (begin == end)
        return false;
    *offset = int(m_start + begin);
    *length = int(end - begin);
    return true;
}

} // namespace tw
