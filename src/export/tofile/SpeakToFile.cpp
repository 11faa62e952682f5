#include "export/tofile/SpeakToFile.h"

#include "export/mp3/Mp3Encoder.h"
#include "export/settings/OutputRules.h"
#include "export/tofile/OutputFiles.h"
#include "export/tofile/ParallelToFile.h"
#include "export/tofile/ToFileTexts.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"
#include "reading/core/ReadingState.h"
#include "reading/core/TextPreparation.h"
#include "speech/engine/CSpeechEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace tw::tofile {

namespace {

// Window events run between encoder chunks about this often: often enough
// for Stop and the progress bar, rarely enough not to slow the encoding.
constexpr qint64 kEventIntervalMs = 30;

ToFileResult make(ToFileStatus status, QString message = {}, QString detail = {})
{
    return ToFileResult{status, std::move(message), std::move(detail), {}};
}

ToFileResult cantOpen(const QString& path, const QString& engineReason)
{
    const QString reason = unwritableReason(path);
    return make(ToFileStatus::CannotOpenFile, kCantOpenFile,
                reason.isEmpty() ? engineReason : reason);
}

// The encoder's link to the caller: progress to the host, the caller's
// events in between, and Stop through m_bFileCancelled.
class EncodeFeedback final : public mp3::EncodeProgress
{
public:
    explicit EncodeFeedback(ToFileHost& host) : m_host(host) { m_sinceEvents.start(); }

    bool stopRequested() override
    {
        if (m_sinceEvents.elapsed() >= kEventIntervalMs) {
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
        return m_host.readingState().m_bFileCancelled;
    }

    void progressChanged(int percent) override { m_host.setProgress(percent); }

private:
    ToFileHost& m_host;
    QElapsedTimer m_sinceEvents;
};

// The WAV an eSpeak NG voice is writing, followed by the MP3 encoder: the
// voice synthesises on its own thread while the caller's thread encodes
// what is already there. Once the voice is done, the file is completed and
// the conversion shows its MP3 step.
class EspeakFileWriter final : public mp3::GrowingWav
{
public:
    EspeakFileWriter(ToFileHost& host, const QString& wavPath)
        : m_host(host), m_voice(host.engine().sapi5()), m_wavPath(wavPath)
    {
    }

    State poll(int waitMs) override
    {
        if (m_state == State::Writing && m_voice.WaitDone(waitMs))
            complete();
        return m_state;
    }

    void abandon() override
    {
        if (m_state != State::Writing)
            return;
        m_voice.Purge();
        m_voice.WaitDone();
        m_voice.EndFileOutput();
        m_state = State::Failed;
    }

    QString failureReason() const { return m_reason; }

private:
    void complete()
    {
        if (!m_voice.EndFileOutput())
            m_reason = m_voice.lastErrorText();
        else
            isCompleteWav(m_wavPath, &m_reason);
        m_state = m_reason.isEmpty() ? State::Complete : State::Failed;
        // The voice's last events (its end ends the reading, which enables
        // the commands) are queued now: they run before the MP3 step is
        // shown, so that they cannot undo it.
        QCoreApplication::processEvents();
        if (m_state == State::Complete) {
            m_host.setCommandsEnabled(false, true);
            m_host.showStatus(kConvertingToMp3);
        }
    }

    ToFileHost& m_host;
    CSapi5Voice& m_voice;
    QString m_wavPath;
    State m_state = State::Writing;
    QString m_reason;
};

// Encodes the WAV, complete already or, with `writer`, still being written.
ToFileResult encodeMp3(ToFileHost& host, const ToFileRequest& request, const Destination& to,
                       EspeakFileWriter* writer = nullptr)
{
    if (!writer) {
        host.setCommandsEnabled(false, true);
        host.showStatus(kConvertingToMp3);
    }
    EncodeFeedback feedback(host);
    mp3::Mp3Job job;
    job.wavPath = to.wav;
    job.mp3Path = to.mp3;
    job.settings = request.mp3;
    job.progress = &feedback;
    job.growing = writer;
    const mp3::Mp3Result encoded = mp3::EncodeMp3(job);
    if (writer && encoded.status == mp3::Mp3Status::WriterFailed)
        return make(ToFileStatus::FileIncomplete, kFileIncomplete, writer->failureReason());
    if (!encoded.succeeded())
        return make(ToFileStatus::EncodeFailed, encoded.message, encoded.detail);
    return make(encoded.status == mp3::Mp3Status::Stopped ? ToFileStatus::Cancelled
                                                          : ToFileStatus::Written);
}

// The WAV the engine left, checked, then encoded when MP3 was asked for.
ToFileResult finishWav(ToFileHost& host, const ToFileRequest& request, const Destination& to)
{
    QString reason;
    if (!isCompleteWav(to.wav, &reason))
        return make(ToFileStatus::FileIncomplete, kFileIncomplete, reason);
    if (request.format == output::OutputFormat::Mp3)
        return encodeMp3(host, request, to);
    return make(ToFileStatus::Written);
}

// While a Flite engine writes the file: its end completes the file and ends
// the wait (the window's reading controller does the same first), and each
// word moves the progress.
class FliteFileFollower final : public QObject
{
public:
    FliteFileFollower(ToFileHost& host, const QString& text) : m_host(host), m_text(text)
    {
        CSpeechEngine& engine = host.engine();
        connect(&engine, &SpeechEvents::speechFinished, this, [this] {
            ReadingState& s = m_host.readingState();
            if (s.m_bToFile) {
                m_host.engine().FlushFile();
                s.m_bToFile = false;
            }
        });
        connect(&engine, &SpeechEvents::wordReached, this, [this](int offset, int) {
            const ReadingState& s = m_host.readingState();
            if (!s.m_bToFile)
                return;
            const int size = static_cast<int>(m_text.size());
            const int start = std::clamp(offset, 0, size);
            const int end = FindWordEnd(m_text, start);
            m_host.setProgress(ReadingProgress(end, 0, size));
            m_host.followWord(start, end);
        });
    }

    void waitForEnd()
    {
        ReadingState& s = m_host.readingState();
        s.m_bToFile = true;
        while (s.m_bToFile)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

private:
    ToFileHost& m_host;
    const QString& m_text;
};

ToFileResult speakWithFlite(ToFileHost& host, const ToFileRequest& request,
                            const Destination& to)
{
    const QString& wavPath = to.wav;
    ReadingState& s = host.readingState();
    CSpeechEngine& engine = host.engine();
    const auto giveUp = [&](ToFileResult result) {
        engine.ReleaseSapi4Engine();
        host.setCommandsEnabled(true, false);
        return result;
    };
    // The host has said why no engine could be opened; the file is not at fault.
    if (!host.selectEngineForFile())
        return giveUp(make(ToFileStatus::VoiceRefused));
    if (!engine.sapi4().OpenFile(wavPath))
        return giveUp(cantOpen(wavPath, {}));
    engine.sapi4().SetRealTime(static_cast<quint16>(request.realTimeValue));
    s.m_bHighlight =
        Profile().GetProfileInt(keys::section::Editor, keys::editor::Highlite, 1) != 0;
    s.m_nSpeakEnd = static_cast<int>(request.text.size());

    FliteFileFollower follower(host, request.text);
    // A refused text would never end: the wait below would last until Stop.
    if (!engine.sapi4().SpeakTagged(request.text)) {
        engine.ReleaseSapi4Engine();
        QFile::remove(wavPath); // the empty file opened above
        return giveUp(make(ToFileStatus::VoiceRefused, kVoiceRefused));
    }
    host.showStatus(kConvertingToWav);
    follower.waitForEnd();

    // Set again for the MP3 step, so that Stop can cancel the encoding.
    s.m_bToFile = true;
    ToFileResult result = make(ToFileStatus::Cancelled);
    if (!s.m_bFileCancelled && diskFullAt(wavPath))
        result = make(ToFileStatus::FileIncomplete, kFileIncomplete,
                      QStringLiteral("The disk is full: %1 is cut short.").arg(wavPath));
    else if (!s.m_bFileCancelled)
        result = finishWav(host, request, to);
    host.setCommandsEnabled(true, true);
    s.m_bToFile = false;
    host.setProgress(100);
    s.m_bFileCancelled = false;
    engine.ReleaseSapi4Engine();
    return result;
}

// The voice has the text (or refused it): wait for the whole WAV, then
// check it.
ToFileResult completeWav(ToFileHost& host, const QString& wavPath, SpeakOutcome spoken)
{
    CSapi5Voice& voice = host.engine().sapi5();
    voice.WaitDone();
    const bool completed = voice.EndFileOutput();
    // The voice's events for the file are all queued now: let them run
    // before the next step, not in the middle of it.
    QCoreApplication::processEvents();
    if (spoken != SpeakOutcome::Accepted) {
        QFile::remove(wavPath); // holds no speech
        return spoken == SpeakOutcome::NothingToSpeak
                   ? make(ToFileStatus::NothingToSpeak, kNothingToConvert)
                   : make(ToFileStatus::VoiceRefused);
    }
    if (!completed)
        return make(ToFileStatus::FileIncomplete, kFileIncomplete, voice.lastErrorText());
    QString reason;
    if (!isCompleteWav(wavPath, &reason))
        return make(ToFileStatus::FileIncomplete, kFileIncomplete, reason);
    return make(ToFileStatus::Written);
}

ToFileResult speakWithEspeak(ToFileHost& host, const ToFileRequest& request,
                             const Destination& to)
{
    const QString& wavPath = to.wav;
    ReadingState& s = host.readingState();
    CSapi5Voice& voice = host.engine().sapi5();
    s.m_bToFile = true;
    host.showStatus(kConvertingToWav);
    ToFileResult result;
    const bool mp3 = request.format == output::OutputFormat::Mp3;
    ParallelAttempt parallel = TryParallelRender(host, request, mp3 ? to.mp3 : to.wav);
    if (parallel.result) {
        result = *parallel.result;
    } else if (!voice.BeginFileOutput(wavPath, request.wavQuality)) {
        result = cantOpen(wavPath, voice.lastErrorText());
    } else {
        // The host may have handed its text over already, to the workers
        // that then found it too short to share.
        SpeakOutcome spoken = parallel.spoken ? *parallel.spoken : host.speakIntoFile(request.text);
        if (parallel.spoken && spoken == SpeakOutcome::Accepted && !voice.Speak(parallel.text))
            spoken = SpeakOutcome::Refused;
        s.m_bSpeaking = false;
        QCoreApplication::processEvents();
        // An MP3 is encoded while the voice writes its WAV: the two run side
        // by side, so the conversion takes about as long as the encoding.
        if (spoken == SpeakOutcome::Accepted && request.format == output::OutputFormat::Mp3) {
            EspeakFileWriter writer(host, wavPath);
            result = encodeMp3(host, request, to, &writer);
        } else {
            result = completeWav(host, wavPath, spoken);
        }
    }
    host.setCommandsEnabled(true, true);
    s.m_bToFile = false;
    host.setProgress(100);
    host.stopReading();
    if (s.m_bFileCancelled && result.succeeded())
        result = make(ToFileStatus::Cancelled);
    s.m_bFileCancelled = false;
    return result;
}

} // namespace

ToFileRequest requestFromSettings(const Profile& profile, const QString& text,
                                  const QString& outputPath)
{
    const output::OutputSettings stored = output::readOutputSettings(profile);
    ToFileRequest request;
    request.text = text;
    request.outputPath = outputPath;
    request.format = stored.format;
    request.wavQuality = stored.wavQuality;
    request.realTimeValue = stored.realTimeValue;
    request.mp3 = output::readMp3Settings(profile);
    request.jobs = std::max(0, profile.GetProfileInt(keys::section::Output, keys::output::Jobs, 0));
    return request;
}

ToFileResult SpeakToFile(ToFileHost& host, const ToFileRequest& request)
{
    ToFileResult result;
    if (request.text.isEmpty()) {
        result = make(ToFileStatus::NothingToSpeak, kNothingToConvert);
    } else {
        const bool mp3 = request.format == output::OutputFormat::Mp3;
        OutputFiles files(request.outputPath, mp3);
        QString error;
        if (!files.create(&error)) {
            result = cantOpen(mp3 ? output::wavPathFor(request.outputPath) : request.outputPath,
                              error);
        } else {
            host.readingState().m_nSpeakStart = 0;
            host.setCommandsEnabled(false, false);
            result = host.engine().engineKind() == kEngineKind4
                         ? speakWithFlite(host, request, files.destination())
                         : speakWithEspeak(host, request, files.destination());
            files.settle(&result);
        }
    }
    result.outputPath = request.outputPath;
    return result;
}

} // namespace tw::tofile
