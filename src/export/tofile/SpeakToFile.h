#pragma once

#include "export/settings/OutputLists.h"
#include "export/settings/OutputSettings.h"

#include <QString>

#include <functional>

namespace tw {
class CSpeechEngine;
class Profile;
class ReadingSession;
} // namespace tw

// Rendering a text to a WAV file with either kind of voice, and optionally
// encoding it to MP3: the conversion behind voxdesk's To File command and
// `tellwick render`. The caller chooses the output beforehand and shows the
// result afterwards; everything between is here.
namespace tw::tofile {

enum class ToFileStatus {
    Written,        // the output is complete
    Cancelled,      // Stop was used: no message
    NothingToSpeak, // empty text (or an empty selection): nothing was written
    VoiceRefused,   // no engine, or the engine refused the text
    CannotOpenFile, // the WAV file could not be created
    FileIncomplete, // the engine's WAV could not be completed (full disk...)
    EncodeFailed,   // the encoder (MP3, Ogg Vorbis, Opus, FLAC) failed; its WAV is kept
    SubtitlesFailed, // the audio is written, its subtitle files are not
};

struct ToFileResult
{
    ToFileStatus status = ToFileStatus::Written;
    // What to show; empty for Written, Cancelled, and for a refusal the
    // caller has reported already.
    QString message;
    QString detail; // the reason, where one is known
    QString outputPath;

    bool succeeded() const { return status == ToFileStatus::Written; }
};

struct ToFileRequest
{
    // The text of the document. A Flite voice speaks all of it, as tagged
    // text; an eSpeak NG voice gets whatever the host's speakIntoFile hands
    // over.
    QString text;
    QString outputPath; // ".wav", ".mp3", ".ogg", ".opus" or ".flac", as the user chose it
    output::OutputFormat format = output::OutputFormat::Wav;
    int wavQuality = output::kVoiceOwnWavQuality; // eSpeak NG: 0..35
    int realTimeValue = 0;                        // Flite: 0x0100 = real time, 0 = flat out
    output::Mp3Settings mp3;
    // Ogg Vorbis and Opus 0..10, FLAC compression 0..8.
    int vorbisQuality = output::kDefaultVorbisQuality;
    int opusQuality = output::kDefaultOpusQuality;
    int flacLevel = output::kDefaultFlacLevel;
    // Tags of the encoded formats (ID3v2 in an MP3, Vorbis comments in the
    // others): the document's title and the voice as the artist. Empty: none.
    QString title;
    QString artist;
    int subtitles = output::kNoSubtitles; // SubtitleKinds beside the output
    bool highlight = true; // Flite: follow the words in the document (Editor/Highlite)
    // eSpeak NG: worker processes at a time (0: one per core, 1: none, the
    // voice of this process renders), and the worker program (empty: the
    // installed one).
    int jobs = 0;
    QString workerProgram;

    int encoderQuality() const;
};

// A voice's label as the artist of a tag: without its kind suffix
// ("English (America) (SAPI5)" gives "English (America)").
QString VoiceNameForTags(const QString& label);

// A request with the stored "Output", "Mp3 Option" and Editor/Highlite
// settings, read now: nothing is read again while the conversion runs.
ToFileRequest requestFromSettings(const Profile& profile, const QString& text,
                                  const QString& outputPath);

// What a kind-5 host did with the text it was to hand over.
enum class SpeakOutcome { Accepted, NothingToSpeak, Refused };

// The caller's side of a conversion. It runs on the caller's thread; the
// engine's events keep arriving through the caller's event loop, which the
// conversion lets run while it encodes.
class ToFileHost
{
public:
    virtual ~ToFileHost() = default;

    // The reading session the conversion runs in: Stop (its stop()) ends
    // the conversion early.
    virtual ReadingSession& session() = 0;
    virtual CSpeechEngine& engine() = 0;

    // Flite: (re)opens the current voice with a file destination. False
    // when no engine could be opened; the host has said why.
    virtual bool selectEngineForFile() = 0;
    // eSpeak NG: hands the text to the voice, whose output now is the file,
    // the way the host reads (the window: the Speak command in the current
    // speak mode). Refused means the host has told the user why.
    virtual SpeakOutcome speakIntoFile(const QString& text) = 0;
    // eSpeak NG, after the file: what the host does when a reading stops.
    virtual void stopReading() = 0;

    virtual void showStatus(const QString& text) = 0;
    virtual void setProgress(int percent) = 0;
    // Speak, To File and Close (with `pause`, Pause too) while converting.
    virtual void setCommandsEnabled(bool enabled, bool pause) = 0;
    // Flite: the engine has written the word at [start, end) of the text.
    virtual void followWord(int /*start*/, int /*end*/) {}
};

using ToFileDone = std::function<void(const ToFileResult&)>;

// Starts one conversion with the engine's current voice and calls `done`
// with its result once it is over. The WAV goes to the output path (WAV)
// or to intermediateWavPath (the encoded formats), which is removed once
// the encoded file is complete; the encoded formats are made from the
// finished WAV, except MP3, which with an eSpeak NG voice the encoder follows the voice while
// it writes, and the whole conversion runs before this returns. A Flite
// voice writes while the caller's event loop runs: the session's end of the
// WAV step (or Stop, after which the partial WAV stays) carries the
// conversion on. The host must outlive the conversion. When `done` runs,
// the session's m_bToFile and m_bFileCancelled are clear again.
void StartSpeakToFile(ToFileHost& host, const ToFileRequest& request, ToFileDone done);

// The same, run to its end before returning (the command line; tests): an
// event loop runs while a Flite voice writes.
ToFileResult SpeakToFile(ToFileHost& host, const ToFileRequest& request);

} // namespace tw::tofile
