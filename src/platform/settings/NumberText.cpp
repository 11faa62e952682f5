/*
 * Reads the leading whole number of a text, saturating at the int limits instead of overflowing.
 */
#include "platform/settings/NumberText.h"

#include <limits>

namespace tw {

int LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // Leading white space and one sign are skipped; with no digits after them the result is 0.
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The cap keeps value at most 2147483648, so value * 10 stays far inside long long.
        value = std::min(value * 10 + (c.unicode() - u'0'), kLimit);
    }
    // The cap of INT_MAX + 1 lets "-2147483649" give exactly INT_MIN, while "99999999999" gives
    // INT_MAX.
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

} // namespace tw
