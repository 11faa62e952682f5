/*
 * Turns the list-number formats of DOCX and ODF into one shared counter style, then spells a
 * counter value in that style. The two CounterStyleOf functions only map format names.
 * FormatCounter does the spelling: digits, repeated letters or Roman numerals.
 */
#include "documents/office/ListLabels.h"

namespace tw::office {

namespace {

QString Letters(int value, char16_t first)
{
    // a..z, then aa..zz, as word processors count past 26.
    const int repeat = (value - 1) / 26 + 1;
    // The letter comes from (value - 1) % 26 and is repeated (value - 1) / 26 + 1 times, at most
    // 100 times. For example, 28 gives index 1 repeated twice, "bb", and 52 gives "zz".
    return QString(std::min(repeat, 100), QChar(char16_t(first + (value - 1) % 26)));
}

QString Roman(int value)
{
    // From 4000 up the value is written in digits, so a large counter never becomes a long run of
    // "m".
    if (value >= 4000)
        return QString::number(value);
    static const struct { int value; const char* text; } kNumerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    QString text;
    // Greedy: the largest numeral that still fits is taken each time. For example, 1994 takes m
    // (994 left), cm (94), xc (4), iv (0), giving "mcmxciv".
    for (const auto& numeral : kNumerals) {
        while (value >= numeral.value) {
            text += QLatin1StringView(numeral.text);
            value -= numeral.value;
        }
    }
    return text;
}

} // namespace

CounterStyle CounterStyleOfDocx(QStringView numFmt)
{
    // Both bullets and unnumbered levels map to None, so FormatCounter writes nothing for them.
    if (numFmt == u"bullet" || numFmt == u"none")
        return CounterStyle::None;
    if (numFmt == u"lowerLetter")
        return CounterStyle::LowerLetter;
    if (numFmt == u"upperLetter")
        return CounterStyle::UpperLetter;
    if (numFmt == u"lowerRoman")
        return CounterStyle::LowerRoman;
    if (numFmt == u"upperRoman")
        return CounterStyle::UpperRoman;
    return CounterStyle::Decimal;
}

CounterStyle CounterStyleOfOdf(QStringView numFormat)
{
    if (numFormat == u"a")
        return CounterStyle::LowerLetter;
    if (numFormat == u"A")
        return CounterStyle::UpperLetter;
    if (numFormat == u"i")
        return CounterStyle::LowerRoman;
    if (numFormat == u"I")
        return CounterStyle::UpperRoman;
    // An empty format means no number; any other unlisted format, such as "1", counts in decimal.
    if (numFormat.isEmpty())
        return CounterStyle::None;
    return CounterStyle::Decimal;
}

QString FormatCounter(int value, CounterStyle style)
{
    // Zero and negative values (a start-value of 0 makes the first item 0) are written as digits
    // in every style except None, since the letter and Roman spellings only work from 1.
    if (value < 1 && style != CounterStyle::None)
        return QString::number(value);
    switch (style) {
    case CounterStyle::None:
        return {};
    case CounterStyle::Decimal:
        return QString::number(value);
    case CounterStyle::LowerLetter:
        return Letters(value, u'a');
    case CounterStyle::UpperLetter:
        return Letters(value, u'A');
    case CounterStyle::LowerRoman:
        return Roman(value);
    case CounterStyle::UpperRoman:
        return Roman(value).toUpper();
    }
    // Only reached for a value outside the enum.
    return {};
}

} // namespace tw::office
