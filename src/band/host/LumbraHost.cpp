/*
 * Serves the browser extension as a message host. NativeInput delivers JSON messages, onMessage
 * routes each by its "type" through kRoutes to a handler, and reply answers it, echoing the
 * request's numeric id as "re". In protected or sandboxed mode, work for non-SAPI4 voices and the
 * settings go to the main program through m_main, which is started when absent; otherwise
 * BandSpeech speaks locally and BandSettings holds the settings. m_render points at a conversion's
 * host only while SpeakToFile runs, so Stop and end of input can cancel it, and speech events are
 * not forwarded meanwhile.
 */
#include "band/host/LumbraHost.h"

#include "band/handoff/BandSettings.h"
#include "band/handoff/HandoffFrame.h"
#include "band/host/BandMessages.h"
#include "band/host/BandOutput.h"
#include "band/host/BandRender.h"
#include "export/settings/OutputLists.h"
#include "export/settings/OutputRules.h"
#include "export/tofile/ToFileTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>

namespace tw::band {

namespace {

const QString kProtectedModeText = QStringLiteral(
    "The browser is running in protected mode,you must perform the feature for SAPI5 in main "
    "program!\r\nWould copy webpage content to main program.");
const QString kErrorCaption = QStringLiteral("Error");
const QString kBandCaption = QStringLiteral("Tellwick");

// Only a JSON string counts; an absent or differently typed key gives false and leaves `value`
// alone.
bool stringField(const QJsonObject& body, const QString& key, QString* value)
{
    const QJsonValue v = body.value(key);
    if (!v.isString())
        return false;
    *value = v.toString();
    return true;
}

QString optionalString(const QJsonObject& body, const QString& key)
{
    // An absent or non-string field gives an empty string.
    return body.value(key).toString();
}

} // namespace

// onMessage searches this table in order. SetProtectedMode shares OnHello, so it also reads
// "protectedMode" and sets up the voice again.
const LumbraHost::Route LumbraHost::kRoutes[] = {
    {&msg::Hello, &LumbraHost::OnHello},
    {&msg::SetProtectedMode, &LumbraHost::OnHello},
    {&msg::GetVoices, &LumbraHost::OnGetVoices},
    {&msg::SetVoice, &LumbraHost::OnSetVoice},
    {&msg::Speak, &LumbraHost::OnSpeak},
    {&msg::Pause, &LumbraHost::OnPause},
    {&msg::Stop, &LumbraHost::OnStop},
    {&msg::GetOutput, &LumbraHost::OnGetOutput},
    {&msg::SetOutput, &LumbraHost::OnSetOutput},
    {&msg::Render, &LumbraHost::OnRender},
    {&msg::LaunchMain, &LumbraHost::OnLaunchMain},
    {&msg::Ping, &LumbraHost::OnPing},
};

LumbraHost::LumbraHost(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_input(m_options.inputFd),
      m_output(m_options.outputFd),
      m_main(m_options.socketPath, m_options.mainProgram, m_options.mainProgramWaitMs)
{
    connect(&m_input, &NativeInput::messageReceived, this, &LumbraHost::onMessage);
    connect(&m_input, &NativeInput::endOfInput, this, &LumbraHost::onEndOfInput);
    // A broken stream is reported without an id and then handled like the end of input.
    connect(&m_input, &NativeInput::streamBroken, this, [this](const QString& reason) {
        replyError(BandRequest{}, errcode::TooLarge, reason);
        onEndOfInput();
    });
    connect(&m_speech, &BandSpeech::stateChanged, this, [this] {
        // Events are forwarded only for a local speak and never during a render. They answer the
        // last OnSpeak request, so they carry its id.
        if (m_speakRequest && !m_render)
            sendState(*m_speakRequest);
    });
    connect(&m_speech, &BandSpeech::wordReached, this, [this](int start, int length) {
        if (m_speakRequest && !m_render)
            reply(*m_speakRequest, msg::Word,
                  {{QStringLiteral("start"), start}, {QStringLiteral("length"), length}});
    });
}

LumbraHost::~LumbraHost() = default;

void LumbraHost::start()
{
    // Engine problems go out as an error message with no id.
    const QString problems = m_speech.Initialise();
    if (!problems.isEmpty())
        showMessage(BandRequest{}, true, problems, kErrorCaption);
    // Settings that cannot be written mark the host as sandboxed for its whole run.
    m_sandboxed = !BandSettings().isWritable();
    // Input starts last, so no message is handled before the engine and the sandbox flag are
    // ready.
    m_input.start();
}

// ---- input

void LumbraHost::onMessage(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Without a parsed object there is no id to echo, so the error goes out without "re".
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        replyError(BandRequest{}, errcode::BadJson,
                   error.error != QJsonParseError::NoError ? error.errorString()
                                                           : QStringLiteral("not an object"));
        return;
    }
    BandRequest request;
    request.body = document.object();
    const QJsonValue id = request.body.value(QStringLiteral("id"));
    // Only a numeric id is kept, cut toward zero (7.9 gives 7); without one, replies carry no
    // "re".
    if (id.isDouble())
        request.id = qint64(id.toDouble());
    // A missing type gives an empty string, which matches no route and ends as UnknownType.
    const QString type = request.body.value(QStringLiteral("type")).toString();
    for (const Route& route : kRoutes) {
        if (*route.type == type) {
            (this->*route.handler)(request);
            return;
        }
    }
    replyError(request, errcode::UnknownType, QStringLiteral("unknown type \"%1\"").arg(type));
}

void LumbraHost::onEndOfInput()
{
    m_inputEnded = true;
    // A conversion still running is cancelled first; its end quits.
    if (m_render) {
        m_render->cancel();
        // An exit code of 0 is recorded, and renderToFile honours it once SpeakToFile returns and
        // m_render is null.
        m_pendingExit = 0;
        return;
    }
    QString ignored;
    // The stop's error is ignored because the host is leaving.
    m_speech.stop(&ignored);
    QCoreApplication::exit(0);
}

void LumbraHost::quitWhenIdle(int exitCode)
{
    // A negative m_pendingExit means no exit is waiting, and a running render also holds the exit
    // back.
    if (m_pendingExit >= 0 && !m_render)
        QCoreApplication::exit(exitCode);
}

// ---- output

void LumbraHost::send(const QJsonObject& message)
{
    // A reply too large for the channel is replaced by a short error that carries no "re".
    if (m_output.send(message) == NativeOutput::Result::TooLarge)
        m_output.send({{QStringLiteral("type"), msg::Error},
                       {QStringLiteral("code"), errcode::TooLarge},
                       {QStringLiteral("text"), QStringLiteral("a reply was beyond 1 MiB")}});
}

void LumbraHost::reply(const BandRequest& request, const QString& type, QJsonObject fields)
{
    // The type is inserted last, so a "type" among `fields` is overwritten.
    fields.insert(QStringLiteral("type"), type);
    if (request.id)
        fields.insert(QStringLiteral("re"), *request.id);
    send(fields);
}

void LumbraHost::replyDone(const BandRequest& request, bool ok, QJsonObject fields)
{
    fields.insert(QStringLiteral("ok"), ok);
    reply(request, msg::Done, fields);
}

void LumbraHost::replyError(const BandRequest& request, const QString& code, const QString& text)
{
    reply(request, msg::Error, {{QStringLiteral("code"), code}, {QStringLiteral("text"), text}});
}

void LumbraHost::showMessage(const BandRequest& request, bool error, const QString& text,
                             const QString& caption)
{
    // An empty caption gives the band's own caption.
    reply(request, msg::Message,
          {{QStringLiteral("kind"), error ? QStringLiteral("error") : QStringLiteral("info")},
           {QStringLiteral("caption"), caption.isEmpty() ? kBandCaption : caption},
           {QStringLiteral("text"), text}});
}

void LumbraHost::sendState(const BandRequest& request)
{
    reply(request, msg::State,
          {{QStringLiteral("speaking"), m_speech.speaking()},
           {QStringLiteral("paused"), m_speech.paused()},
           {QStringLiteral("engineKind"), m_speech.engineKind()}});
}

void LumbraHost::sendVoices(const BandRequest& request)
{
    QJsonArray voices;
    for (const VoiceEntry& entry : m_speech.catalogue())
        voices.append(QJsonObject{{QStringLiteral("label"), entry.label},
                                  {QStringLiteral("kind"), IsSapi4Label(entry.label) ? 4 : 5}});
    reply(request, msg::Voices,
          {{QStringLiteral("voices"), voices}, {QStringLiteral("selected"), m_speech.selectedIndex()}});
}

// ---- protected mode

bool LumbraHost::delegatesToMain() const
{
    // A "(SAPI4)" voice is always handled locally, even in protected or sandboxed mode.
    return (m_optionProtected || m_sandboxed) && !labelEndsWithSapi4(m_speech.selectedLabel());
}

void LumbraHost::withMainProgram(const BandRequest& request, const QStringList& arguments,
                                 std::function<void()> then)
{
    // `then` runs only when the main program was found. Otherwise an error message and a failed
    // Done are sent, so the request still gets its Done.
    m_main.ensure(arguments, [this, request, then = std::move(then)](bool found) {
        if (!found) {
            showMessage(request, true, kMainProgramDidNotRun);
            replyDone(request, false);
            return;
        }
        then();
    });
}

// ---- handlers

void LumbraHost::OnHello(const BandRequest& request)
{
    const QJsonValue option = request.body.value(QStringLiteral("protectedMode"));
    // A missing or non-boolean field keeps the earlier setting.
    if (option.isBool())
        m_optionProtected = option.toBool();
    initialiseVoice(request);
}

void LumbraHost::initialiseVoice(const BandRequest& request)
{
    auto answer = [this, request](bool ready) {
        m_ready = ready;
        reply(request, msg::Hello,
              {{QStringLiteral("v"), kProtocolVersion},
               {QStringLiteral("host"), QStringLiteral("lumbra")},
               {QStringLiteral("version"), QStringLiteral(TW_VERSION_STRING)},
               {QStringLiteral("protectedMode"), m_optionProtected || m_sandboxed},
               {QStringLiteral("sandboxed"), m_sandboxed},
               {QStringLiteral("ready"), ready}});
    };
    // In local mode the stored voice is selected and bound to the device. A binding error is
    // ignored, and the answer is always ready.
    if (!m_optionProtected && !m_sandboxed) {
        m_speech.selectStored(BandSettings().currentEngine(KeyAccess::Create));
        QString ignored;
        m_speech.selectEngineForDevice(&ignored);
        answer(true);
        return;
    }
    // The voice comes from the main program, which is started when absent.
    m_main.ensure({QStringLiteral("/minimize")}, [this, request, answer](bool found) {
        if (!found) {
            showMessage(request, true, kMainProgramDidNotRun);
            answer(false);
            return;
        }
        if (const auto voice = m_main.query(handoff::WM_BAND_QUERY_VOICE))
            m_speech.selectFromReply(voice->text().left(255));
        answer(true);
    });
}

void LumbraHost::OnGetVoices(const BandRequest& request)
{
    sendVoices(request);
}

void LumbraHost::OnSetVoice(const BandRequest& request)
{
    QString label;
    // The label must equal a catalogue label exactly, with letter case counted.
    if (!stringField(request.body, QStringLiteral("label"), &label) || !m_speech.selectLabel(label)) {
        replyError(request, errcode::BadField, QStringLiteral("no voice has that label"));
        return;
    }
    // The choice is kept where this mode keeps settings: the main program or BandSettings.
    if (m_optionProtected || m_sandboxed)
        m_main.sendText(handoff::CD_SET_VOICE, label);
    else
        BandSettings().setCurrentEngine(label, KeyAccess::OpenOnly);
    QString ignored;
    m_speech.selectEngineForDevice(&ignored);
    // The kind-4 engine is released right after binding; speak binds again itself.
    m_speech.engine().ReleaseSapi4Engine();
    sendVoices(request);
}

void LumbraHost::OnSpeak(const BandRequest& request)
{
    QString text;
    if (!stringField(request.body, QStringLiteral("text"), &text)) {
        replyError(request, errcode::BadField, QStringLiteral("speak needs a text"));
        return;
    }
    // A running render refuses speech with Busy.
    if (m_render) {
        replyError(request, errcode::Busy, QStringLiteral("a conversion is running"));
        return;
    }
    if (delegatesToMain()) {
        withMainProgram(request, {QStringLiteral("/minimize")}, [this, request, text] {
            const bool sent = m_main.sendText(handoff::CD_SPEAK_TEXT, text);
            replyDone(request, sent, {{QStringLiteral("delegated"), true}});
        });
        return;
    }
    QString error;
    // Earlier speech stops first, and its error is ignored; speak sets `error` again if it fails.
    m_speech.stop(&error);
    // The request is recorded before speaking, so the stateChanged that speak emits is answered
    // with this id.
    m_speakRequest = request;
    if (!m_speech.speak(text, &error)) {
        showMessage(request, true, error);
        // A refused speak may emit no stateChanged, so the state is sent here.
        sendState(request);
    }
}

void LumbraHost::OnPause(const BandRequest& request)
{
    if (delegatesToMain()) {
        // Delegated pause only sends the message; the local paused flag is unchanged.
        const bool sent = m_main.sendMessage(handoff::WM_BAND_PAUSE);
        replyDone(request, sent, {{QStringLiteral("delegated"), true}});
        return;
    }
    m_speech.togglePause();
    sendState(request);
}

void LumbraHost::OnStop(const BandRequest& request)
{
    // Stop first cancels any running conversion, then stops speech either locally or through the
    // main program.
    if (m_render)
        m_render->cancel();
    if (delegatesToMain()) {
        const bool sent = m_main.sendMessage(handoff::WM_BAND_STOP);
        replyDone(request, sent, {{QStringLiteral("delegated"), true}});
        return;
    }
    QString error;
    if (!m_speech.stopCommand(&error))
        showMessage(request, true, error);
    sendState(request);
}

output::OutputChoices LumbraHost::storedChoices()
{
    handoff::OutputRecord record;
    // The main program's answer is parsed over an empty record, so a missing answer leaves
    // choicesFromRecord's defaults.
    if (m_optionProtected || m_sandboxed) {
        // A main program that has gone leaves the dialog's defaults.
        if (const auto answer = m_main.query(handoff::WM_BAND_QUERY_OUTPUT))
            record = handoff::parseOutputRecord(answer->text(), record).values;
    } else {
        record = BandSettings().output(KeyAccess::Create);
    }
    std::optional<output::WavFormat> voiceFormat;
    // The voice's own WAV format is offered only while the SAPI5 driver is open; otherwise the WAV
    // position keeps its default.
    if (m_speech.engine().sapi5().isOpen())
        voiceFormat = output::kVoiceOwnWavFormat;
    return choicesFromRecord(record, voiceFormat, output::defaultOutputFolder());
}

bool LumbraHost::storeChoices(const output::OutputChoices& choices)
{
    const handoff::OutputRecord record = recordFromChoices(choices);
    if (m_optionProtected || m_sandboxed)
        return m_main.sendText(handoff::CD_SET_OUTPUT, handoff::formatOutputRecord(record));
    return BandSettings().setOutput(record, KeyAccess::Create);
}

void LumbraHost::OnGetOutput(const BandRequest& request)
{
    reply(request, msg::Output,
          {{QStringLiteral("output"), choicesToJson(storedChoices())},
           {QStringLiteral("choices"), choiceListsJson()},
           {QStringLiteral("fileName"),
            safeFileName(optionalString(request.body, QStringLiteral("title")))}});
}

void LumbraHost::OnSetOutput(const BandRequest& request)
{
    // Parsing over the stored choices changes only the fields sent. A non-object "output" turns
    // into an empty object that would pass, so the type is checked as well.
    const auto choices = choicesFromJson(request.body.value(QStringLiteral("output")).toObject(),
                                         storedChoices());
    if (!request.body.value(QStringLiteral("output")).isObject() || !choices) {
        replyError(request, errcode::BadField, QStringLiteral("output holds a value out of range"));
        return;
    }
    replyDone(request, storeChoices(*choices));
}

void LumbraHost::OnRender(const BandRequest& request)
{
    QString text;
    const QJsonValue format = request.body.value(QStringLiteral("format"));
    if (!stringField(request.body, QStringLiteral("text"), &text) ||
        !(format == QJsonValue(0) || format == QJsonValue(1))) {
        replyError(request, errcode::BadField, QStringLiteral("render needs a text and a format"));
        return;
    }
    if (m_render) {
        replyError(request, errcode::Busy, QStringLiteral("a conversion is running"));
        return;
    }
    output::OutputChoices choices = storedChoices();
    // The format of the request overrides the stored one.
    choices.format = format.toInt();
    const QJsonValue confirmed = request.body.value(QStringLiteral("output"));
    if (confirmed.isObject()) {
        const auto chosen = choicesFromJson(confirmed.toObject(), choices);
        if (!chosen) {
            replyError(request, errcode::BadField, QStringLiteral("output holds a value out of range"));
            return;
        }
        choices = *chosen;
        // Confirmed choices are stored before rendering, and a failed store does not stop the
        // render.
        storeChoices(choices);
    }
    // The confirmed object's "fileName" comes first, then the title. A missing object reads as
    // empty, so the title is used.
    QString name = confirmed.toObject().value(QStringLiteral("fileName")).toString();
    if (name.isEmpty())
        name = optionalString(request.body, QStringLiteral("title"));
    // The page itself: nothing to convert ends the command silently.
    if (text.isEmpty()) {
        replyDone(request, false);
        return;
    }
    const bool protectedMode = m_optionProtected || m_sandboxed;
    // Non-SAPI4 voices cannot render here in this mode, so the page text goes to the main program
    // as a new document, after an information message.
    if (protectedMode && !labelEndsWithSapi4(m_speech.selectedLabel())) {
        showMessage(request, false, kProtectedModeText);
        withMainProgram(request, {QStringLiteral("/minimize")}, [this, request, text] {
            const bool sent = m_main.sendText(handoff::CD_NEW_DOCUMENT, text);
            replyDone(request, sent, {{QStringLiteral("delegated"), true}});
        });
        return;
    }
    const auto kind = output::OutputFormat(choices.format);
    if (protectedMode) {
        // The host may not write where the user keeps files: render into
        // its own temporary folder and let the browser save the file.
        QTemporaryDir scratch;
        const QString path = renderPath(scratch.path(), name, kind);
        renderToFile(request, text, path, choices, true);
        return;
    }
    const QString path = renderPath(choices.folder, name, kind);
    // An empty path means the chosen folder is empty or not absolute.
    if (path.isEmpty()) {
        showMessage(request, true, tofile::kCantOpenFile, kErrorCaption);
        replyDone(request, false);
        return;
    }
    renderToFile(request, text, path, choices, false);
}

void LumbraHost::renderToFile(const BandRequest& request, const QString& text, const QString& path,
                              const output::OutputChoices& choices, bool deliverToBrowser)
{
    QString error;
    // Local speech is stopped before the engine is bound for the file, and its error is ignored.
    m_speech.stop(&error);
    const Sapi4SelectResult selected =
        m_speech.engine().SelectEngine(m_speech.selectedIndex(), true);
    if (!selected.ok) {
        showMessage(request, true, selected.message.isEmpty() ? tofile::kCantOpenFile : selected.message,
                    kErrorCaption);
        replyDone(request, false);
        return;
    }
    tofile::ToFileRequest job;
    job.text = text;
    job.outputPath = path;
    job.format = output::OutputFormat(choices.format);
    job.wavQuality =
        output::isWavQualityIndex(choices.wavQuality) ? choices.wavQuality : output::kVoiceOwnWavQuality;
    job.realTimeValue = output::realTimeValueForSpeed(choices.speed);
    const handoff::OutputRecord record = recordFromChoices(choices);
    // The record gives the listed Hz, kbit/s and channel position for the MP3 encoder.
    job.mp3 = output::bandMp3Settings(record.numbers[3], record.numbers[4], record.numbers[5]);

    // Progress replies carry the render request's id.
    BandRenderHost host(m_speech, [this, request](int percent) {
        reply(request, msg::Progress, {{QStringLiteral("percent"), percent}});
    });
    // The host lives on this stack frame, so m_render is cleared before the function leaves it.
    m_render = &host;
    const tofile::ToFileResult result = tofile::SpeakToFile(host, job);
    m_render = nullptr;
    // The kind-4 engine is released after every render, whatever its outcome.
    m_speech.engine().ReleaseSapi4Engine();

    if (host.cancelled() || result.status == tofile::ToFileStatus::Cancelled) {
        // Nothing half-written stays behind.
        QFile::remove(path);
        QFile::remove(output::wavPathFor(path));
        replyDone(request, false, {{QStringLiteral("cancelled"), true}});
    } else if (!result.succeeded()) {
        QString text = result.message.isEmpty() ? tofile::kVoiceRefused : result.message;
        if (!result.detail.isEmpty())
            text += QStringLiteral("\n") + result.detail;
        showMessage(request, true, text, kErrorCaption);
        replyDone(request, false);
    } else if (deliverToBrowser) {
        // In protected mode the temporary file is sent to the browser in pieces.
        deliverFile(request, path, QFileInfo(path).fileName());
    } else {
        showMessage(request, false, tofile::kFileWritten);
        replyDone(request, true, {{QStringLiteral("path"), path}});
    }
    // An exit requested by the end of input during the render happens now.
    if (m_pendingExit >= 0)
        quitWhenIdle(m_pendingExit);
}

void LumbraHost::deliverFile(const BandRequest& request, const QString& path,
                             const QString& fileName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(request, true, tofile::kCantOpenFile, kErrorCaption);
        replyDone(request, false);
        return;
    }
    int seq = 0;
    for (;;) {
        // Each piece is at most kFileChunkBytes and is sent as base64 text with a sequence number
        // starting at 0.
        const QByteArray piece = file.read(kFileChunkBytes);
        // An empty file still sends one piece, marked last, with empty data.
        const bool last = file.atEnd() || piece.isEmpty();
        reply(request, msg::FileData,
              {{QStringLiteral("fileName"), fileName},
               {QStringLiteral("seq"), seq++},
               {QStringLiteral("last"), last},
               {QStringLiteral("data"), QString::fromLatin1(piece.toBase64())}});
        // Sending stops early once the output channel has closed.
        if (last || m_output.closed())
            break;
    }
    file.close();
    // The file is removed even after an early stop, and Done's ok tells whether the channel stayed
    // open.
    QFile::remove(path);
    replyDone(request, !m_output.closed(), {{QStringLiteral("delivered"), true}});
}

void LumbraHost::OnLaunchMain(const BandRequest& request)
{
    QString text;
    if (!stringField(request.body, QStringLiteral("text"), &text)) {
        replyError(request, errcode::BadField, QStringLiteral("launchMain needs a text"));
        return;
    }
    // The main program is started with no arguments here, unlike the "/minimize" used elsewhere.
    withMainProgram(request, {}, [this, request, text] {
        const bool sent = m_main.sendText(handoff::CD_NEW_DOCUMENT, text);
        // A failed send shows the same text as a main program that did not run.
        if (!sent)
            showMessage(request, true, kMainProgramDidNotRun);
        replyDone(request, sent);
    });
}

void LumbraHost::OnPing(const BandRequest& request)
{
    // Pong carries only its type and the echoed id.
    reply(request, msg::Pong);
}

} // namespace tw::band
