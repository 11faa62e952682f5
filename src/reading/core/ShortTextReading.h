#pragma once

#include <QString>

namespace tw {

class ReadingSession;

// What speaking a short text that is not a document (a clipboard text, the
// time) needs from the reader.
class ShortTextReader
{
public:
    virtual ~ShortTextReader() = default;

    virtual ReadingSession& session() = 0;
    virtual void StopSpeaking() = 0;
    // Prepares the text and starts the selected voice on it.
    virtual bool SpeakString(const QString& text) = 0;
    // The pause between stopping one reading and starting the next, which
    // lets the engine settle after the stop.
    virtual void WaitBeforeReading(int milliseconds) = 0;
};

enum class ShortTextKind {
    Clipboard,    // followed in the clipboard text: "Reading Clipboard..."
    Announcement, // the time, without highlighting: "Speaking Alarm..."
};

constexpr int kReadingRestartDelayMs = 200;

// Speaks `text` now, unless something is being read or converted (stopping
// that would cancel the user's reading or audio file), a voice is being
// switched, or there is no text: then nothing happens and the result is
// false. A start the engine refuses leaves no clipboard or alarm reading
// behind, or the next document reading would be taken for one.
bool SpeakShortText(ShortTextReader& reader, const QString& text, ShortTextKind kind);

} // namespace tw
