#pragma once

#include "export/parallel/PieceOrder.h"

#include <QString>

#include <vector>

// Rendering a long text with an eSpeak NG voice on every core: the text is
// cut after sentences into pieces, each piece is spoken (and, for an MP3,
// encoded by its own LAME) in a worker process of its own, up to `jobs` at
// a time, and the pieces are written in order into the one output as they
// finish: a WAV whose header is completed at the end, or an MP3 whose first
// frame carries a Xing/Info tag for the whole file. eSpeak NG allows one
// synthesis per process, hence processes rather than threads.
//
// The output is created (or emptied) at once: callers write it under a
// temporary name and rename it into place (see TemporaryOutput). Stop ends
// every worker at once; what was joined so far is completed as a shorter
// output, which is empty when nothing was joined yet.
namespace tw::parallel {

// A word or sentence of the whole text, in the order spoken.
struct RenderEvent
{
    int offset = 0; // UTF-16 units in the text rendered
    int length = 0; // 0 for a sentence
    qint64 frame = 0; // at the voice's own rate, from the start of the output
    bool sentence = false;
};

// What the caller supplies; called on the caller's thread.
class RenderFeedback
{
public:
    virtual ~RenderFeedback() = default;
    // Asked every few tens of milliseconds; true stops the render.
    virtual bool stopRequested() = 0;
    virtual void progressChanged(int percent) = 0;
    // The events of the pieces joined so far, in order.
    virtual void eventsJoined(const std::vector<RenderEvent>& /*events*/) {}
};

struct ParallelJob
{
    QString text;       // as the voice is to speak it (prepared)
    PieceOrder voice;    // voice, prosody and output format (first/last unused)
    QString outputPath; // written directly; pieces are made in its folder
    int jobs = 0;       // workers at a time; 0: one per core
    QString workerProgram; // empty: FindPieceWorker()
    qsizetype minPieceLength = 3000;
};

enum class ParallelStatus {
    Written,
    Stopped,     // a shorter output, empty if nothing was joined
    Failed,      // the output is incomplete; the message says why
    NotParallel, // one piece, or no worker: the caller renders it serially
};

struct ParallelResult
{
    ParallelStatus status = ParallelStatus::Written;
    QString message;
    QString detail;
    int pieces = 0;
    // Where each joined piece starts in the output, in samples at the
    // output's rate (the MP3's rate, or the WAV's).
    std::vector<qint64> pieceStarts;
};

ParallelResult RenderInParallel(const ParallelJob& job, RenderFeedback& feedback);

// The worker program: beside this program, in the build tree's bin folder,
// or where it is installed. Empty when none is found.
QString FindPieceWorker();

// The number of cores this process may use.
int CoreCount();

} // namespace tw::parallel
