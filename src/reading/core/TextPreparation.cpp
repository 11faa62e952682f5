/*
 * Helpers that prepare text for the engine and turn engine word positions into an end offset and a
 * percentage.
 */
#include "reading/core/TextPreparation.h"

#include <algorithm>

namespace tw {

QString BlankIgnoredSequence(QString text, const QString& sequence)
{
    if (sequence.isEmpty())
        return text;
    const QString blanks(sequence.size(), QLatin1Char(' '));
    qsizetype from = 0;
    // The search resumes after the blanked span. With "ab" in "abab", the result is four spaces,
    // and the text length never changes.
    while ((from = text.indexOf(sequence, from)) >= 0) {
        text.replace(from, sequence.size(), blanks);
        from += sequence.size();
    }
    return text;
}

int FindWordEnd(const QString& text, int start)
{
    static const QChar kDelimiters[] = {u' ', u',', u'.', u'?', u'!', u';', u'\n'};
    const int size = static_cast<int>(text.size());
    // A negative start is treated as 0.
    for (int i = std::max(start, 0); i < size; ++i) {
        if (std::find(std::begin(kDelimiters), std::end(kDelimiters), text.at(i)) !=
            std::end(kDelimiters))
            return i;
    }
    return size;
}

int ReadingProgress(int wordEnd, int speakStart, int speakEnd)
{
    // An empty range of 10..10 becomes 10..11, so a word ending at 11 gives 100.
    if (speakEnd == speakStart)
        speakEnd = speakStart + 1;
    // The product is computed in 64 bits so that offset times 100 cannot overflow an int.
    const qint64 done = qint64(wordEnd - speakStart) * 100 / qint64(speakEnd - speakStart);
    return static_cast<int>(std::clamp<qint64>(done, 0, 100));
}

} // namespace tw
