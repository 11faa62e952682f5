/*
 * Cuts spoken text into timed subtitle lines. It uses the offsets and times the voice reported for
 * its words, after usableWords discards unusable entries. A new line starts at the first word,
 * after a sentence end, or when the line would grow past kMaxLineLength. Each line ends when the
 * next one starts, and the last ends at the audio's end but no sooner than one second after its
 * start.
 */
#include "export/subtitles/SubtitleLines.h"

#include <algorithm>

namespace tw::subtitles {

namespace {

// The shortest span the last line gets when audioMs ends earlier.
constexpr qint64 kMinLastLineMs = 1000;

bool isClosing(QChar c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'}' || c == u'\u201D' ||
           c == u'\u2019' || c == u'\u00BB';
}

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026' || c == u'\u3002';
}

// True when [from, to) holds the end of a sentence: a full stop, question
// or exclamation mark (closing quotes and brackets may follow) before white
// space, or a line break.
bool endsSentence(const QString& text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\u2029')
            return true;
        if (!isSentenceEnd(c))
            continue;
        int next = i + 1;
        // Skips further marks and closing quotes or brackets, so in "Stop!\") Next" the sentence
        // still ends. A mark followed by a non-space, as in "3.14", does not end one.
        while (next < to && (isSentenceEnd(text.at(next)) || isClosing(text.at(next))))
            ++next;
        if (next < to && text.at(next).isSpace())
            return true;
    }
    return false;
}

int wordEnd(const QString& text, int offset)
{
    int end = offset;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return end;
}

std::vector<TimedWord> usableWords(const QString& text, const std::vector<TimedWord>& words)
{
    // Drops offsets outside the text and any not strictly after the last kept one, so the kept
    // offsets strictly increase.
    std::vector<TimedWord> kept;
    for (const TimedWord& word : words) {
        if (word.offset < 0 || word.offset >= text.size())
            continue;
        if (!kept.empty() && word.offset <= kept.back().offset)
            continue;
        kept.push_back(word);
        // Times never run backwards, whatever the voice reported.
        if (kept.size() > 1)
            kept.back().ms = std::max(kept.back().ms, kept[kept.size() - 2].ms);
    }
    return kept;
}

} // namespace

std::vector<SubtitleLine> BuildSubtitleLines(const QString& text, const std::vector<TimedWord>& words,
                                             qint64 audioMs)
{
    const std::vector<TimedWord> spoken = usableWords(text, words);
    // Where each line starts in the text, and its first word.
    std::vector<int> starts;
    std::vector<qint64> times;
    for (size_t i = 0; i < spoken.size(); ++i) {
        const TimedWord& word = spoken[i];
        bool breakHere = starts.empty();
        if (!breakHere) {
            const int lineStart = starts.back();
            // The range runs from the previous word's start to this word's start, covering that
            // word and the gap after it.
            breakHere = endsSentence(text, spoken[i - 1].offset, word.offset) ||
                        wordEnd(text, word.offset) - lineStart > kMaxLineLength;
        }
        if (breakHere) {
            // The first line starts at 0, so any text before the first timed word belongs to it.
            starts.push_back(starts.empty() ? 0 : word.offset);
            times.push_back(word.ms);
        }
    }
    std::vector<SubtitleLine> lines;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The last line runs to the end of the text.
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(text.size());
        SubtitleLine line;
        line.startMs = times[i];
        line.endMs = i + 1 < times.size() ? times[i + 1]
                                          : std::max(audioMs, times[i] + kMinLastLineMs);
        line.text = text.mid(starts[i], end - starts[i]).simplified();
        // A line that simplifies to nothing is dropped. The next line keeps its own start time, so
        // that span shows no text.
        if (!line.text.isEmpty())
            lines.push_back(line);
    }
    return lines;
}

} // namespace tw::subtitles
