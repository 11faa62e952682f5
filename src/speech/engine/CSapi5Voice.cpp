/*
 * Drives the eSpeak NG voice object through EspeakVoice. Open creates it, appends its voices to
 * the catalogue sorted by label, and connects eventsWaiting so OnSapiEvents drains the queued
 * events on the events object's thread, turning stream start, stream end and word boundaries into
 * SpeechEvents signals. Select, Speak and the prosody calls all act on that one object.
 * BeginFileOutput swaps its output for a WAV file, and EndFileOutput restores the saved output and
 * closes the file. CaptureNextSpeak lets a single Speak deliver its text to the caller's string
 * instead of the voice.
 */
#include "speech/engine/CSapi5Voice.h"

#include "platform/speech5/EspeakVoice.h"
#include "platform/speech5/VoiceOutputStream.h"
#include "platform/wav/WavFormats.h"
#include "speech/engine/SpeechEvents.h"

#include <algorithm>

namespace tw {

CSapi5Voice::CSapi5Voice(SpeechEvents& events) : m_events(events) {}

CSapi5Voice::~CSapi5Voice()
{
    Release();
}

bool CSapi5Voice::Open(VoiceCatalogue& catalogue)
{
    m_voice = std::make_unique<EspeakVoice>();
    if (m_voice->create(&m_lastError) < 0) {
        m_lastError = QStringLiteral("Error creating voice");
        m_voice.reset();
        return false;
    }
    // Marks where this voice's entries begin, so the sort below touches only them and leaves the
    // kind-4 entries already present in place.
    const qsizetype first = catalogue.size();
    for (const VoiceToken& token : m_voice->tokens()) {
        const QString description = EspeakVoice::description(token);
        // Voices without a description are left out of the catalogue.
        if (!description.isEmpty())
            catalogue.append({Sapi5Label(description), token.id, {}});
    }
    // eSpeak NG lists its voices by language file; the list shows them by
    // name, so that a voice is found where the user looks for it.
    std::stable_sort(catalogue.begin() + first, catalogue.end(),
                     [](const VoiceEntry& a, const VoiceEntry& b) {
                         // stable_sort keeps voices with equal labels in token order.
                         return VoiceLabelLess(a.label, b.label);
                     });
    // Events are drained on this thread every time the voice says some wait.
    QObject::connect(m_voice.get(), &EspeakVoice::eventsWaiting, &m_events,
                     [this] { OnSapiEvents(); });
    if (m_voice->setInterest(kAllTtsEvents, kAllTtsEvents) < 0) {
        m_lastError = QStringLiteral("Error creating interest...seriously");
        m_voice.reset();
        return false;
    }
    return true;
}

int CSapi5Voice::Select(const VoiceEntry* entry)
{
    if (!m_voice)
        return kVoiceErrEngine;
    VoiceToken current;
    // A failed getVoice is returned as is, negative.
    if (const int hr = m_voice->getVoice(&current); hr < 0)
        return hr;
    VoiceToken wanted;
    // A null entry leaves `wanted` null, which skips the shortcut below and goes on to purge and
    // setVoice.
    if (entry) {
        const QList<VoiceToken> tokens = m_voice->tokens();
        const auto it = std::find_if(tokens.begin(), tokens.end(),
                                     [&](const VoiceToken& t) { return t.id == entry->token; });
        // The entry's token must still be among the voice's tokens; otherwise kVoiceErrNoSuchVoice
        // is returned and nothing changes.
        if (it == tokens.end())
            return kVoiceErrNoSuchVoice;
        wanted = *it;
    }
    // Returns before purging, so speech already in progress with this voice goes on.
    if (!wanted.isNull() && current == wanted)
        return kVoiceOk;
    // A failed purge ends the switch before setVoice is called.
    if (const int hr = m_voice->purge(); hr < 0)
        return hr;
    return m_voice->setVoice(wanted);
}

bool CSapi5Voice::Speak(const QString& text)
{
    if (!m_voice)
        return false;
    // Captured text does not become m_lastText, and the pointer is cleared so only this one Speak
    // is diverted.
    if (m_capture) {
        *m_capture = text;
        m_capture = nullptr;
        return true;
    }
    m_lastText = text;
    const int hr = m_voice->speak(text, EspeakVoice::SpeakAsync);
    // The error text is read at once, so lastErrorText() describes this call.
    if (hr < 0)
        m_lastError = m_voice->lastErrorText();
    return hr >= 0;
}

QString CSapi5Voice::CurrentVoiceId() const
{
    VoiceToken token;
    if (!m_voice || m_voice->getVoice(&token) < 0)
        return {};
    return token.id;
}

void CSapi5Voice::Pause()
{
    if (m_voice)
        m_voice->pause();
}

void CSapi5Voice::Resume()
{
    if (m_voice)
        m_voice->resume();
}

// Without a voice object nothing is being spoken, so there is nothing to
// stop and nothing to report.
bool CSapi5Voice::Purge()
{
    return !m_voice || m_voice->purge() >= 0;
}

void CSapi5Voice::SetSpeed(int rate)
{
    if (m_voice)
        m_voice->setRate(std::clamp(rate, -10, 10));
}

void CSapi5Voice::SetVolume(int volume)
{
    if (m_voice)
        m_voice->setVolume(std::clamp(volume, 0, 100));
}

Sapi5Ranges CSapi5Voice::GetRanges() const
{
    Sapi5Ranges ranges;
    if (m_voice) {
        m_voice->getRate(&ranges.rate);
        m_voice->getVolume(&ranges.volume);
        // Only the low 16 bits of the volume are kept.
        ranges.volume &= 0xFFFF;
    }
    return ranges;
}

int CSapi5Voice::GetOutputFormat() const
{
    if (!m_voice)
        return -1;
    const auto stream = m_voice->outputStream();
    return stream ? WavFormatIndexOf(stream->format()) : -1;
}

bool CSapi5Voice::BeginFileOutput(const QString& path, int index)
{
    if (!m_voice || !WavFormatAt(index).isValid())
        return false;
    // The current output is remembered so EndFileOutput can give it back.
    m_savedOutput = m_voice->outputStream();
    m_file = std::make_shared<WavFileStream>();
    if (m_file->bindToFile(path, WavFormatAt(index)) < 0) {
        m_lastError = m_file->errorText();
        m_file.reset();
        return false;
    }
    if (m_voice->setOutput(m_file, true) < 0) {
        m_lastError = m_voice->lastErrorText();
        m_file.reset();
        return false;
    }
    return true;
}

void CSapi5Voice::WaitDone()
{
    if (m_voice)
        m_voice->waitUntilDone(-1);
}

bool CSapi5Voice::WaitDone(int timeoutMs)
{
    // With no voice there is nothing left to speak, so this counts as done.
    return !m_voice || m_voice->waitUntilDone(timeoutMs) == kVoiceOk;
}

bool CSapi5Voice::EndFileOutput()
{
    if (!m_voice)
        return false;
    // The voice's own output is restored before the file is closed, so the voice is no longer
    // writing into the file while it closes.
    m_voice->setOutput(m_savedOutput, false);
    m_savedOutput.reset();
    bool ok = true;
    if (m_file) {
        if (m_file->close() < 0) {
            m_lastError = m_file->errorText();
            ok = false;
        }
        m_file.reset();
    }
    return ok;
}

void CSapi5Voice::OnSapiEvents()
{
    if (!m_voice)
        return;
    VoiceEvent event;
    // m_voice is checked on each pass because handlers of the signals emitted here may release the
    // voice.
    while (m_voice && m_voice->getEvent(&event) == kVoiceOk) {
        switch (event.kind) {
        case VoiceEventKind::StartInputStream:
            Q_EMIT m_events.speechStarted();
            break;
        case VoiceEventKind::EndInputStream:
            Q_EMIT m_events.speechFinished();
            break;
        case VoiceEventKind::WordBoundary:
            // Stored before the signal, so handlers that read lastWordFrame() see this word.
            m_lastWordFrame = event.audioFrame;
            Q_EMIT m_events.wordReached(event.offset, event.length);
            break;
        default:
            break;
        }
    }
}

void CSapi5Voice::Release()
{
    if (m_voice) {
        // Speech is purged before the voice object is destroyed.
        m_voice->purge();
        m_voice.reset();
    }
    m_file.reset();
    m_savedOutput.reset();
}

} // namespace tw
