#pragma once

#include <QString>
#include <QtGlobal>

namespace tw {

// Results of the voice object: 0 is success, 1 a success that did nothing
// (no event fetched, a wait that ran out), negative values are failures.
enum VoiceResult : int {
    kVoiceOk = 0,
    kVoiceFalse = 1,
    kVoiceErrEngine = -1,     // eSpeak NG could not start (no voice data)
    kVoiceErrArgument = -2,   // a value the operation does not take
    kVoiceErrNoSuchVoice = -3,
    kVoiceErrAudio = -4,      // the audio device could not be opened
    kVoiceErrBusy = -5,       // the output cannot change while speaking
    kVoiceErrStream = -6,     // the output stream failed (see its errorText())
};

// Event kinds, numbered as the speech platform numbers them, so an event's
// kind is also its bit in an interest mask (1 << kind).
enum class VoiceEventKind : int {
    StartInputStream = 1,
    EndInputStream = 2,
    VoiceChange = 3,
    Bookmark = 4,
    WordBoundary = 5,
    Phoneme = 6,
    SentenceBoundary = 7,
};

constexpr quint64 VoiceEventBit(VoiceEventKind kind)
{
    return quint64(1) << int(kind);
}

// Every text-to-speech event, as the platform's mask writes it.
constexpr quint64 kAllTtsEvents = 0x000000024000FFFEull;

struct VoiceEvent
{
    VoiceEventKind kind = VoiceEventKind::StartInputStream;
    // The speak() call the event belongs to (1, 2, ... per voice object).
    quint32 streamNumber = 0;
    // Where in the voice's output the event sits, in frames of the voice's
    // own 22 050 Hz output (for the audio device: since the device opened).
    qint64 audioFrame = 0;
    // Word and sentence boundaries: UTF-16 offset and length in the text
    // given to that speak() call. Zero for the other kinds.
    int offset = 0;
    int length = 0;
};

// One installed eSpeak NG voice that can be selected.
struct VoiceToken
{
    QString id;        // eSpeak's voice file, e.g. "gmw/en-US"
    QString name;      // e.g. "English (America)"; the voice's description
    QString language;  // first language code, e.g. "en-gb"

    bool isNull() const { return id.isEmpty(); }
    friend bool operator==(const VoiceToken& a, const VoiceToken& b) { return a.id == b.id; }
};

} // namespace tw
