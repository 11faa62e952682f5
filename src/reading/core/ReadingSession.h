#pragma once

#include <QObject>
#include <QString>

namespace tw {

// What the program is doing with speech at this moment, as the status line
// names it.
enum class ReadingActivity {
    Idle,             // "Ready"
    Speaking,         // a document: "Speaking..."
    Paused,           // "Pause..."
    ReadingClipboard, // "Reading Clipboard..."
    SpeakingAlarm,    // "Speaking Alarm..."
    Converting,       // speak to file, which writes its own status text
};

// The one owner of the reading state that the window, the reading
// controller, speak to file, the clipboard actions and the talking clock
// share. Nobody else changes it: each step of a reading is one of the
// transitions below, and a transition that changes anything emits changed()
// once, to which the tool bar, the status bar and the menus react.
class ReadingSession : public QObject
{
    Q_OBJECT

    struct Flags
    {
        bool speaking = false;
        bool paused = false;
        bool readingClip = false;
        bool speakingAlarm = false;
        bool readNextPending = false;
        bool highlight = true;
        bool toFile = false;
        bool fileCancelled = false;
        bool switchingEngine = false;
        int speakType = 0;
        int speakStart = 0;
        int speakEnd = 0;
        QString clipText;

        bool operator==(const Flags&) const = default;
    };
    Flags m_f;

public:
    explicit ReadingSession(QObject* parent = nullptr);

    // Read-only views, under the names the rest of the program has always
    // used for these fields.
    const bool& m_bSpeaking = m_f.speaking;             // the engine accepted a text
    const bool& m_bPaused = m_f.paused;
    const bool& m_bReadingClip = m_f.readingClip;       // the text spoken is m_strClipText
    const bool& m_bSpeakingAlarm = m_f.speakingAlarm;   // the text spoken is the time
    const bool& m_bReadNextPending = m_f.readNextPending; // go on to the next tab when idle
    const bool& m_bHighlight = m_f.highlight;           // Editor/Highlite of this reading
    const bool& m_bToFile = m_f.toFile;                 // a speak-to-file conversion runs
    const bool& m_bFileCancelled = m_f.fileCancelled;   // Stop was used during it
    const bool& m_bSwitchingEngine = m_f.switchingEngine; // a voice is being (re)selected
    const int& m_nSpeakType = m_f.speakType;  // 0 whole document, 1 from the caret, 2 selection
    const int& m_nSpeakStart = m_f.speakStart; // editor range being spoken
    const int& m_nSpeakEnd = m_f.speakEnd;
    const QString& m_strClipText = m_f.clipText; // last accepted clipboard text

    ReadingActivity activity() const;
    // Something is being read or converted: a clipboard text or the time
    // would have to interrupt it.
    bool busy() const { return m_f.speaking || m_f.toFile; }

    // ---- choices
    void chooseSpeakMode(int speakType);
    void acceptClipboardText(const QString& text);

    // ---- a reading
    // Speak was asked for the current document: the timer may go on to the
    // next one once it ends.
    void requestDocumentReading();
    void chooseSpeakRange(int start, int end);
    // The text spoken next is `text` from the clipboard, or the time.
    void requestClipboardReading(const QString& text);
    void requestAlarm(int length);
    // The engine accepted the text; `highlight` is Editor/Highlite now.
    void startSpeaking(bool highlight);
    // The engine refused it: no clipboard or alarm reading is left behind.
    void failToSpeak();
    // False when nothing is being read (nothing changes then).
    bool pause();
    void resume();
    // Stop: everything read ends, and a conversion counts as cancelled.
    void stop();
    // The engine reached the end of the text; `lastDocument` ends read-next.
    void finishSpeaking(bool lastDocument);

    // ---- speak to file
    void startConversion(int textLength, bool highlight);
    // The voice that read the document hands it to the file, not the speakers.
    void handOverToFile();
    // Flite's file is complete; the conversion goes on with its check or MP3.
    void endConversionWav();
    void startEncoding();
    void finishConversion();

    // ---- the voice
    void startEngineSwitch();
    void finishEngineSwitch();

Q_SIGNALS:
    void changed();

private:
    template <class Change> void transition(Change change);
};

} // namespace tw
