#include "clipboard/core/ClipboardActions.h"

#include "clipboard/core/ClipboardAction.h"
#include "reading/core/ReadingSession.h"

namespace tw {

namespace {

void newAndRead(ClipboardReading& reading, ClipboardDocuments& documents, const QString& text)
{
    documents.AddDocument(QStringLiteral("Untitled"), text, false);
    // A conversion to a file counts as busy too: stopping now would cancel
    // the user's audio file for the sake of a clipboard text.
    if (reading.session().busy())
        return;
    reading.StopSpeaking();
    reading.WaitBeforeReading(kReadingRestartDelayMs);
    reading.SpeakCurrentDocument();
}

} // namespace

bool DoClipboardAction(ClipboardReading& reading, ClipboardDocuments& documents,
                       const QString& text, int action)
{
    if (reading.session().m_bSwitchingEngine)
        return false;
    switch (action) {
    case kClipActionReadNow:
        // "Read clipboard" on a clipboard without text, or while something
        // is read: nothing to do, and no reason to stop what is being read.
        SpeakShortText(reading, text, ShortTextKind::Clipboard);
        return true;
    case kClipActionNew:
        documents.AddDocument(QStringLiteral("Untitled"), text, false);
        return true;
    case kClipActionAppend:
        documents.AppendToCurrentDocument(text);
        return true;
    case kClipActionNewAndRead:
        newAndRead(reading, documents, text);
        return true;
    case kClipActionCancel:
        return false;
    default:
        return true;
    }
}

} // namespace tw
