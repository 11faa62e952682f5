#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace tw {

class ReadingHost;

// Decides what is read, starts, pauses and stops the engine, and follows
// the engine's progress with the selection and the progress bar.
class ReadingController : public QObject
{
    Q_OBJECT

public:
    static const QString kEngineErrorMessage;
    static const QString kStopErrorMessage;

    explicit ReadingController(ReadingHost& host, QObject* parent = nullptr);

    void SpeakCurrentDocument();
    // Prepares `text` and starts the selected voice on it. The caller sets
    // the clipboard or alarm flag first when the text is not the document's.
    bool SpeakString(const QString& text);
    void TogglePause();
    void StopSpeaking();
    // The timer's read-next step; true when a new reading was started.
    bool ReadNextDocument(bool readNextEnabled);

    void OnSpeechStarted();
    void OnWordReached(int offset, int length);
    void OnSpeechFinished();

private:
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
