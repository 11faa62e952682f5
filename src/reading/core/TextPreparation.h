#pragma once

#include <QString>

namespace tw {

// Replaces every occurrence of `sequence` (as a whole) with as many spaces,
// so engine offsets still match the editor text. An empty sequence changes
// nothing.
QString BlankIgnoredSequence(QString text, const QString& sequence);

// End of a word whose engine reported only its start: the first space,
// comma, full stop, question or exclamation mark, semicolon or line break
// at or after `start`, or the end of the text.
int FindWordEnd(const QString& text, int start);

// Progress of a word ending at `wordEnd` through the range being read,
// 0..100 (integer arithmetic; an empty range counts as one character).
int ReadingProgress(int wordEnd, int speakStart, int speakEnd);

} // namespace tw
