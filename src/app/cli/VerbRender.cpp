/*
 * Runs the render verb. It parses the speech and output options, reads one input document, builds
 * a to-file request from the stored settings with the command line's choices on top, and hands the
 * request to SpeakToFile through RenderHost. An output path that IsBatchRender accepts goes to
 * RunRenderBatch instead. RenderHost lets the conversion run without a window: it prepares each
 * text for the engine and keeps one progress line on standard error, rewriting it in place. The
 * order matters: options are checked before the input is read, the request is complete before the
 * engine is prepared, and temporary files are set up for removal before the conversion starts.
 */
#include "app/cli/CliOutput.h"
#include "app/cli/InputText.h"
#include "app/cli/RenderBatch.h"
#include "app/cli/OptionChecks.h"
#include "app/cli/SpokenWords.h"
#include "app/cli/SpeechOptions.h"
#include "app/cli/VerbParser.h"
#include "app/cli/Verbs.h"
#include "export/settings/OutputLists.h"
#include "export/settings/OutputRules.h"
#include "export/tofile/SpeakToFile.h"
#include "export/tofile/ToFileTexts.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shell/TempFileRegistry.h"
#include "reading/core/ReadingSession.h"
#include "reading/core/TextPreparation.h"
#include "speech/engine/CSpeechEngine.h"

#include <QFile>

#include <functional>
#include <optional>

namespace tw::cli {

namespace {

// Printed on standard error both for --help and after every usage error's message.
const QString kRenderUsage = QStringLiteral(
    "Usage: tellwick render [--voice LABEL] [--rate N] [--volume N] [--quality INDEX]\n"
    "                       [--speed INDEX] [--freq HZ] [--bitrate KBPS] [--channel 0|1]\n"
    "                       [--vbr Q] [--codec-quality N] [--subtitles lrc|srt|lrc,srt]\n"
    "                       [-j N] FILE|- -o OUT.wav|.mp3|.ogg|.opus|.flac\n"
    "       tellwick render [options] [--format wav|mp3|ogg|opus|flac] FILE... -o FOLDER/\n"
    "Renders a text file (or any document Open reads) to WAV, MP3, Ogg Vorbis, Opus or\n"
    "FLAC (the format follows OUT's extension), as voxdesk's To File command does.\n"
    "With several files, or a folder as the output, each file becomes its own output in\n"
    "that folder, named after it (format: --format, else the stored one), several at a\n"
    "time. Options override the stored output settings for this run only.\n"
    "  --quality INDEX  WAV quality of eSpeak NG voices, 0..35 (18: 22kHz 16 Bit Mono)\n"
    "  --speed INDEX    write speed of Flite voices, 0..8 (1X..256X; 8: as fast as possible)\n"
    "  --freq HZ        MP3 sample rate: 48000 44100 32000 22050 16000 11025 8000\n"
    "  --bitrate KBPS   MP3 bit rate: 320 256 224 192 160 128 112 96 80 64 56 48 40 32 16\n"
    "  --channel 0|1    MP3 mono (0) or stereo (1)\n"
    "  --vbr Q          variable MP3 bit rate of quality Q, 0 (best) .. 9; --bitrate is\n"
    "                   then the lowest bit rate\n"
    "  --codec-quality N  Ogg Vorbis and Opus quality 0 (smallest) .. 10 (best); FLAC\n"
    "                   compression level 0 (fastest) .. 8 (smallest)\n"
    "  --subtitles KINDS  also write OUT.lrc and/or OUT.srt, timed to the spoken words\n"
    "  -j, --jobs N     eSpeak NG voices: render on N cores at a time (at most the number\n"
    "                   of cores; 1: one process). Default: the stored \"Jobs\", else all.\n"
    "                   Several files: N files at a time (default: one per core)\n");

// One numeric option: absent, or a whole number the check accepts.
bool readChoice(const VerbParser& parser, const QString& name,
                const std::function<bool(int)>& accepts, std::optional<int>* value,
                QString* error)
{
    // Returns false only when the option is given and refused; an absent option leaves *value
    // empty.
    if (!parser.isSet(name))
        return true;
    const QString text = parser.value(name);
    bool ok = false;
    const int number = text.toInt(&ok);
    // A number that does not parse and one the check refuses get the same message, e.g. "--channel
    // 2" gives "--channel does not accept '2'".
    if (!ok || !accepts(number)) {
        *error = QStringLiteral("--%1 does not accept '%2'").arg(name, text);
        return false;
    }
    *value = number;
    return true;
}

bool listed(const QStringList& names, int value)
{
    // The match is on text, so 44100 passes only when "44100" is one of the listed names.
    return names.contains(QString::number(value));
}

// The stored settings with the command line's choices over them.
bool applyOverrides(const VerbParser& parser, tofile::ToFileRequest* request, QString* error)
{
    // Each stays empty unless its option was given, so only the given options replace stored
    // values.
    std::optional<int> quality, speed, freq, bitrate, channel, vbr, jobs, codecQuality;
    // The && chain stops at the first refused option, whose message is then the one left in
    // *error.
    const bool ok =
        readChoice(parser, QStringLiteral("quality"), output::isWavQualityIndex, &quality,
                   error) &&
        readChoice(parser, QStringLiteral("speed"),
                   [](int v) { return v >= 0 && v < output::writeSpeedNames().size(); }, &speed,
                   error) &&
        readChoice(parser, QStringLiteral("freq"),
                   [](int v) { return listed(output::frequencyNames(), v); }, &freq, error) &&
        readChoice(parser, QStringLiteral("bitrate"),
                   [](int v) { return listed(output::bitrateNames(), v); }, &bitrate, error) &&
        readChoice(parser, QStringLiteral("channel"), [](int v) { return v == 0 || v == 1; },
                   &channel, error) &&
        readChoice(parser, QStringLiteral("vbr"), [](int v) { return v >= 0 && v <= 9; },
                   &vbr, error) &&
        readChoice(parser, QStringLiteral("jobs"), [](int v) { return v >= 1; }, &jobs, error) &&
        readChoice(parser, QStringLiteral("codec-quality"),
                   [request](int v) {
                       // This first check takes the widest limit of any format. The exact limit
                       // for the chosen format is checked below, so request->format must already
                       // be set when this runs.
                       return v >= 0 && v <= std::max(output::kMaxVorbisQuality, output::maxQualityFor(request->format));
                   },
                   &codecQuality, error);
    if (!ok)
        return false;
    if (codecQuality) {
        // A format outside isSndfileFormat refuses any value. For FLAC, which the usage text
        // limits to 8, a value of 10 passes the first check and is refused here.
        if (!output::isSndfileFormat(request->format) ||
            *codecQuality > output::maxQualityFor(request->format)) {
            *error = QStringLiteral("--codec-quality does not accept '%1' for this format")
                         .arg(*codecQuality);
            return false;
        }
        // The same number goes into all three fields; the check above has already bounded it by
        // the chosen format's limit.
        request->vorbisQuality = request->opusQuality = request->flacLevel = *codecQuality;
    }
    if (parser.isSet(QStringLiteral("subtitles"))) {
        // SubtitleKindsOf gives nothing for text it does not know; the usage text names lrc, srt
        // and lrc,srt.
        const std::optional<int> kinds = SubtitleKindsOf(parser.value(QStringLiteral("subtitles")));
        if (!kinds) {
            *error = QStringLiteral("--subtitles does not accept '%1'")
                         .arg(parser.value(QStringLiteral("subtitles")));
            return false;
        }
        request->subtitles = *kinds;
    }
    // The remaining fields are written only after every check has passed.
    if (quality)
        request->wavQuality = *quality;
    // --speed is an index into the write speeds; the request stores the value that
    // realTimeValueForSpeed derives from that index.
    if (speed)
        request->realTimeValue = output::realTimeValueForSpeed(*speed);
    if (freq)
        request->mp3.frequency = *freq;
    if (bitrate)
        request->mp3.bitrate = *bitrate;
    // Channel 1 means stereo and 0 means mono.
    if (channel)
        request->mp3.stereo = *channel == 1;
    if (jobs)
        request->jobs = *jobs;
    // --vbr turns on variable rate. A given --bitrate stays in mp3.bitrate, which the usage text
    // calls the lowest rate.
    if (vbr) {
        request->mp3.vbr = true;
        request->mp3.vbrQuality = *vbr;
    }
    return true;
}


// The command line's side of a conversion: no window, progress on standard
// error when a person watches it.
class RenderHost final : public tofile::ToFileHost
{
public:
    // Progress is drawn only when standard error is a terminal, so a redirected log gets no
    // carriage-return lines.
    explicit RenderHost(CSpeechEngine& engine) : m_engine(engine), m_showProgress(stderrIsTerminal())
    {
    }
    // Closes an open progress line, so that later messages start on a line of their own.
    ~RenderHost() override { endProgressLine(); }

    ReadingSession& session() override { return m_session; }
    CSpeechEngine& engine() override { return m_engine; }

    // The engine was opened for a file before the prosody was applied.
    bool selectEngineForFile() override { return m_engine.sapi4().hasEngine(); }

    // The text as voxdesk prepares a reading: ignored sequences blanked.
    tofile::SpeakOutcome speakIntoFile(const QString& text) override
    {
        // The profile is read at each call, so the ignore settings apply as they are currently
        // stored.
        const Profile profile;
        QString prepared = text;
        // A nonzero IgnoreCharacters turns on the blanking of the IgnoreCharText sequence.
        if (profile.Read(setting::general::IgnoreCharacters) != 0)
            prepared =
                BlankIgnoredSequence(prepared, profile.Read(setting::general::IgnoreCharText));
        if (m_engine.Speak(prepared))
            return tofile::SpeakOutcome::Accepted;
        // Kept for failureText when the conversion reports VoiceRefused without a message of its
        // own.
        m_refusal = m_engine.sapi5().lastErrorText();
        return tofile::SpeakOutcome::Refused;
    }
    void stopReading() override {}

    void showStatus(const QString& text) override
    {
        // Resetting m_percent to -1 lets the next setProgress print under the new status, even
        // when the percentage is the same as before.
        m_status = text;
        m_percent = -1;
        // "\r\x1b[K" returns to the start of the line and clears it, so each status overwrites the
        // one before it.
        if (m_showProgress)
            printErr(QStringLiteral("\r\x1b[K") + text);
    }
    void setProgress(int percent) override
    {
        // Nothing is printed before a status exists or when the percentage is unchanged, so 42
        // reported twice prints once.
        if (!m_showProgress || percent == m_percent || m_status.isEmpty())
            return;
        m_percent = percent;
        printErr(QStringLiteral("\r\x1b[K%1 %2%").arg(m_status).arg(percent));
    }
    void setCommandsEnabled(bool, bool) override {}

    void endProgressLine()
    {
        // Clearing m_status makes a second call do nothing, so the explicit call and the
        // destructor's call print one newline between them.
        if (m_showProgress && !m_status.isEmpty())
            printErr(QStringLiteral("\n"));
        m_status.clear();
    }
    QString refusal() const { return m_refusal; }

private:
    ReadingSession m_session;
    CSpeechEngine& m_engine;
    bool m_showProgress;
    QString m_status;
    int m_percent = -1;
    QString m_refusal;
};

// Builds the message from result.message. When the voice refused the text and there is no message,
// the refusal is used instead, e.g. an empty refusal gives "The voice refused the text: no reason
// given". The detail is appended, and for CannotOpenFile the output path is added in parentheses.
QString failureText(const tofile::ToFileResult& result, const QString& refusal)
{
    QString text = result.message;
    if (result.status == tofile::ToFileStatus::VoiceRefused && text.isEmpty())
        text = QStringLiteral("The voice refused the text: %1")
                   .arg(refusal.isEmpty() ? QStringLiteral("no reason given") : refusal);
    if (!result.detail.isEmpty())
        text += QLatin1Char(' ') + result.detail;
    if (result.status == tofile::ToFileStatus::CannotOpenFile)
        text += QStringLiteral(" (%1)").arg(result.outputPath);
    return text + QLatin1Char('\n');
}

// The verb's options: the shared speech options, the output choices and
// the output file.
void addRenderOptions(VerbParser& parser)
{
    AddSpeechOptions(parser);
    // Every output choice takes a value. The parser does not check these values; applyOverrides
    // checks them in the single-file case, and --format is accepted only on the batch path.
    for (const char* name : {"quality", "speed", "freq", "bitrate", "channel", "vbr",
                             "codec-quality", "subtitles", "format"})
        parser.addValueOption({QString::fromLatin1(name)}, QStringLiteral("N"));
    // The output is read back under its short name "o"; "--output" sets the same option.
    parser.addValueOption({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("OUT"));
    parser.addValueOption({QStringLiteral("j"), QStringLiteral("jobs")}, QStringLiteral("N"));
}

} // namespace

int RunRenderVerb(const QStringList& args)
{
    VerbParser parser(QStringLiteral("render"));
    addRenderOptions(parser);
    SpeechOptions options;
    QString error;
    switch (parser.parse(args)) {
    case ParseOutcome::Help:
        printErr(kRenderUsage);
        return ExitOk;
    case ParseOutcome::Usage:
        printErr(parser.error() + QLatin1Char('\n') + kRenderUsage);
        return ExitUsage;
    case ParseOutcome::Run:
        break;
    }
    if (!TakeSpeechOptions(parser, &options, &error)) {
        printErr(error + QLatin1Char('\n') + kRenderUsage);
        return ExitUsage;
    }
    const QStringList inputs = parser.positionalArguments();
    const QString outputPath = parser.value(QStringLiteral("o"));
    // This choice rests on the output path alone and comes before the single-file checks; the
    // batch path does its own checks.
    if (IsBatchRender(outputPath))
        return RunRenderBatch(parser, inputs, outputPath, kRenderUsage);
    const std::optional<output::OutputFormat> format = output::formatOfPath(outputPath);
    // Refuses several inputs, a missing -o, an extension with no known format, and --format. Only
    // the unknown extension gets a message before the usage text.
    if (inputs.size() != 1 || outputPath.isEmpty() || !format || parser.isSet(QStringLiteral("format"))) {
        printErr((outputPath.isEmpty() || format ? QString()
                                                 : QStringLiteral("the output must end in .wav, "
                                                                  ".mp3, .ogg, .opus or .flac\n")) +
                 kRenderUsage);
        return ExitUsage;
    }
    // Checked before anything is read, so the render cannot write over its own input.
    if (!CheckOutputIsNotInput(inputs.first(), outputPath, &error)) {
        printErr(error + QLatin1Char('\n'));
        return ExitFailure;
    }
    QString text;
    QString title;
    if (!ReadRenderInput(inputs.first(), &text, &title, &error)) {
        printErr(error + QLatin1Char('\n'));
        return ExitFailure;
    }
    // The stored settings come first, then the format from the extension and the title, then the
    // overrides. applyOverrides needs the format set for its codec-quality check.
    tofile::ToFileRequest request = tofile::requestFromSettings(Profile(), text, outputPath);
    request.format = *format;
    request.title = title;
    if (!applyOverrides(parser, &request, &error)) {
        printErr(error + QLatin1Char('\n') + kRenderUsage);
        return ExitUsage;
    }
    // Tested after the options, so a usage error is reported before an empty input is.
    if (text.isEmpty()) {
        printErr(QStringLiteral("%1 %2 is empty.\n").arg(tofile::kNothingToConvert,
                                                         inputs.first()));
        return ExitFailure;
    }

    CSpeechEngine engine;
    // PrepareEngine also fills request.artist, and any status other than ExitOk is returned as the
    // exit status.
    if (const int status = PrepareEngine(engine, options, true, &error, &request.artist);
        status != ExitOk) {
        printErr(error + QLatin1Char('\n'));
        return status;
    }
    // An interrupted render leaves neither its temporary files nor a
    // damaged output; the file the user had stays as it was.
    RemoveTempFilesOnTermination();
    RenderHost host(engine);
    // Set up before SpeakToFile, so its count covers the whole conversion.
    const SpokenWords spoken(engine);
    const tofile::ToFileResult result = tofile::SpeakToFile(host, request);
    // Ends the progress line before any failure message is printed.
    host.endProgressLine();
    // Decided before ReleaseSapi4Engine, and only for engines of kEngineKind4.
    const bool silent = engine.engineKind() == kEngineKind4 && spoken.count() == 0;
    engine.ReleaseSapi4Engine();
    if (!result.succeeded()) {
        printErr(failureText(result, host.refusal()));
        return ExitFailure;
    }
    // A file in which no word was spoken is deleted, and the run counts as a failure.
    if (silent) {
        printErr(NothingSpokenMessage(inputs.first(), outputPath));
        QFile::remove(outputPath);
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace tw::cli
