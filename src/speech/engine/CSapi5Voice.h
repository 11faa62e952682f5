#pragma once

#include "speech/core/VoiceCatalogue.h"

#include <QString>

#include <memory>

namespace tw {

class EspeakVoice;
class SpeechEvents;
class VoiceOutputStream;
class WavFileStream;

// Prosody a kind-5 voice offers: rate −10..10 and volume 0..100, no pitch.
struct Sapi5Ranges
{
    int rate = 0;
    int volume = 100;
};

// The driver behind every eSpeak NG entry of the catalogue. Owns one voice
// object for the life of the program.
class CSapi5Voice
{
public:
    explicit CSapi5Voice(SpeechEvents& events);
    ~CSapi5Voice();

    // Creates the voice, lists its voices into `catalogue` and sets up the
    // notification. False on failure, with lastErrorText(); the voice is
    // released unless it was the listing that failed to start.
    bool Open(VoiceCatalogue& catalogue);
    // Selecting the current voice again does nothing (speech goes on);
    // another voice purges first. Negative on failure.
    int Select(const VoiceEntry* entry);
    bool Speak(const QString& text);
    void Pause();
    void Resume();
    bool Purge();
    void SetSpeed(int rate);
    void SetVolume(int volume);
    Sapi5Ranges GetRanges() const;

    // Index 0..35 of the current output format among the WAV stream
    // formats, or -1 when there is no voice or the format is none of them.
    int GetOutputFormat() const;
    // Redirects the voice into a new WAV file of format `index` (0..35).
    bool BeginFileOutput(const QString& path, int index);
    void WaitDone();
    // The same for at most `timeoutMs`: true once everything is spoken.
    bool WaitDone(int timeoutMs);
    // Gives the voice its previous output back; false when the file could
    // not be completed (full disk and the like), with lastErrorText().
    bool EndFileOutput();

    // The next Speak() hands its text to `into` instead of the voice, and
    // succeeds: a render that speaks elsewhere (worker processes) takes the
    // text exactly as a reading would have given it. Null ends capturing.
    void CaptureNextSpeak(QString* into) { m_capture = into; }
    // The selected voice's id (empty when none), for speaking elsewhere.
    QString CurrentVoiceId() const;

    void Release();
    bool isOpen() const { return m_voice != nullptr; }
    QString lastErrorText() const { return m_lastError; }
    // The text last handed over: word offsets point into it.
    const QString& lastText() const { return m_lastText; }
    // Where the word last reported sits in the voice's output, in frames of
    // its own 22 050 Hz (for a file: from the file's start).
    qint64 lastWordFrame() const { return m_lastWordFrame; }

private:
    void OnSapiEvents();

    SpeechEvents& m_events;
    std::unique_ptr<EspeakVoice> m_voice;
    std::shared_ptr<VoiceOutputStream> m_savedOutput;
    std::shared_ptr<WavFileStream> m_file;
    QString m_lastError;
    QString m_lastText;
    qint64 m_lastWordFrame = 0;
    QString* m_capture = nullptr;
};

} // namespace tw
