#include "platform/speech5/EspeakRuntime.h"

#include <cmath>
#include <mutex>

namespace tw {

namespace {

std::mutex g_startMutex;
// Held for the whole of a synthesis: eSpeak NG gives wrong lengths or
// crashes when two run at once.
std::mutex g_synthesisMutex;
const EspeakRuntime::Sink* g_sink = nullptr;

int synthCallback(short* samples, int count, espeak_EVENT* events)
{
    if (!g_sink)
        return 1;
    return (*g_sink)(samples, count, events) ? 0 : 1;
}

int discardCallback(short*, int, espeak_EVENT*)
{
    return 0;
}

QString firstLanguage(const char* languages)
{
    // A list of (priority byte, zero-terminated name) pairs.
    if (!languages || !languages[0])
        return {};
    return QString::fromUtf8(languages + 1);
}

} // namespace

int RateToWordsPerMinute(int rate)
{
    rate = std::clamp(rate, -10, 10);
    const double wpm = 175.0 * std::pow(3.0, rate / 10.0);
    return std::max(espeakRATE_MINIMUM, int(std::lround(wpm)));
}

EspeakRuntime& EspeakRuntime::instance()
{
    static EspeakRuntime runtime;
    return runtime;
}

int EspeakRuntime::start(QString* errorText)
{
    std::lock_guard lock(g_startMutex);
    if (m_result == 1) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                           espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) {
            m_result = kVoiceErrEngine;
            m_errorText = QStringLiteral("eSpeak NG could not start: its voice data is missing "
                                         "(package espeak-ng-data)");
        } else {
            m_sampleRate = rate;
            listVoices();
            warmUp();
            m_result = kVoiceOk;
        }
    }
    if (errorText)
        *errorText = m_errorText;
    return m_result;
}

void EspeakRuntime::listVoices()
{
    std::lock_guard lock(g_synthesisMutex);
    const espeak_VOICE** voices = espeak_ListVoices(nullptr);
    for (int i = 0; voices && voices[i]; ++i) {
        const espeak_VOICE* voice = voices[i];
        const QString id = QString::fromUtf8(voice->identifier);
        // MBROLA voices are listed whether or not MBROLA and the voice's
        // database are installed; keep only those that can be selected.
        if (id.startsWith(QLatin1String("mb/")) && espeak_SetVoiceByName(voice->name) != EE_OK)
            continue;
        m_voices.append(VoiceToken{id, QString::fromUtf8(voice->name), firstLanguage(voice->languages)});
    }
}

void EspeakRuntime::warmUp()
{
    std::lock_guard lock(g_synthesisMutex);
    const VoiceToken voice = defaultVoice();
    if (!voice.isNull())
        selectVoiceLocked(voice);
}

bool EspeakRuntime::selectVoiceLocked(const VoiceToken& voice)
{
    if (espeak_SetVoiceByName(voice.name.toUtf8().constData()) != EE_OK)
        return false;
    m_selectedId = voice.id;
    // After voice selections the next synthesis can drop its first sentence
    // and word events; one tiny synthesis into nowhere clears that state.
    espeak_SetSynthCallback(discardCallback);
    static const char text[] = "a";
    espeak_Synth(text, sizeof text, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_SetSynthCallback(synthCallback);
    return true;
}

VoiceToken EspeakRuntime::defaultVoice() const
{
    for (const VoiceToken& voice : m_voices)
        if (voice.language == QLatin1String("en"))
            return voice;
    return m_voices.isEmpty() ? VoiceToken{} : m_voices.first();
}

int EspeakRuntime::synthesise(const QByteArray& utf8, const VoiceToken& voice, int wordsPerMinute,
                              bool endPause, const Sink& sink)
{
    if (m_result != kVoiceOk)
        return kVoiceErrEngine;
    std::lock_guard lock(g_synthesisMutex);
    if (voice.id != m_selectedId && !selectVoiceLocked(voice))
        return kVoiceErrNoSuchVoice;
    espeak_SetSynthCallback(synthCallback);
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    g_sink = &sink;
    const unsigned flags = espeakCHARS_UTF8 | (endPause ? espeakENDPAUSE : 0);
    const espeak_ERROR result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0,
                                             POS_CHARACTER, 0, flags, nullptr, nullptr);
    g_sink = nullptr;
    return result == EE_OK ? kVoiceOk : kVoiceErrEngine;
}

void EspeakRuntime::changeRateFromSink(int wordsPerMinute)
{
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
}

} // namespace tw
