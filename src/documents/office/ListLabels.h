#pragma once

#include <QString>
#include <QStringView>

namespace tw::office {

// How a list level shows its counter. Bullets and unnumbered levels show
// nothing in the text: a listener hears the items as sentences, and the
// numbers, which carry meaning, stay.
enum class CounterStyle { None, Decimal, LowerLetter, UpperLetter, LowerRoman, UpperRoman };

// DOCX numFmt values ("decimal", "lowerLetter"...); unknown ones count in
// decimal, "bullet" and "none" show nothing.
CounterStyle CounterStyleOfDocx(QStringView numFmt);
// ODF style:num-format values ("1", "a", "A", "i", "I", empty for none).
CounterStyle CounterStyleOfOdf(QStringView numFormat);

// 1 -> "1", "a", "A", "i", "I"...; values below 1 as decimal.
QString FormatCounter(int value, CounterStyle style);

// A list label is written before every item of its list: one longer than
// this is cut, so a crafted pattern cannot multiply the document's size.
constexpr qsizetype kMaxListLabel = 64;

} // namespace tw::office
