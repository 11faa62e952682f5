#include "platform/speech5/EspeakRuntime.h"

#include <QLocale>

#include <cmath>
#include <cstring>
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

// eSpeak lists a voice's languages as (priority byte, zero-terminated
// name) pairs; a lower number is a better match.
QList<QPair<int, QString>> languagesOf(const char* languages)
{
    QList<QPair<int, QString>> out;
    for (const char* p = languages; p && *p; p += std::strlen(p + 1) + 2)
        out.append({int(static_cast<unsigned char>(*p)), QString::fromUtf8(p + 1)});
    return out;
}

// The voice eSpeak NG itself would pick for `language`: the best priority.
int bestVoiceFor(const QString& language, const QList<QList<QPair<int, QString>>>& languages)
{
    int best = -1;
    int bestPriority = 256;
    for (int i = 0; i < languages.size(); ++i)
        for (const auto& [priority, name] : languages[i])
            if (name == language && priority < bestPriority) {
                best = i;
                bestPriority = priority;
            }
    return best;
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
        const auto languages = languagesOf(voice->languages);
        m_voices.append(VoiceToken{id, QString::fromUtf8(voice->name),
                                   languages.isEmpty() ? QString() : languages.first().second});
        m_languages.append(languages);
    }
    // The user's language when a voice speaks it, else English, else any.
    const QString own = QLocale::system().name().section(u'_', 0, 0).toLower();
    m_defaultIndex = bestVoiceFor(own, m_languages);
    if (m_defaultIndex < 0)
        m_defaultIndex = bestVoiceFor(QStringLiteral("en"), m_languages);
    if (m_defaultIndex < 0 && !m_voices.isEmpty())
        m_defaultIndex = 0;
}

void EspeakRuntime::warmUp()
{
    // After a run of voice selections (the probing above) the next
    // synthesis drops its first sentence and word events; one tiny
    // synthesis into nowhere clears that state.
    std::lock_guard lock(g_synthesisMutex);
    const VoiceToken voice = defaultVoice();
    if (voice.isNull() || !selectVoiceLocked(voice))
        return;
    espeak_SetSynthCallback(discardCallback);
    static const char text[] = "a";
    espeak_Synth(text, sizeof text, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
}

bool EspeakRuntime::selectVoiceLocked(const VoiceToken& voice)
{
    if (espeak_SetVoiceByName(voice.name.toUtf8().constData()) != EE_OK)
        return false;
    m_selectedId = voice.id;
    return true;
}

VoiceToken EspeakRuntime::defaultVoice() const
{
    return m_defaultIndex >= 0 ? m_voices[m_defaultIndex] : VoiceToken{};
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
