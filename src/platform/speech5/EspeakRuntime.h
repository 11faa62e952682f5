#pragma once

#include "platform/speech5/VoiceTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <espeak-ng/speak_lib.h>

#include <functional>

namespace tw {

// The process's one eSpeak NG. The library keeps global state: it is started
// once (never terminated and restarted, which hangs), and only one synthesis
// runs at a time; synthesise() serialises callers.
class EspeakRuntime
{
public:
    // Receives each block of samples with the events that lie in it. Return
    // true to go on, false to stop the synthesis within a block.
    using Sink = std::function<bool(const short* samples, int count, const espeak_EVENT* events)>;

    static EspeakRuntime& instance();

    // Starts eSpeak NG on first call; later calls return the first result.
    int start(QString* errorText = nullptr);
    int sampleRate() const { return m_sampleRate; }
    // Installed voices that can be selected, in eSpeak's order.
    const QList<VoiceToken>& voices() const { return m_voices; }
    // The voice for the user's language, else English, else the first.
    VoiceToken defaultVoice() const;

    // Speaks `utf8` with `voice` at `wordsPerMinute` into `sink`. Blocks until
    // the text is done or the sink stops it.
    int synthesise(const QByteArray& utf8, const VoiceToken& voice, int wordsPerMinute,
                   bool endPause, const Sink& sink);
    // Changes the rate of the synthesis in progress from its next sentence;
    // only from within a sink.
    void changeRateFromSink(int wordsPerMinute);

private:
    EspeakRuntime() = default;
    void listVoices();
    void warmUp();
    bool selectVoiceLocked(const VoiceToken& voice);

    int m_result = 1;
    QString m_errorText;
    int m_sampleRate = 22050;
    QList<VoiceToken> m_voices;
    QList<QList<QPair<int, QString>>> m_languages;
    int m_defaultIndex = -1;
    QString m_selectedId;
};

// The contract's rate −10..10 as eSpeak's words per minute:
// 175 × 3^(rate/10), never below eSpeak's minimum of 80.
int RateToWordsPerMinute(int rate);

} // namespace tw
