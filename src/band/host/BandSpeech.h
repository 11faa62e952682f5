#pragma once

#include "speech/engine/CSpeechEngine.h"

#include <QObject>
#include <QString>

// The band's own engine layer: the same catalogue as the main program (same
// order, same labels), its own voice choice, and the local speak, pause and
// stop of the band's tool bar. Highlighting, prosody and text preparation
// are the main program's; the band has none.
namespace tw::band {

inline const QString kEngineErrorText = QStringLiteral(
    "TTS engine error,please check if your sound card is normal, \r\n or TTS engine corupted!");
inline const QString kStopErrorText = QStringLiteral("Stop error\r\n");

// "(SAPI4)" / "(SAPI5)" as the last seven characters, letter case ignored.
bool labelEndsWithSapi4(const QString& label);

class BandSpeech : public QObject
{
    Q_OBJECT

public:
    explicit BandSpeech(QObject* parent = nullptr);

    // Opens both drivers; the text of a failure, empty when all is well.
    QString Initialise();
    const VoiceCatalogue& catalogue() const { return m_engine.catalogue(); }
    CSpeechEngine& engine() { return m_engine; }

    int selectedIndex() const { return m_selected; }
    QString selectedLabel() const;
    // The stored voice: empty selects the first, otherwise the first label
    // equal ignoring case; no match leaves the selection.
    void selectStored(const QString& label);
    // The main program's voice reply: empty selects the first, otherwise the
    // first label contained in the text (case-sensitive); the engine kind
    // follows the text's suffix.
    void selectFromReply(const QString& text);
    // A voice confirmed in the list; false when no entry has that label.
    bool selectLabel(const QString& label);
    // Selects the engine of the current entry for the sound device.
    bool selectEngineForDevice(QString* error);

    // Local speak: the engine for the current entry, then the whole text.
    // False with the engine error text when it was refused.
    bool speak(const QString& text, QString* error);
    // Toggles the paused flag and pauses or resumes the engine's audio,
    // whether or not anything is spoken.
    void togglePause();
    // Local stop; false with "Stop error\r\n" when the purge failed.
    bool stop(QString* error);
    // The tool bar's Stop: the local stop, then the kind-4 engine released
    // for a "(SAPI4)" voice.
    bool stopCommand(QString* error);

    bool speaking() const { return m_speaking; }
    bool paused() const { return m_paused; }
    int engineKind() const { return m_engineKind; }

Q_SIGNALS:
    void stateChanged();
    // UTF-16 offset and length in the text handed to speak().
    void wordReached(int start, int length);

private:
    CSpeechEngine m_engine;
    int m_selected = -1;
    int m_engineKind = kEngineKind4; // kind 4 until the first selection
    bool m_paused = false;
    bool m_speaking = false;
    QString m_text;
};

} // namespace tw::band
