#pragma once

#include "export/settings/OutputLists.h"
#include "export/settings/OutputSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// What one worker of a parallel render is to make of its piece of text, and
// how it says so on its command line. The worker reads the piece's UTF-8
// text on standard input, writes the piece's audio to descriptor 3 (a WAV,
// or MP3 frames), uses descriptor 4 as scratch space for the WAV an MP3 is
// encoded from, and reports on standard output, one line each:
//
//     W <offset> <length> <frame>   a word (UTF-16 units of the piece; frame
//                                   in samples of the voice's own rate from
//                                   the piece's start)
//     S <offset> <frame>            a sentence
//     D <voiceFrames> <padding>     done: voice frames kept, encoder padding
//     E <message>                   failed
namespace tw::parallel {

inline constexpr int kWorkerAudioFd = 3;
inline constexpr int kWorkerScratchFd = 4;

struct PieceOrder
{
    QString voiceId;
    int rate = 0;     // -10..10
    int volume = 100; // 0..100
    int wavQuality = output::kVoiceOwnWavQuality;
    output::OutputFormat format = output::OutputFormat::Wav;
    output::Mp3Settings mp3;
    bool first = true; // MP3: the piece that carries the whole file's tag frame
    bool last = true;

    QStringList toArguments() const;
    static std::optional<PieceOrder> fromArguments(const QStringList& arguments, QString* error);
};

} // namespace tw::parallel
