/*
 * Converts output settings to and from the semicolon-terminated record. formatOutputRecord writes
 * the six numbers and then the folder, each followed by ';', so the default record gives
 * "0;-1;-1;-1;-1;-1;;". parseOutputRecord reads the fields from left to right, the numbers through
 * leadingInteger and the seventh field as folder text.
 */
#include "band/handoff/OutputRecord.h"

#include <limits>

namespace tw::handoff {

QString formatOutputRecord(const OutputRecord& record)
{
    QString text;
    for (int n : record.numbers)
        text += QString::number(n) + QLatin1Char(';');
    return text + record.folder + QLatin1Char(';');
}

int leadingInteger(QStringView field)
{
    qsizetype i = 0;
    // Skips the same blanks that C isspace accepts in the C locale.
    while (i < field.size() && (field[i] == QLatin1Char(' ') || field[i] == QLatin1Char('\t') ||
                                field[i] == QLatin1Char('\n') || field[i] == QLatin1Char('\r') ||
                                field[i] == QLatin1Char('\v') || field[i] == QLatin1Char('\f')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+')))
        negative = field[i++] == QLatin1Char('-');
    qint64 value = 0;
    // The bound is 2^31 rather than INT_MAX so that "-2147483648" still gives INT_MIN, and
    // clamping at each digit keeps long digit runs from overflowing qint64.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < field.size() && field[i] >= QLatin1Char('0') && field[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (field[i].unicode() - '0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        return int(-value);
    // A positive value saturates here, so "9999999999" gives 2147483647 and "-9999999999" gives
    // INT_MIN.
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

ParsedOutputRecord parseOutputRecord(const QString& text, const OutputRecord& defaults)
{
    ParsedOutputRecord parsed{defaults, 0};
    qsizetype start = 0;
    for (int field = 0; field < kOutputFieldCount; ++field) {
        // A field counts only once its ';' is found: "1;2;3" fills Format and WAV, leaves
        // fieldsFound at 2, and keeps the default for the rest. Text after the seventh ';' is
        // ignored.
        const qsizetype end = text.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            break;
        const QStringView value = QStringView(text).mid(start, end - start);
        if (field < kOutputNumberCount)
            parsed.values.numbers[field] = leadingInteger(value);
        else
            parsed.values.folder = value.toString();
        parsed.fieldsFound = field + 1;
        start = end + 1;
    }
    return parsed;
}

} // namespace tw::handoff
