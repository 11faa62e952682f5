#pragma once

#include <QString>
#include <array>

// The band's output settings as one line of text, in both directions of the
// hand-off: "Format;WAV;Speed;Freq;Bitrate;Channel;Folder;" — six decimal
// integers (negative allowed) and the folder, each field followed by a
// semicolon. A folder holding a semicolon does not survive: readers cut it
// at its first one.
namespace tw::handoff {

inline constexpr int kOutputNumberCount = 6;
inline constexpr int kOutputFieldCount = 7;

struct OutputRecord
{
    // Format, WAV, Speed, Freq, Bitrate, Channel, in that order.
    std::array<int, kOutputNumberCount> numbers{0, -1, -1, -1, -1, -1};
    QString folder;

    int format() const { return numbers[0]; }
    bool operator==(const OutputRecord&) const = default;
};

QString formatOutputRecord(const OutputRecord& record);

// What a reader got out of a record: every field whose terminating
// semicolon was found, from the start; at the first missing separator it
// stops and the fields after it keep the values of `defaults`.
struct ParsedOutputRecord
{
    OutputRecord values;
    int fieldsFound = 0; // 0..7: fields [0, fieldsFound) were read
};

ParsedOutputRecord parseOutputRecord(const QString& text, const OutputRecord& defaults = {});

// The leading decimal integer of a field the way atoi reads it: blanks, a
// sign, digits; no digits gives 0; beyond 32 bits it saturates.
int leadingInteger(QStringView field);

} // namespace tw::handoff
