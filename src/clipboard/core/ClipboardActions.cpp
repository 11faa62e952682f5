#include "clipboard/core/ClipboardActions.h"

#include "clipboard/core/ClipboardAction.h"
#include "reading/core/ReadingState.h"

namespace tw {

namespace {

// A conversion to a file counts as busy too: stopping now would cancel the
// user's audio file for the sake of a clipboard text or the time.
bool busy(const ReadingState& s)
{
    return s.m_bSpeaking || s.m_bToFile;
}

// Speaks a text that is not a document: the caller has set the flag that
// says which kind it is. A refused start leaves no flag behind, or the next
// document reading would be taken for a clipboard or alarm reading.
void speakOwnText(ClipboardReading& reading, const QString& text)
{
    ReadingState& s = reading.readingState();
    reading.StopSpeaking();
    reading.WaitBeforeReading(kReadingRestartDelayMs);
    s.m_nSpeakStart = 0;
    s.m_nSpeakEnd = static_cast<int>(text.size());
    if (!reading.SpeakString(text)) {
        s.m_bReadingClip = false;
        s.m_bSpeakingAlarm = false;
    }
}

void readNow(ClipboardReading& reading, const QString& text)
{
    ReadingState& s = reading.readingState();
    // "Read clipboard" on a clipboard without text: nothing to read, and no
    // reason to stop what is being read.
    if (busy(s) || text.isEmpty())
        return;
    // The clipboard reading follows its words in m_strClipText, so it must
    // be the text spoken (the no-prompt path stores it only afterwards, and
    // "Read clipboard" not at all).
    s.m_strClipText = text;
    s.m_bReadingClip = true;
    speakOwnText(reading, text);
}

void announce(ClipboardReading& reading, const QString& text)
{
    ReadingState& s = reading.readingState();
    if (busy(s))
        return; // the announcement is dropped, not postponed
    s.m_bSpeakingAlarm = true;
    speakOwnText(reading, text);
}

void newAndRead(ClipboardReading& reading, ClipboardDocuments& documents, const QString& text)
{
    documents.AddDocument(QStringLiteral("Untitled"), text, false);
    if (busy(reading.readingState()))
        return;
    reading.StopSpeaking();
    reading.WaitBeforeReading(kReadingRestartDelayMs);
    reading.SpeakCurrentDocument();
}

} // namespace

bool DoClipboardAction(ClipboardReading& reading, ClipboardDocuments& documents,
                       const QString& text, int action)
{
    if (reading.switchingEngine())
        return false;
    switch (action) {
    case kClipActionReadNow:
        readNow(reading, text);
        return true;
    case kClipActionNew:
        documents.AddDocument(QStringLiteral("Untitled"), text, false);
        return true;
    case kClipActionNewAndRead:
        newAndRead(reading, documents, text);
        return true;
    case kClipActionAppend:
        documents.AppendToCurrentDocument(text);
        return true;
    case kClipActionCancel:
        return false;
    case kClipActionAnnounce:
        announce(reading, text);
        return true;
    default:
        return true;
    }
}

} // namespace tw
