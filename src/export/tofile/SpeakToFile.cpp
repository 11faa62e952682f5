#include "export/tofile/SpeakToFile.h"

#include "export/encoders/SndfileEncoder.h"
#include "export/mp3/Id3Tag.h"
#include "export/mp3/Mp3Encoder.h"
#include "export/settings/OutputRules.h"
#include "export/tofile/OutputFiles.h"
#include "export/tofile/ParallelToFile.h"
#include "export/tofile/ToFileTexts.h"
#include "export/tofile/WordTimeline.h"
#include "export/subtitles/SubtitleFiles.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"
#include "reading/core/ReadingSession.h"
#include "reading/core/TextPreparation.h"
#include "speech/engine/CSpeechEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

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
// events in between, and Stop through the session's m_bFileCancelled.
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
        return m_host.session().m_bFileCancelled;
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
    job.mp3Path = to.encoded;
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

// Encodes the finished WAV into Ogg Vorbis, Opus or FLAC.
ToFileResult encodeWithSndfile(ToFileHost& host, const ToFileRequest& request, const Destination& to)
{
    host.setCommandsEnabled(false, true);
    host.showStatus(encoders::EncodingStatusText(request.format));
    EncodeFeedback feedback(host);
    encoders::EncodeJob job;
    job.wavPath = to.wav;
    job.outputPath = to.encoded;
    job.format = request.format;
    job.quality = request.encoderQuality();
    job.title = request.title;
    job.artist = request.artist;
    job.progress = &feedback;
    const encoders::EncodeResult encoded = encoders::EncodeWithSndfile(job);
    if (!encoded.succeeded())
        return make(ToFileStatus::EncodeFailed, encoded.message, encoded.detail);
    return make(encoded.status == encoders::EncodeStatus::Stopped ? ToFileStatus::Cancelled
                                                                  : ToFileStatus::Written);
}

// The WAV the engine left, checked, then encoded when another format was
// asked for.
ToFileResult finishWav(ToFileHost& host, const ToFileRequest& request, const Destination& to)
{
    QString reason;
    if (!isCompleteWav(to.wav, &reason))
        return make(ToFileStatus::FileIncomplete, kFileIncomplete, reason);
    if (request.format == output::OutputFormat::Mp3)
        return encodeMp3(host, request, to);
    if (output::isSndfileFormat(request.format))
        return encodeWithSndfile(host, request, to);
    return make(ToFileStatus::Written);
}

// A conversion with a Flite voice, which writes its file while the caller's
// event loop runs: each word moves the progress; the engine's end completes
// the file (unless the reading controller did so first) and ends the WAV
// step in the session. Once the session says the WAV step is over, by that
// end or by Stop, the conversion checks or encodes the file and reports.
class FliteConversion final : public QObject
{
public:
    FliteConversion(ToFileHost& host, const ToFileRequest& request, const Destination& to,
                    ToFileDone done)
        : QObject(&host.engine()), m_host(host), m_request(request), m_to(to), m_wavPath(to.wav),
          m_done(std::move(done))
    {
    }

    void start()
    {
        CSpeechEngine& engine = m_host.engine();
        // The host has said why no engine could be opened; the file is not at fault.
        if (!m_host.selectEngineForFile())
            return giveUp(make(ToFileStatus::VoiceRefused));
        if (!engine.sapi4().OpenFile(m_wavPath))
            return giveUp(cantOpen(m_wavPath, {}));
        engine.sapi4().SetRealTime(static_cast<quint16>(m_request.realTimeValue));
        // A refused text would never end: the conversion would last until Stop.
        if (!engine.sapi4().SpeakTagged(m_request.text)) {
            engine.ReleaseSapi4Engine();
            QFile::remove(m_wavPath); // the empty file opened above
            return giveUp(make(ToFileStatus::VoiceRefused, kVoiceRefused));
        }
        ReadingSession& session = m_host.session();
        session.startConversion(static_cast<int>(m_request.text.size()), m_request.highlight);
        connect(&engine, &SpeechEvents::speechFinished, this, [this] { onAudioEnd(); });
        connect(&engine, &SpeechEvents::wordReached, this,
                [this](int offset, int) { onWord(offset); });
        connect(&session, &ReadingSession::changed, this, [this] { onSessionChanged(); });
        m_writing = true;
        m_host.showStatus(kConvertingToWav);
    }

private:
    void giveUp(ToFileResult result)
    {
        m_host.engine().ReleaseSapi4Engine();
        m_host.setCommandsEnabled(true, false);
        report(result);
    }

    void onAudioEnd()
    {
        if (!m_writing || !m_host.session().m_bToFile)
            return;
        m_host.engine().FlushFile();
        m_host.session().endConversionWav();
    }

    void onWord(int offset)
    {
        if (!m_writing || !m_host.session().m_bToFile)
            return;
        const int size = static_cast<int>(m_request.text.size());
        const int start = std::clamp(offset, 0, size);
        const int end = FindWordEnd(m_request.text, start);
        m_host.setProgress(ReadingProgress(end, 0, size));
        m_host.followWord(start, end);
    }

    // The rest runs from the event loop, not inside the engine's or the
    // session's signal that ended the WAV step.
    void onSessionChanged()
    {
        if (!m_writing || m_host.session().m_bToFile)
            return;
        m_writing = false;
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    }

    void finish()
    {
        ReadingSession& session = m_host.session();
        ToFileResult result = make(ToFileStatus::Cancelled);
        if (!session.m_bFileCancelled) {
            // The MP3 step counts as converting too, so that Stop can cancel it.
            session.startEncoding();
            if (diskFullAt(m_wavPath))
                result = make(ToFileStatus::FileIncomplete, kFileIncomplete,
                              QStringLiteral("The disk is full: %1 is cut short.").arg(m_wavPath));
            else
                result = finishWav(m_host, m_request, m_to);
        }
        m_host.setCommandsEnabled(true, true);
        m_host.setProgress(100);
        m_host.engine().ReleaseSapi4Engine();
        session.finishConversion();
        report(result);
    }

    void report(const ToFileResult& result)
    {
        m_writing = false;
        m_done(result);
        deleteLater();
    }

    ToFileHost& m_host;
    const ToFileRequest m_request;
    const Destination m_to;
    const QString m_wavPath;
    ToFileDone m_done;
    bool m_writing = false;
};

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
                             const Destination& to, WordTimeline* timeline)
{
    const QString& wavPath = to.wav;
    ReadingSession& session = host.session();
    CSapi5Voice& voice = host.engine().sapi5();
    session.startConversion(static_cast<int>(request.text.size()), request.highlight);
    host.showStatus(kConvertingToWav);
    ToFileResult result;
    const bool mp3 = request.format == output::OutputFormat::Mp3;
    ParallelAttempt parallel = TryParallelRender(host, request, mp3 ? to.encoded : to.wav, timeline);
    if (parallel.result) {
        result = *parallel.result;
        if (result.succeeded() && output::isSndfileFormat(request.format))
            result = encodeWithSndfile(host, request, to);
    } else if (!voice.BeginFileOutput(wavPath, request.wavQuality)) {
        result = cantOpen(wavPath, voice.lastErrorText());
    } else {
        // The host may have handed its text over already, to the workers
        // that then found it too short to share.
        SpeakOutcome spoken = parallel.spoken ? *parallel.spoken : host.speakIntoFile(request.text);
        if (parallel.spoken && spoken == SpeakOutcome::Accepted && !voice.Speak(parallel.text))
            spoken = SpeakOutcome::Refused;
        session.handOverToFile();
        QCoreApplication::processEvents();
        // An MP3 is encoded while the voice writes its WAV: the two run side
        // by side, so the conversion takes about as long as the encoding.
        if (spoken == SpeakOutcome::Accepted && request.format == output::OutputFormat::Mp3) {
            EspeakFileWriter writer(host, wavPath);
            result = encodeMp3(host, request, to, &writer);
        } else {
            result = completeWav(host, wavPath, spoken);
            // After Stop the shorter WAV is the result, as with MP3.
            if (result.succeeded() && !session.m_bFileCancelled &&
                output::isSndfileFormat(request.format))
                result = encodeWithSndfile(host, request, to);
        }
    }
    host.setCommandsEnabled(true, true);
    const bool cancelled = session.m_bFileCancelled;
    session.finishConversion();
    host.setProgress(100);
    host.stopReading();
    if (cancelled && result.succeeded())
        result = make(ToFileStatus::Cancelled);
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
    request.vorbisQuality = stored.vorbisQuality;
    request.opusQuality = stored.opusQuality;
    request.flacLevel = stored.flacLevel;
    request.subtitles = stored.subtitles;
    request.highlight = profile.Read(setting::editor::Highlite) != 0;
    request.jobs = std::max(0, profile.Read(setting::output::Jobs));
    return request;
}

QString VoiceNameForTags(const QString& label)
{
    QString name = label;
    for (const QLatin1String suffix : {QLatin1String(" (SAPI5)"), QLatin1String(" (SAPI4)")}) {
        if (name.endsWith(suffix))
            name.chop(suffix.size());
    }
    return name;
}

int ToFileRequest::encoderQuality() const
{
    switch (format) {
    case output::OutputFormat::OggVorbis:
        return vorbisQuality;
    case output::OutputFormat::Opus:
        return opusQuality;
    case output::OutputFormat::Flac:
        return flacLevel;
    default:
        return 0;
    }
}

namespace {

// The title and voice in front of a finished (or stopped) MP3.
void tagMp3(const ToFileRequest& request, const Destination& to, ToFileResult* result)
{
    const bool hasAudio = result->status == ToFileStatus::Written ||
                          (result->status == ToFileStatus::Cancelled && QFileInfo(to.encoded).size() > 0);
    if (request.format != output::OutputFormat::Mp3 || !hasAudio)
        return;
    QString error;
    if (!mp3::PrependId3v2Tag(to.encoded, request.title, request.artist, &error))
        *result = make(ToFileStatus::FileIncomplete, kFileIncomplete, error);
}

// The subtitles beside a written output, from the words the voice spoke.
void writeSubtitles(const ToFileRequest& request, const WordTimeline& timeline, ToFileResult* result)
{
    const std::vector<subtitles::SubtitleLine> lines = subtitles::BuildSubtitleLines(
        request.text, timeline.words(), encoders::AudioDurationMs(request.outputPath));
    subtitles::SubtitleRequest files{request.outputPath, request.subtitles, request.title,
                                     request.artist};
    QString error;
    if (!subtitles::WriteSubtitleFiles(files, lines, &error)) {
        result->status = ToFileStatus::SubtitlesFailed;
        result->message = kSubtitlesFailed;
        result->detail = error;
    }
}

} // namespace

void StartSpeakToFile(ToFileHost& host, const ToFileRequest& request, ToFileDone done)
{
    // The conversion writes under temporary names; they are put in place
    // (or removed) when it reports.
    const bool encoded = request.format != output::OutputFormat::Wav;
    auto files = std::make_shared<OutputFiles>(request.outputPath, encoded);
    std::shared_ptr<WordTimeline> timeline;
    if (request.subtitles != output::kNoSubtitles)
        timeline = std::make_shared<WordTimeline>(host.engine(), host.session());
    const auto report = [request, files, timeline, done = std::move(done)](ToFileResult result) {
        tagMp3(request, files->destination(), &result);
        files->settle(&result);
        result.outputPath = request.outputPath;
        if (timeline && result.status == ToFileStatus::Written)
            writeSubtitles(request, *timeline, &result);
        done(result);
    };
    if (request.text.isEmpty())
        return report(make(ToFileStatus::NothingToSpeak, kNothingToConvert));
    QString error;
    if (!files->create(&error))
        return report(cantOpen(encoded ? output::wavPathFor(request.outputPath) : request.outputPath,
                               error));
    host.setCommandsEnabled(false, false);
    if (host.engine().engineKind() == kEngineKind4) {
        auto* conversion = new FliteConversion(host, request, files->destination(), report);
        conversion->start();
    } else {
        report(speakWithEspeak(host, request, files->destination(), timeline.get()));
    }
}

ToFileResult SpeakToFile(ToFileHost& host, const ToFileRequest& request)
{
    std::optional<ToFileResult> result;
    QEventLoop loop;
    StartSpeakToFile(host, request, [&](const ToFileResult& done) {
        result = done;
        loop.quit();
    });
    if (!result)
        loop.exec();
    return *result;
}

} // namespace tw::tofile
