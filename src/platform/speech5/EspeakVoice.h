#pragma once

#include "platform/speech5/VoiceOutputStream.h"
#include "platform/speech5/VoiceTypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace tw {

// The voice object of the first speech kind, over eSpeak NG. One object is
// meant to live as long as the program; create it on the thread that is to
// receive its notifications (the UI thread) and call it from that thread.
//
// Speaking is asynchronous. A worker thread synthesises the text sentence by
// sentence, so the first sound comes at once whatever the size of the text,
// into the audio device's bounded queue. Each event is stamped with its
// sample and queued when playback reaches that sample; eventsWaiting() is
// then emitted on the voice's thread. The receiver drains the queue with
// getEvent() until it returns kVoiceFalse:
//
//     tw::EspeakVoice voice;
//     if (voice.create(&error) < 0) ...                  // no eSpeak data
//     voice.setInterest(tw::kAllTtsEvents, tw::kAllTtsEvents);
//     QObject::connect(&voice, &tw::EspeakVoice::eventsWaiting, owner, [&] {
//         tw::VoiceEvent event;
//         while (voice.getEvent(&event) == tw::kVoiceOk) { ... }
//     });
//     voice.setVoice(voice.tokens().first());
//     voice.setRate(3); voice.setVolume(80);
//     if (voice.speak(text, tw::EspeakVoice::SpeakAsync) < 0) ...  // no sound device
//     voice.pause(); voice.resume(); voice.purge();
//
// Every speak() is one stream: StartInputStream when its first sample plays,
// WordBoundary events (offset and length in UTF-16 units of that text) as
// each word is heard, EndInputStream when its last sample has played. An
// empty or unpronounceable text still gives its start and end. A purged
// stream gives no further events, its end included. Word events come as
// eSpeak NG reports them: numbers and abbreviations can repeat a position or
// go back.
//
// Rendering to a file (the device is not used; synthesis runs flat out):
//
//     auto file = std::make_shared<tw::WavFileStream>();
//     file->bindToFile(path, tw::WavFormatAt(index));
//     auto previous = voice.outputStream();
//     voice.setOutput(file, true);
//     voice.speak(text, tw::EspeakVoice::SpeakAsync);
//     voice.waitUntilDone(-1);          // events are queued meanwhile
//     voice.setOutput(previous, false);
//     file->close();                    // the WAV file is complete
class EspeakVoice : public QObject
{
    Q_OBJECT

public:
    enum SpeakFlag {
        SpeakSync = 0,
        SpeakAsync = 1,        // return at once (otherwise wait until spoken)
        PurgeBeforeSpeak = 2,  // purge everything first
    };

    explicit EspeakVoice(QObject* parent = nullptr);
    ~EspeakVoice() override;

    // Starts eSpeak NG (once per process) and selects the default voice.
    // Every other operation fails with kVoiceErrEngine until this succeeded.
    int create(QString* errorText = nullptr);
    bool isCreated() const;

    // The installed voices that can be selected; the description of a token
    // is its name.
    QList<VoiceToken> tokens() const;
    static QString description(const VoiceToken& token) { return token.name; }
    int getVoice(VoiceToken* token) const;
    // Takes effect from the next speak(); a null token selects the default
    // voice. kVoiceErrNoSuchVoice for a token not among tokens().
    int setVoice(const VoiceToken& token);

    // Queues `text` as a new stream; `streamNumber` receives its number.
    // kVoiceErrAudio (with lastErrorText()) when the sound device cannot be
    // opened.
    int speak(const QString& text, int flags, quint32* streamNumber = nullptr);
    // Stops at once and drops everything queued. A paused voice stays
    // paused: what is spoken next waits for resume().
    int purge();
    // Hold and continue the sound at once, losing and repeating nothing.
    // They act on the audio device; a file output is not paused.
    int pause();
    int resume();

    // Rate −10..10 (175 × 3^(rate/10) words per minute), volume 0..100.
    // Out-of-range values are refused with kVoiceErrArgument. Changes apply
    // to speech in progress from its next sentence (rate) or block (volume).
    int getRate(int* rate) const;
    int setRate(int rate);
    int getVolume(int* volume) const;
    int setVolume(int volume);

    // Where another voice of higher priority may cut in (word or phoneme
    // boundaries) and this voice's priority (0 normal, 1 alert, 2 over).
    // Kept for the contract's sake: eSpeak NG allows one synthesis per
    // process, so there is never another voice to give way to or cut in.
    enum Priority { PriorityNormal = 0, PriorityAlert = 1, PriorityOver = 2 };
    int setAlertBoundary(VoiceEventKind boundary);
    int setPriority(int priority);

    // Masks of VoiceEventBit(kind): which events emit eventsWaiting() and
    // which are queued. Start and end of stream by default.
    int setInterest(quint64 notifyInterest, quint64 queuedInterest);
    // Takes the oldest queued event: kVoiceOk, or kVoiceFalse when none.
    int getEvent(VoiceEvent* event);

    // The current output (never null: the audio device by default).
    std::shared_ptr<VoiceOutputStream> outputStream() const;
    // Redirects the audio; null means the audio device. kVoiceErrBusy while
    // a stream is being spoken, kVoiceErrArgument for an unbound file stream.
    int setOutput(std::shared_ptr<VoiceOutputStream> stream, bool allowFormatChanges);

    // Blocks until every queued stream has been spoken (and, on the audio
    // device, heard). kVoiceOk, or kVoiceFalse when `timeoutMs` ran out
    // (negative: no limit).
    int waitUntilDone(int timeoutMs);
    bool isSpeaking() const;
    // Frames of the voice's audio queued for, and handed to, the sound
    // device so far (since the device opened); -1 before the first speak()
    // opened it. For measuring latency from outside.
    qint64 queuedFrames() const;
    qint64 playedFrames() const;

    QString lastErrorText() const;

Q_SIGNALS:
    // Events wait in the queue. Emitted on the voice's thread.
    void eventsWaiting();

public:
    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace tw
