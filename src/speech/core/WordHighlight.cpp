#include "speech/core/WordHighlight.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tw {

namespace {

bool isDigit(const QString& text, int at)
{
    return at >= 0 && at < text.size() && text.at(at).isDigit();
}

// Where a word that starts at `start` ends when the engine gives no length:
// at a space or punctuation, except a '.' or ',' between digits.
int wordEnd(const QString& text, int start)
{
    static const QString kDelimiters = QStringLiteral(" ,.?!;\n\t\r");
    int end = start;
    while (end < text.size()) {
        const QChar c = text.at(end);
        const bool numberSeparator = (c == u'.' || c == u',') && isDigit(text, end - 1) && isDigit(text, end + 1);
        if (kDelimiters.contains(c) && !numberSeparator)
            break;
        ++end;
    }
    return end;
}

// Widens [start, end) so it does not end inside a number ("3" of "3.50").
int numberEnd(const QString& text, int end)
{
    while (end < text.size() && isDigit(text, end - 1)) {
        if (isDigit(text, end))
            end += 1;
        else if ((text.at(end) == u'.' || text.at(end) == u',') && isDigit(text, end + 1))
            end += 2;
        else
            break;
    }
    return end;
}

// The boundaries of the grapheme clusters around [start, end). Only a
// stretch around the range is examined: the finder analyses all the text it
// is given, and a reading may hold tens of megabytes.
void wholeCharacters(const QString& text, int* start, int* end)
{
    constexpr int kLongestCluster = 64; // UTF-16 units; emoji sequences stay far below
    const int from = std::max(0, *start - kLongestCluster);
    const int to = std::min(static_cast<int>(text.size()), *end + kLongestCluster);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(*start - from);
    if (!finder.isAtBoundary())
        *start = from + std::max(0, static_cast<int>(finder.toPreviousBoundary()));
    finder.setPosition(*end - from);
    if (!finder.isAtBoundary()) {
        const qsizetype next = finder.toNextBoundary();
        *end = next < 0 ? to : from + static_cast<int>(next);
    }
}

} // namespace

void WordHighlight::Reset(const QString& text)
{
    m_text = text;
    m_litEnd = 0;
    m_anyLit = false;
}

std::optional<LitWord> WordHighlight::Accept(int offset, int length)
{
    const int size = static_cast<int>(m_text.size());
    if (offset < 0 || offset >= size)
        return std::nullopt;
    if (m_anyLit && offset < m_litEnd)
        return std::nullopt; // inside (or before) the token already lit
    int start = offset;
    int end = length <= 0 ? wordEnd(m_text, start) : std::min(size, start + std::max(length, 0));
    end = numberEnd(m_text, end);
    wholeCharacters(m_text, &start, &end);
    if (m_anyLit && start < m_litEnd)
        start = m_litEnd; // never light again what was lit
    if (end <= start)
        return std::nullopt;
    m_anyLit = true;
    m_litEnd = end;
    return LitWord{start, end - start};
}

} // namespace tw
