#pragma once

#include <QString>

namespace tw {

// The reading state the main window holds and several features share
// (reading controller, speak to file, clipboard, talking clock, tray).
struct ReadingState
{
    bool m_bSpeaking = false;        // the engine accepted a text and has not finished
    bool m_bPaused = false;
    bool m_bReadingClip = false;     // the text spoken is m_strClipText
    bool m_bSpeakingAlarm = false;   // the text spoken is the time announcement
    bool m_bReadNextPending = false; // move on to the next tab when idle
    bool m_bHighlight = true;        // Editor/Highlite, taken at each reading's start
    bool m_bToFile = false;          // a speak-to-file conversion runs
    bool m_bFileCancelled = false;   // Stop was used during a conversion
    int m_nSpeakType = 0;            // 0 whole document, 1 from the caret, 2 selection
    int m_nSpeakStart = 0;           // editor range being spoken
    int m_nSpeakEnd = 0;
    QString m_strClipText;           // last accepted clipboard text
};

} // namespace tw
