#pragma once

#include "reading/core/ShortTextReading.h"

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace tw {

class ReadingHost;

// Decides what is read, starts, pauses and stops the engine, and follows
// the engine's progress with the selection and the progress bar. Every
// change of the reading state goes through the host's session.
class ReadingController : public QObject, public ShortTextReader
{
    Q_OBJECT

public:
    static const QString kEngineErrorMessage;
    static const QString kStopErrorMessage;

    explicit ReadingController(ReadingHost& host, QObject* parent = nullptr);

    void SpeakCurrentDocument();
    void TogglePause();

    // ShortTextReader. SpeakString prepares `text` and starts the selected
    // voice on it; the session says first when it is not the document's.
    ReadingSession& session() override;
    bool SpeakString(const QString& text) override;
    void StopSpeaking() override;
    // A short, deliberate pause of the window, as between any stop and start.
    void WaitBeforeReading(int milliseconds) override;
    // The timer's read-next step; true when a new reading was started.
    bool ReadNextDocument(bool readNextEnabled);

    void OnSpeechStarted();
    void OnWordReached(int offset, int length);
    void OnSpeechFinished();

private:
    // SpeakString with the editor's text when the caller has taken it already.
    bool speak(QString text, const QString* editorText);
    QPlainTextEdit* currentEditor() const;
    bool currentIsLastTab() const;
    void setCurrentEditorReadOnly(bool readOnly);
    void endReading();
    void highlight(QPlainTextEdit* editor, int start, int end);

    ReadingHost& m_host;
    // The text being read, taken once per reading: word events index into
    // it without copying the document each time.
    QString m_spokenSource;
};

} // namespace tw
