#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace tw::speech4 {

// A control tag of tagged text: \rst\ \spd=n\ \pit=n\ \vol=n\ \pau=n\ \mrk=n\ (names
// in any letter case). Speed in words per minute, pitch in Hz, volume
// 0..65535 for both channels, pause in milliseconds, mark a bookmark number.
struct ControlTag
{
    enum Kind { Reset, Speed, Pitch, Volume, Pause, Mark };
    Kind kind = Reset;
    // The number, saturated to 0..0xFFFFFFFF (a negative number reads as 0).
    quint32 value = 0;
    // UTF-16 offset of the tag's opening backslash.
    qsizetype offset = 0;

    friend bool operator==(const ControlTag&, const ControlTag&) = default;
};

struct TaggedText
{
    // The input with every recognised tag overwritten by spaces: same length,
    // so offsets into it are offsets into the input.
    QString text;
    std::vector<ControlTag> tags; // in text order
};

// Splits tags from text. Only recognised tags with a well-formed number are
// taken out; a tag whose number is missing or malformed (\spd=abc\) is
// dropped silently, and any other backslash sequence (a path such as
// C:\Work\notes) stays text so nothing the user wrote is lost.
TaggedText ParseControlTags(QStringView text);

} // namespace tw::speech4
