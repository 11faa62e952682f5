/*
 * Speaks a clipboard text or time announcement through the reader, after stopping what is playing
 * and waiting briefly, and records which kind it is in the session.
 */
#include "reading/core/ShortTextReading.h"

#include "reading/core/ReadingSession.h"

namespace tw {

bool SpeakShortText(ShortTextReader& reader, const QString& text, ShortTextKind kind)
{
    ReadingSession& session = reader.session();
    if (session.busy() || session.m_bSwitchingEngine || text.isEmpty())
        return false;
    reader.StopSpeaking();
    // The session request comes after the stop, because stop() would clear the readingClip or
    // speakingAlarm flag set here.
    reader.WaitBeforeReading(kReadingRestartDelayMs);
    if (kind == ShortTextKind::Clipboard)
        session.requestClipboardReading(text);
    else
        session.requestAlarm(static_cast<int>(text.size()));
    if (!reader.SpeakString(text))
        session.failToSpeak();
    // True means an attempt was made, even if the engine refused the text.
    return true;
}

} // namespace tw
