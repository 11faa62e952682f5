#pragma once

#include <QString>

#include <optional>

namespace tw {

// The range of text one word event lights.
struct LitWord
{
    int offset = 0;
    int length = 0;
};

// Turns the word events of one reading into ranges to light that never go
// back and never split a token. The engines report some tokens in pieces:
// eSpeak NG reports "3.50" and then ".50" several times while it says
// "point five zero", and an emoji sequence (a flag, a family) as several
// pieces; Flite gives only a position, and the word measured from it ends
// at the first '.' ("$3" of "$3.50"). So a range is widened to the whole
// number and to whole characters (grapheme clusters), and an event that
// falls inside or before the range already lit is dropped.
class WordHighlight
{
public:
    // A new reading of `text` (the text submitted to the engine).
    void Reset(const QString& text);

    // The range to light for an event at `offset` (UTF-16 units into the
    // text) of `length` units (0 or -1 when the engine does not say); nothing
    // when the event adds nothing to what is lit.
    std::optional<LitWord> Accept(int offset, int length);

private:
    QString m_text;
    int m_litEnd = 0;
    bool m_anyLit = false;
};

} // namespace tw
