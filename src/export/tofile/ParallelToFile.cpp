/*
 * Tries a parallel render for an eSpeak NG conversion and reports the outcome as a
 * ParallelAttempt. CaptureNextSpeak points at a local string while the host speaks, so the text
 * the host hands to the voice is collected there; the session then hands over to the file. The
 * voice's current settings fill the job. WindowFeedback ties the render to the window: it polls
 * Stop, forwards progress, and sends joined words to the timeline and the highlight. When the
 * workers answer NotParallel, the collected text goes back to the caller to be spoken serially.
 */
#include "export/tofile/ParallelToFile.h"

#include "export/parallel/ParallelRender.h"
#include "export/tofile/ToFileTexts.h"
#include "export/tofile/WordTimeline.h"
#include "platform/speech5/EspeakRuntime.h"
#include "reading/core/ReadingSession.h"
#include "speech/engine/CSpeechEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tw::tofile {

namespace {

// Events run at most this often while Stop is polled.
constexpr qint64 kEventIntervalMs = 30;

class WindowFeedback final : public parallel::RenderFeedback
{
public:
    WindowFeedback(ToFileHost& host, WordTimeline* timeline) : m_host(host), m_timeline(timeline)
    {
        m_sinceEvents.start();
    }

    bool stopRequested() override
    {
        if (m_sinceEvents.elapsed() >= kEventIntervalMs) {
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
        // Stop comes from the session flag, which the events just processed may have set.
        return m_host.session().m_bFileCancelled;
    }

    void progressChanged(int percent) override { m_host.setProgress(percent); }

    // The last word written is shown, as a reading shows the word it says.
    void eventsJoined(const std::vector<parallel::RenderEvent>& events) override
    {
        if (m_timeline)
            m_timeline->addJoined(events);
        const int base = m_host.session().m_nSpeakStart;
        for (auto e = events.rbegin(); e != events.rend(); ++e) {
            if (!e->sentence) {
                // Offsets count from the speak start, e.g. base 100, offset 5 and length 4
                // highlight 105 to 109.
                m_host.followWord(base + e->offset, base + e->offset + e->length);
                return;
            }
        }
    }

private:
    ToFileHost& m_host;
    WordTimeline* m_timeline;
    QElapsedTimer m_sinceEvents;
};

bool worthParallel(const ToFileRequest& request, const parallel::ParallelJob& job)
{
    // A jobs value of 0 means one job per core. The text must fill at least two pieces, e.g. a
    // minPieceLength of 1000 needs 2000 UTF-16 units, and a piece worker must be found.
    const int jobs = request.jobs > 0 ? request.jobs : parallel::CoreCount();
    return jobs > 1 && request.text.size() >= 2 * job.minPieceLength &&
           !parallel::FindPieceWorker().isEmpty();
}

} // namespace

ParallelAttempt TryParallelRender(ToFileHost& host, const ToFileRequest& request,
                                  const QString& outputPath, WordTimeline* timeline)
{
    ParallelAttempt attempt;
    parallel::ParallelJob job;
    // Nothing has been handed over yet, so the empty attempt lets the caller speak as usual.
    if (!worthParallel(request, job))
        return attempt;

    CSapi5Voice& voice = host.engine().sapi5();
    QString text;
    voice.CaptureNextSpeak(&text);
    attempt.spoken = host.speakIntoFile(request.text);
    // Cleared right away so that only this one speak is collected.
    voice.CaptureNextSpeak(nullptr);
    host.session().handOverToFile();
    // A refused text, or one with nothing to speak, goes back as spoken alone, with no result.
    if (*attempt.spoken != SpeakOutcome::Accepted)
        return attempt;

    const Sapi5Ranges prosody = voice.GetRanges();
    job.text = text;
    job.voice.voiceId = voice.CurrentVoiceId();
    if (job.voice.voiceId.isEmpty())
        job.voice.voiceId = EspeakRuntime::instance().defaultVoice().id;
    job.voice.rate = prosody.rate;
    job.voice.volume = prosody.volume;
    job.voice.wavQuality = request.wavQuality;
    // The other encoded formats are made from the joined WAV.
    job.voice.format = output::isSndfileFormat(request.format) ? output::OutputFormat::Wav
                                                               : request.format;
    job.voice.mp3 = request.mp3;
    job.outputPath = outputPath;
    job.jobs = request.jobs;
    job.workerProgram = request.workerProgram;

    if (request.format == output::OutputFormat::Mp3)
        host.showStatus(kConvertingToMp3);
    WindowFeedback feedback(host, timeline);
    // Blocks until every worker has ended, with window events running through feedback.
    const parallel::ParallelResult rendered = parallel::RenderInParallel(job, feedback);
    ToFileResult result;
    switch (rendered.status) {
    case parallel::ParallelStatus::NotParallel:
        // The host will not hand its text over a second time, so the collected text goes back for
        // serial speech.
        attempt.text = text;
        return attempt;
    case parallel::ParallelStatus::Written:
        result.status = ToFileStatus::Written;
        break;
    case parallel::ParallelStatus::Stopped:
        result.status = ToFileStatus::Cancelled;
        break;
    case parallel::ParallelStatus::Failed:
        // A failed render counts as an incomplete file and carries the render's own message and
        // detail.
        result.status = ToFileStatus::FileIncomplete;
        result.message = rendered.message;
        result.detail = rendered.detail;
        break;
    }
    attempt.result = result;
    return attempt;
}

} // namespace tw::tofile
