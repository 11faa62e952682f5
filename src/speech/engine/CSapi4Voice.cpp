/*
 * Drives a kind-4 engine through the speech4 interfaces. Open creates the enumerator, ListVoices
 * walks a clone of it to fill the catalogue and the mode table m_modes, and Select binds one mode
 * to a sound-device or file destination, giving m_engine and its attributes. Speak and SpeakTagged
 * pass BufferSink with the text, so the engine's buffer events become speechStarted and
 * wordReached, and each word's timestamp lands in m_lastWordMs. NotifySink, registered in Select,
 * turns attribute changes and the end of audio into signals. ReleaseEngine undoes Select, and
 * Release also drops the enumerator.
 */
#include "speech/engine/CSapi4Voice.h"

#include "speech/engine/SpeechEvents.h"
#include "platform/speech4/AudioSink.h"
#include "platform/speech4/FliteSynthesizer.h"

namespace tw {

using namespace speech4;

const QString CSapi4Voice::kAudioDestError =
    QStringLiteral("Error creating AudioDest Object(CoCreateInstance).");
const QString CSapi4Voice::kSelectEngineError =
    QStringLiteral("Error selecting a TTS engine (No sound card?).");

// Engine notifications: attribute changes and the end of the audio.
class CSapi4Voice::NotifySink final : public ITTSNotifySink
{
public:
    explicit NotifySink(SpeechEvents& events) : m_events(events) {}
    void AttribChanged(int) override { Q_EMIT m_events.attributesChanged(); }
    void AudioStart(quint64) override {}
    void AudioStop(quint64) override { Q_EMIT m_events.speechFinished(); }
    void Visual(quint64) override {}

private:
    SpeechEvents& m_events;
};

// Buffer notifications: the start of the text and each word reached.
class CSapi4Voice::BufferSink final : public ITTSBufNotifySink
{
public:
    BufferSink(SpeechEvents& events, qint64& lastWordMs) : m_events(events), m_lastWordMs(lastWordMs)
    {
    }
    void TextDataStarted(quint64) override { Q_EMIT m_events.speechStarted(); }
    void TextDataDone(quint64, quint32) override {}
    void BookMark(quint64, quint32) override {}
    void WordPosition(quint64 timeStamp, quint32 offset) override
    {
        // Kept in milliseconds: lastWordFileMs subtracts m_fileStartMs, which OpenFile computes in
        // milliseconds.
        m_lastWordMs = qint64(timeStamp);
        // The engine gives only a position, so the length is -1: WordHighlight::Accept treats a
        // length of 0 or less as unknown and measures the word itself.
        Q_EMIT m_events.wordReached(static_cast<int>(offset), -1);
    }

private:
    SpeechEvents& m_events;
    qint64& m_lastWordMs;
};

// BufferSink writes through a reference into this object's m_lastWordMs, so it must not outlive
// the voice; holding it as a member keeps their lifetimes together.
CSapi4Voice::CSapi4Voice(SpeechEvents& events)
    : m_events(events), m_notify(std::make_unique<NotifySink>(events)),
      m_bufferNotify(std::make_unique<BufferSink>(events, m_lastWordMs))
{
}

CSapi4Voice::~CSapi4Voice()
{
    Release();
}

bool CSapi4Voice::Open(QString* message)
{
    m_enumerator = CreateEnumerator();
    if (!m_enumerator && message)
        *message = QStringLiteral("Error creating TTSEnumerator (CoCreateInstance).");
    return m_enumerator != nullptr;
}

bool CSapi4Voice::ListVoices(VoiceCatalogue& catalogue, QString* message)
{
    std::unique_ptr<ITTSEnum> walk;
    // Listing walks a clone rather than m_enumerator itself. A missing enumerator (Open not called
    // or failed) or a failed clone ends listing with a message.
    if (!m_enumerator || m_enumerator->Clone(&walk) != kOk || !walk) {
        if (message)
            *message = QStringLiteral("Couldn't clone ITTSEnum state, aborting enumeration test");
        return false;
    }
    ModeInfo mode;
    int position = 0;
    // m_modes is never cleared, so a second call appends after the first list and reaches
    // kMaxSapi4Modes sooner.
    while (m_modes.size() < kMaxSapi4Modes && walk->Next(&mode) == kOk) {
        const bool anyWord = (mode.features & kFeatureAnyWord) != 0;
        const QByteArray id(reinterpret_cast<const char*>(mode.modeId.bytes.data()),
                            static_cast<qsizetype>(mode.modeId.bytes.size()));
        // Entries go in at positions 0, 1, ... in step with m_modes, so catalogue position n is
        // mode n as long as nothing is inserted before them; Select relies on this.
        catalogue.insert(position++, {Sapi4Label(mode.modeName, mode.speaker, anyWord), {}, id});
        m_modes.append(mode.modeId);
    }
    return !m_modes.isEmpty();
}

Sapi4SelectResult CSapi4Voice::Select(int position, bool toFile)
{
    // Any previous engine and destination are released first, so each selection starts from a new
    // destination.
    ReleaseEngine();
    std::shared_ptr<IAudioDest> destination;
    if (toFile) {
        m_file = CreateFileDestination();
        destination = m_file;
    } else {
        m_device = CreateDeviceDestination();
        if (m_device)
            m_device->DeviceNumSet(-1);
        destination = m_device;
    }
    if (!destination)
        return {false, kAudioDestError};
    // The range check makes any position past the listed modes fail with kSelectEngineError;
    // CSpeechEngine relies on this when a kind-5 entry falls through to kind 4.
    if (!m_enumerator || position < 0 || position >= m_modes.size() ||
        m_enumerator->Select(m_modes.at(position), destination, &m_engine) != kOk || !m_engine) {
        // Drops the destination just created, so a failed selection leaves nothing open.
        ReleaseEngine();
        return {false, kSelectEngineError};
    }
    m_attributes = m_engine->Attributes();
    // A failed Register leaves m_registered false, so ReleaseEngine will not UnRegister a key that
    // was never issued; the selection still counts as made.
    m_registered = m_engine->Register(m_notify.get(), &m_sinkKey) == kOk;
    return {true, {}};
}

bool CSapi4Voice::Speak(const QString& text)
{
    // Stored even when TextData fails: CSpeechEngine resets the highlight from lastText() when
    // speech starts.
    m_lastText = text;
    return m_engine && m_engine->TextData(text, 0, m_bufferNotify.get()) == kOk;
}

bool CSapi4Voice::SpeakTagged(const QString& text)
{
    m_lastText = text;
    return m_engine && m_engine->TextData(text, kTextDataTagged, m_bufferNotify.get()) == kOk;
}

bool CSapi4Voice::OpenFile(const QString& path)
{
    if (!m_file || m_file->Set(path, 1) != kOk)
        return false;
    // Samples already written, converted to milliseconds; multiplying before dividing keeps
    // precision. With 16000 samples at a rate of 16000 the file starts at 1000 ms.
    m_fileStartMs = m_file->Sink()->writePosition() * 1000 / speech4::kEngineSampleRate;
    return true;
}

void CSapi4Voice::SetRealTime(quint16 factor)
{
    if (m_file)
        m_file->RealTimeSet(factor);
}

void CSapi4Voice::Pause()
{
    if (m_engine)
        m_engine->AudioPause();
}

void CSapi4Voice::Resume()
{
    if (m_engine)
        m_engine->AudioResume();
}

void CSapi4Voice::Purge()
{
    if (m_engine)
        m_engine->AudioReset();
}

void CSapi4Voice::SetPitch(int hertz)
{
    // Clamped so the quint16 cast cannot wrap: 70000 becomes 65535 and -5 becomes 0.
    if (m_attributes)
        m_attributes->PitchSet(static_cast<quint16>(std::clamp(hertz, 0, 0xFFFF)));
}

void CSapi4Voice::SetSpeed(int wordsPerMinute)
{
    // Negative speeds become 0 before the unsigned cast.
    if (m_attributes)
        m_attributes->SpeedSet(static_cast<quint32>(std::max(wordsPerMinute, 0)));
}

void CSapi4Voice::SetVolume(quint32 volume)
{
    if (m_attributes)
        m_attributes->VolumeSet(volume);
}

std::optional<int> CSapi4Voice::GetPitch() const
{
    quint16 value = 0;
    if (!m_attributes || m_attributes->PitchGet(&value) != kOk)
        return std::nullopt;
    return value;
}

std::optional<int> CSapi4Voice::GetSpeed() const
{
    quint32 value = 0;
    if (!m_attributes || m_attributes->SpeedGet(&value) != kOk)
        return std::nullopt;
    // Capped at INT_MAX so a large engine value does not turn negative in the int cast.
    return static_cast<int>(std::min<quint32>(value, INT_MAX));
}

std::optional<quint32> CSapi4Voice::GetVolume() const
{
    quint32 value = 0;
    if (!m_attributes || m_attributes->VolumeGet(&value) != kOk)
        return std::nullopt;
    return value;
}

void CSapi4Voice::ResetEngine()
{
    // The tag goes into the engine's text stream; sapi4Ranges uses it to return the voice to its
    // defaults after probing its limits.
    if (m_engine)
        m_engine->Inject(QStringLiteral("\\rst\\"));
}

void CSapi4Voice::FlushFile()
{
    if (m_file)
        m_file->Flush();
}

void CSapi4Voice::ReleaseEngine()
{
    // m_attributes is a raw pointer taken from m_engine, so it is cleared before the engine goes.
    m_attributes = nullptr;
    if (m_engine) {
        if (m_registered)
            m_engine->UnRegister(m_sinkKey);
        m_registered = false;
        m_engine.reset();
    }
    m_device.reset();
    if (m_file) {
        // Flushed before release so audio still buffered reaches the file.
        m_file->Flush();
        m_file.reset();
    }
}

void CSapi4Voice::Release()
{
    // Release also runs from the destructor, so the enumerator and any engine go with the voice.
    m_enumerator.reset();
    ReleaseEngine();
}

} // namespace tw
