#pragma once

#include "speech/core/SpeechOperations.h"
#include "speech/core/VoiceCatalogue.h"
#include "speech/core/WordHighlight.h"
#include "speech/engine/CSapi4Voice.h"
#include "speech/engine/CSapi5Voice.h"
#include "speech/engine/SpeechEvents.h"

#include <QStringList>

namespace tw {

// One prosody slider as the engine wants it shown.
struct SliderState
{
    bool enabled = false;
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    QString valueText;            // the value label
    QString minText, maxText;     // the (hidden) range boxes
};

struct ProsodyState
{
    SliderState pitch, speed, volume;
};

// The engine layer: one set of speech operations over both kinds of voice,
// and the catalogue of every voice in the order the voice list shows it.
// Lives on the UI thread; its signals (SpeechEvents) arrive there.
class CSpeechEngine : public SpeechEvents, public SpeechOperations
{
    Q_OBJECT

public:
    struct InitResult
    {
        QString fatal;        // the program cannot speak at all
        QStringList warnings; // shown, then start-up goes on
    };

    explicit CSpeechEngine(QObject* parent = nullptr);
    ~CSpeechEngine() override;

    // Opens both drivers and builds the catalogue: kind-4 voices first.
    InitResult Initialise();
    const VoiceCatalogue& catalogue() const { return m_catalogue; }
    // The saved voice's position (Current Engine/Option, ignoring case), or
    // the first; -1 without voices.
    int SavedVoiceIndex() const;
    // Saves the label of entry `index` as the current voice.
    void SaveVoice(int index) const;

    // Makes entry `index` the active engine (the engine re-selection
    // message's handler). Sets the engine kind.
    Sapi4SelectResult SelectEngine(int index, bool toFile);
    ProsodyState ReadProsodyRanges();
    // Positions of the pitch, speed and volume sliders.
    void ApplyProsody(int pitch, int speed, int volume);
    void SetPitch(int value);
    void SetSpeed(int value);
    void SetVolume(int value);
    // Kind 4: the positions the engine now has (after a control tag).
    ProsodyState RefreshProsody(const ProsodyState& shown) const;

    int engineKind() const override { return m_nEngineKind; }
    bool Speak(const QString& text) override;
    void Pause() override;
    void Resume() override;
    bool Purge() override;
    void ReleaseSapi4Engine() override;
    void FlushFile() override;
    void Shutdown();

    CSapi5Voice& sapi5() { return m_sapi5; }
    CSapi4Voice& sapi4() { return m_sapi4; }

private:
    ProsodyState sapi4Ranges();
    void forwardDriverEvents();

    // The drivers report here; the engine passes the events on, each word
    // widened to its whole token and never behind the one already lit.
    SpeechEvents m_driverEvents;
    WordHighlight m_highlight;
    CSapi5Voice m_sapi5;
    CSapi4Voice m_sapi4;
    VoiceCatalogue m_catalogue;
    int m_nEngineKind = kEngineKind5;
};

} // namespace tw
