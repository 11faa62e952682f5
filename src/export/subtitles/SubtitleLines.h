#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// The lines of a subtitle track: the source text cut into sentences, or
// into lines of at most about 80 characters where a sentence is longer,
// each shown from the time its first word is spoken.
namespace tw::subtitles {

inline constexpr int kMaxLineLength = 80;

// A word the voice spoke: where it starts in the text (UTF-16 units) and
// when, in milliseconds from the start of the audio.
struct TimedWord
{
    int offset = 0;
    qint64 ms = 0;
};

struct SubtitleLine
{
    qint64 startMs = 0;
    qint64 endMs = 0; // the next line's start; the last line: the audio's end
    QString text;     // the source text of the line, white space simplified
};

// Cuts `text` into lines at the spoken words. Words out of order or outside
// the text (a voice may report a word twice, or split "3.50") are ignored.
// Every character of the text belongs to one line (the text before the
// first word to the first line), so the lines joined with spaces give the
// text with its white space simplified. `audioMs` ends the last line (at
// least a second after its start).
std::vector<SubtitleLine> BuildSubtitleLines(const QString& text, const std::vector<TimedWord>& words,
                                             qint64 audioMs);

} // namespace tw::subtitles
