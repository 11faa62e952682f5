/*
 * Scans text for tags delimited by backslashes and at most 40 characters long, and matches each
 * body against a table of known names. Every recognised tag is blanked in a copy of the text, so
 * offsets into the copy stay offsets into the input. Only tags with a valid argument are returned.
 */
#include "platform/speech4/ControlTags.h"

#include <limits>
#include <optional>

namespace tw::speech4 {

namespace {

constexpr qsizetype kMaxTagLength = 40;

struct TagName
{
    QLatin1String name;
    ControlTag::Kind kind;
    bool takesNumber;
};

const TagName kTagNames[] = {
    {QLatin1String("rst"), ControlTag::Reset, false},
    {QLatin1String("spd"), ControlTag::Speed, true},
    {QLatin1String("pit"), ControlTag::Pitch, true},
    {QLatin1String("vol"), ControlTag::Volume, true},
    {QLatin1String("pau"), ControlTag::Pause, true},
    {QLatin1String("mrk"), ControlTag::Mark, true},
};

// Decimal with an optional sign; saturates instead of overflowing.
std::optional<quint32> parseNumber(QStringView digits)
{
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Saturating at each step keeps the value within 64 bits: "99999999999" yields 4294967295,
    // "-5" yields 0, and "+" or "" alone is rejected.
    quint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = std::min<quint64>(value * 10 + (c.unicode() - u'0'),
                                  std::numeric_limits<quint32>::max());
    }
    return negative ? 0u : static_cast<quint32>(value);
}

enum class Outcome { NotATag, Dropped, Taken };

Outcome parseBody(QStringView body, ControlTag* tag)
{
    // The name is everything before the first '='; for "spd= 200 " the name is "spd" and, after
    // trimming, the number is 200.
    const qsizetype eq = body.indexOf(u'=');
    const QStringView name = eq < 0 ? body : body.left(eq);
    for (const TagName& known : kTagNames) {
        if (name.compare(known.name, Qt::CaseInsensitive) != 0)
            continue;
        tag->kind = known.kind;
        if (!known.takesNumber)
            return eq < 0 ? Outcome::Taken : Outcome::Dropped;
        if (eq < 0)
            return Outcome::Dropped;
        const std::optional<quint32> number = parseNumber(body.mid(eq + 1).trimmed());
        if (!number)
            return Outcome::Dropped;
        tag->value = *number;
        return Outcome::Taken;
    }
    return Outcome::NotATag;
}

} // namespace

TaggedText ParseControlTags(QStringView text)
{
    TaggedText result;
    result.text = text.toString();
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'\\') {
            ++i;
            continue;
        }
        const qsizetype close = text.indexOf(u'\\', i + 1);
        // Without a closing backslash, or with one more than 40 characters on, this backslash is
        // plain text.
        if (close < 0 || close - i > kMaxTagLength) {
            ++i;
            continue;
        }
        ControlTag tag;
        tag.offset = i;
        const Outcome outcome = parseBody(text.mid(i + 1, close - i - 1), &tag);
        if (outcome == Outcome::NotATag) {
            // In C:\Work\notes the body "Work" is no tag, so scanning resumes at the backslash
            // before "notes", which finds no closing one and stays text.
            i = close; // the closing backslash may open the next tag
            continue;
        }
        // In "a\spd=200\b" the tag spans offsets 1 to 9, which become spaces, so "a" and "b" keep
        // their offsets.
        for (qsizetype k = i; k <= close; ++k)
            result.text[k] = u' ';
        if (outcome == Outcome::Taken)
            result.tags.push_back(tag);
        i = close + 1;
    }
    return result;
}

} // namespace tw::speech4
