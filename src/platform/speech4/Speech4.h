#pragma once

// The second speech kind: an engine enumerator, engines and audio
// destinations with the operations and results the voice driver expects,
// over Flite. Everything here is called on one thread, the thread that
// created the engine (the "owning" thread, normally the UI thread); that
// thread must run a Qt event loop, because every notification reaches the
// program as a queued call on it.
//
// A typical session:
//
//     auto enumerator = tw::speech4::CreateEnumerator();
//     std::unique_ptr<ITTSEnum> walk;
//     enumerator->Clone(&walk);                 // starts at the first mode
//     ModeInfo mode;
//     while (walk->Next(&mode) == kOk) { ... list mode.modeName / mode.speaker ... }
//
//     auto device = tw::speech4::CreateDeviceDestination();
//     device->DeviceNumSet(-1);
//     std::unique_ptr<ITTSCentral> engine;
//     if (enumerator->Select(mode.modeId, device, &engine) != kOk) { ... no sound card ... }
//     quint32 key = 0;
//     engine->Register(&mySink, &key);
//     engine->Attributes()->SpeedSet(180);
//     engine->TextData(text, 0, &myBufferSink);  // 0 = accepted
//     ...
//     engine->UnRegister(key);
//     engine.reset();                           // stops synthesis and playback
//
// Offsets reported by WordPosition are UTF-16 code units into the text given
// to TextData, pointing at the first character of the spoken word (its
// opening quote or bracket, if it has one). Numbers and abbreviations that
// Flite says as several words are one position. Audio is 22 050 Hz 16-bit
// mono, on the device and in WAV files.

#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>

namespace tw::speech4 {

// Results: 0 is success; kNoMore ends an enumeration; negative values fail.
enum Result : int {
    kOk = 0,
    kNoMore = 1,
    kErrInvalidArg = -1,
    kErrUnknownMode = -2,   // no mode with that identifier
    kErrAudio = -3,         // the audio destination could not be opened
    kErrFile = -4,          // the WAV file could not be created or written
    kErrNotRegistered = -5, // UnRegister with a key that is not attached
    kErrNotSupported = -6,  // the mode has no such attribute (see ModeInfo::features)
    kErrNoDestination = -7, // Select without an audio destination
};

// Mode features (bit set = the mode has it).
enum Feature : quint32 {
    kFeatureAnyWord = 0x0001, // can speak any word (a limited-domain mode cannot)
    kFeatureVolume = 0x0002,
    kFeatureSpeed = 0x0004,
    kFeaturePitch = 0x0008,
    kFeatureTagged = 0x0010, // understands control tags in tagged text
    kFeatureWordPosition = 0x0080,
};

// TextData flags.
enum TextDataFlag : quint32 {
    // Interpret the control tags \rst\ \spd=n\ \pit=n\ \vol=n\ \pau=n\ \mrk=n\ (see ControlTags.h).
    kTextDataTagged = 0x0001,
};

// What AttribChanged reports.
enum AttributeId : int {
    kAttributePitch = 1,
    kAttributeSpeed = 2,
    kAttributeVolume = 3,
};

enum Gender : quint16 { kGenderNeutral = 0, kGenderFemale = 1, kGenderMale = 2 };

// A mode's 16-byte identifier; stable across runs and machines.
struct ModeId
{
    std::array<quint8, 16> bytes{};

    bool isNull() const;
    QString toString() const; // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
    friend bool operator==(const ModeId&, const ModeId&) = default;
};

struct ModeInfo
{
    ModeId modeId;
    QString manufacturer;
    QString product;
    QString modeName; // "Adult Male, American English (Flite kal)"
    QString speaker;  // "Kal"
    QString style;
    QString language; // "en-US"
    quint16 gender = kGenderNeutral;
    quint32 features = 0; // Feature bits
};

// Engine notifications, called on the owning thread. A sink may release the
// engine from inside a call (the driver does on AudioStop); the engine then
// delivers nothing more.
class ITTSNotifySink
{
public:
    virtual ~ITTSNotifySink() = default;
    // An attribute was changed by the engine itself: by a control tag in the
    // text or by Inject. Changes made through ITTSAttributes are not echoed.
    virtual void AttribChanged(int attribute) = 0;
    // Audio begins to play. Also sent by AudioResume after a pause.
    virtual void AudioStart(quint64 timeStamp) = 0;
    // Audio has stopped: the queued text is spoken out, AudioReset discarded
    // it, or AudioPause paused a playing text (a listener that pauses must
    // expect this one).
    virtual void AudioStop(quint64 timeStamp) = 0;
    // Mouth shapes; the Flite engine sends none.
    virtual void Visual(quint64 timeStamp) = 0;
};

// Notifications about one TextData buffer, called on the owning thread.
class ITTSBufNotifySink
{
public:
    virtual ~ITTSBufNotifySink() = default;
    virtual void TextDataStarted(quint64 timeStamp) = 0;
    // The buffer is spoken, or was discarded by AudioReset.
    virtual void TextDataDone(quint64 timeStamp, quint32 flags) = 0;
    virtual void BookMark(quint64 timeStamp, quint32 mark) = 0;
    // `offset`: UTF-16 units from the start of the buffer to the word's first
    // character; sent when playback reaches the word.
    virtual void WordPosition(quint64 timeStamp, quint32 offset) = 0;
};

// Time stamps are milliseconds of audio played since the engine was opened.

// Prosody of one engine. Out-of-range sets are clamped and succeed; a get
// returns the value in force.
class ITTSAttributes
{
public:
    virtual ~ITTSAttributes() = default;
    virtual int PitchGet(quint16* hertz) = 0;
    virtual int PitchSet(quint16 hertz) = 0;
    virtual int SpeedGet(quint32* wordsPerMinute) = 0;
    virtual int SpeedSet(quint32 wordsPerMinute) = 0;
    // Left channel in the low 16 bits, right channel in the high 16 bits,
    // each 0..0xFFFF of full volume.
    virtual int VolumeGet(quint32* volume) = 0;
    virtual int VolumeSet(quint32 volume) = 0;
};

class ITTSCentral
{
public:
    virtual ~ITTSCentral() = default;
    // Queues a text; 0 when accepted. Returns at once: synthesis runs on a
    // worker thread, utterance by utterance. The text is copied; a NUL
    // character in it counts as a space. `bufferSink` may be null; it must
    // outlive the buffer's TextDataDone (or the engine). Every accepted text
    // ends in TextDataDone and, once nothing more is queued, AudioStop, even
    // when there is nothing in it to say.
    virtual int TextData(const QString& text, quint32 flags, ITTSBufNotifySink* bufferSink) = 0;
    // Applies control tags at once (e.g. "\rst\" restores the mode's defaults).
    virtual int Inject(const QString& tags) = 0;
    virtual int AudioPause() = 0;
    virtual int AudioResume() = 0;
    // Stops at once and discards all queued text: each discarded buffer
    // gets TextDataDone, and a reading in progress AudioStop. A pause stays
    // in force.
    virtual int AudioReset() = 0;
    // Keys are never reused within the process.
    virtual int Register(ITTSNotifySink* sink, quint32* key) = 0;
    virtual int UnRegister(quint32 key) = 0;
    virtual int ModeGet(ModeInfo* mode) = 0;
    // The engine's attribute interface; owned by the engine.
    virtual ITTSAttributes* Attributes() = 0;
};

class AudioSink;

// An audio destination, handed to ITTSEnum::Select. Shared: the program keeps
// its own reference to call Set/Flush on a file destination.
class IAudioDest
{
public:
    virtual ~IAudioDest() = default;
    // The engine's side of the destination.
    virtual AudioSink* Sink() = 0;
};

// The sound device.
class IAudioMultiMediaDevice : public IAudioDest
{
public:
    // −1 is the default device (the only one offered).
    virtual int DeviceNumSet(int device) = 0;
};

// A WAV file.
class IAudioFile : public IAudioDest
{
public:
    // Opens (creates or replaces) the WAV file. `flags` is accepted for the
    // contract's sake (1 = create). kErrFile when the file cannot be created.
    virtual int Set(const QString& path, quint32 flags) = 0;
    // How much faster than real time audio is accepted, in 1/256ths:
    // 0x0100 real time, 0x0200 twice as fast, 0 as fast as possible.
    virtual int RealTimeSet(quint16 factor) = 0;
    virtual int RealTimeGet(quint16* factor) = 0;
    // Completes the WAV file (header sizes) and closes it. Audio that
    // arrives later is dropped. Flushing without an open file succeeds.
    virtual int Flush() = 0;
};

class ITTSEnum
{
public:
    virtual ~ITTSEnum() = default;
    // The next mode; kNoMore after the last.
    virtual int Next(ModeInfo* mode) = 0;
    virtual int Skip(quint32 count) = 0;
    virtual int Reset() = 0;
    // A new enumerator at the same position.
    virtual int Clone(std::unique_ptr<ITTSEnum>* copy) = 0;
    // Opens an engine for the mode speaking into `destination`. kErrAudio
    // when the destination cannot be opened (no sound device).
    virtual int Select(const ModeId& mode, std::shared_ptr<IAudioDest> destination,
                       std::unique_ptr<ITTSCentral>* engine) = 0;
};

// The Flite implementations. At most 50 modes are listed.
std::unique_ptr<ITTSEnum> CreateEnumerator();
std::shared_ptr<IAudioMultiMediaDevice> CreateDeviceDestination();
std::shared_ptr<IAudioFile> CreateFileDestination();

} // namespace tw::speech4
