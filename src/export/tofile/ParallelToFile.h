#pragma once

#include "export/tofile/SpeakToFile.h"

#include <optional>

// The conversion of an eSpeak NG voice on every core (export/parallel),
// driven like the voice's own: the host hands its text over as for a
// reading, the window stays responsive, Stop ends every worker.
namespace tw::tofile {

struct ParallelAttempt
{
    // Set when the render ran (written, stopped or failed).
    std::optional<ToFileResult> result;
    // Otherwise, when the host has handed its text over already: what it
    // gave, to be spoken serially.
    std::optional<SpeakOutcome> spoken;
    QString text;
};

// Renders in parallel when the request allows it (more than one job, a
// worker program, a text long enough for several pieces).
// The words joined go to `timeline` when given (subtitles). Ogg Vorbis, Opus
// and FLAC are rendered as a WAV, which the caller encodes.
class WordTimeline;
ParallelAttempt TryParallelRender(ToFileHost& host, const ToFileRequest& request,
                                  const QString& outputPath, WordTimeline* timeline = nullptr);

} // namespace tw::tofile
