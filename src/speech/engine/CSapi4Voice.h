#pragma once

#include "platform/speech4/Speech4.h"
#include "speech/core/VoiceCatalogue.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tw {

class SpeechEvents;

// Result of opening a kind-4 engine; `message` is what the user is shown.
struct Sapi4SelectResult
{
    bool ok = false;
    QString message;
};

// The driver behind every Flite entry of the catalogue. Unlike the kind-5
// voice, an engine lives for one selection: opened before each reading and
// released when it ends.
class CSapi4Voice
{
public:
    static const QString kAudioDestError;
    static const QString kSelectEngineError;

    explicit CSapi4Voice(SpeechEvents& events);
    ~CSapi4Voice();

    // Creates the enumerator. False (with `message`) when it cannot.
    bool Open(QString* message);
    // Appends the modes at the top of the catalogue (positions 0, 1, ...)
    // and fills the mode table. False when no mode was listed; `message`
    // is set when enumeration could not start at all.
    bool ListVoices(VoiceCatalogue& catalogue, QString* message);
    // Opens the mode at catalogue position `position` speaking to the sound
    // device, or to a file destination when `toFile`.
    Sapi4SelectResult Select(int position, bool toFile);
    bool hasEngine() const { return m_engine != nullptr; }

    bool Speak(const QString& text);
    bool SpeakTagged(const QString& text);
    // The text last handed over: word offsets point into it.
    const QString& lastText() const { return m_lastText; }
    bool OpenFile(const QString& path);
    void SetRealTime(quint16 factor);
    void Pause();
    void Resume();
    void Purge();
    void SetPitch(int hertz);
    void SetSpeed(int wordsPerMinute);
    void SetVolume(quint32 volume);
    std::optional<int> GetPitch() const;
    std::optional<int> GetSpeed() const;
    std::optional<quint32> GetVolume() const;
    void ResetEngine();
    void FlushFile();
    void ReleaseEngine();
    void Release();

    quint32 sinkKey() const { return m_sinkKey; }

    // Where the word last reported sits in the file being written, in
    // milliseconds from the file's start (the engine's audio before
    // OpenFile is not in the file).
    qint64 lastWordFileMs() const { return m_lastWordMs - m_fileStartMs; }

private:
    class NotifySink;
    class BufferSink;

    QString m_lastText;
    qint64 m_lastWordMs = 0;
    qint64 m_fileStartMs = 0;

    SpeechEvents& m_events;
    std::unique_ptr<speech4::ITTSEnum> m_enumerator;
    QList<speech4::ModeId> m_modes;
    std::shared_ptr<speech4::IAudioMultiMediaDevice> m_device;
    std::shared_ptr<speech4::IAudioFile> m_file;
    std::unique_ptr<speech4::ITTSCentral> m_engine;
    speech4::ITTSAttributes* m_attributes = nullptr;
    quint32 m_sinkKey = 0;
    bool m_registered = false;
    std::unique_ptr<NotifySink> m_notify;
    std::unique_ptr<BufferSink> m_bufferNotify;
};

} // namespace tw
