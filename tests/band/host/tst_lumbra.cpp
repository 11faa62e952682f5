// lumbra as the browser runs it: native-messaging frames on standard input
// and output, the real engines (SDL's dummy driver plays at real time), the
// real MP3 encoder, and ffprobe to look at what it wrote.

#include "LumbraProcess.h"

#include "band/handoff/HandoffSocket.h"
#include "export/settings/OutputLists.h"
#include "speech/engine/CSpeechEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <csignal>
#include <sys/socket.h>

using namespace tw;

namespace {

// Voice labels compared exactly with the ones lumbra lists and stores.
const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
const QString kKal = QStringLiteral("Kal (SAPI4)");
// Repeated 20 times so the speech lasts long enough for word reports to arrive before Stop.
const QString kLongText = QStringLiteral(
    "This sentence is long enough to keep a voice busy for a while, and it goes on. ").repeated(20);

// Same framing as LumbraProcess::send, for byte sequences that are not valid messages.
QByteArray frame(const QByteArray& json)
{
    const quint32 length = quint32(json.size());
    return QByteArray(reinterpret_cast<const char*>(&length), 4) + json;
}

// The band's native store for this user, read by the tests to see what lumbra wrote.
QSettings bandStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varrow"),
                     QStringLiteral("Bandlet"));
}

struct Probe
{
    QString codec;
    int rate = 0;
    int channels = 0;
};

// Asks ffprobe for the first stream's codec, sample rate and channel count as JSON. ffprobe
// reports the sample rate as a string, hence toString().toInt(). A missing file or stream leaves
// an empty codec and zero numbers.
Probe ffprobe(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("-of"),
             QStringLiteral("json"), path});
    p.waitForFinished(30000);
    const QJsonObject stream = QJsonDocument::fromJson(p.readAllStandardOutput())
                                   .object()
                                   .value(QStringLiteral("streams"))
                                   .toArray()
                                   .first()
                                   .toObject();
    return {stream.value(QStringLiteral("codec_name")).toString(),
            stream.value(QStringLiteral("sample_rate")).toString().toInt(),
            stream.value(QStringLiteral("channels")).toInt()};
}

// A started lumbra that has said hello outside protected mode.
bool startHost(LumbraProcess& host)
{
    if (!host.start())
        return false;
    // The reply must also not report protected mode, so that lumbra speaks and renders itself
    // instead of handing over.
    host.request(band::msg::Hello, {{QStringLiteral("v"), 1}, {QStringLiteral("protectedMode"), false}});
    const QJsonObject hello = host.waitFor(band::msg::Hello);
    return hello.value(QStringLiteral("ready")).toBool() &&
           !hello.value(QStringLiteral("protectedMode")).toBool();
}

// True when the voice list sent back after SetVoice has the requested label at its selected
// position.
bool chooseVoice(LumbraProcess& host, const QString& label)
{
    host.request(band::msg::SetVoice, {{QStringLiteral("label"), label}});
    const QJsonObject voices = host.waitFor(band::msg::Voices);
    const int selected = voices.value(QStringLiteral("selected")).toInt();
    return voices.value(QStringLiteral("voices")).toArray().at(selected).toObject().value(
               QStringLiteral("label")) == label;
}

} // namespace

class tst_Lumbra : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void usageWithoutBrowser();
    void voicesInCatalogueOrder();
    void speakPauseStop_data();
    void speakPauseStop();
    void renderToFiles_data();
    void renderToFiles();
    void titleStaysInsideFolder();
    void endOfInputWhileSpeaking();
    void largePageRenderStopsCleanly();
    void browserGoesAwayWhileRendering();
    void badInput_data();
    void badInput();
    void sixtyMegabytePage();
    void launchStartsMainProgram();

private:
    QTemporaryDir m_out;
};

void tst_Lumbra::init()
{
    // Cleared before each test, so no voice or output choice carries over.
    QSettings store = bandStore();
    store.clear();
    store.sync();
}

void tst_Lumbra::cleanup()
{
    // Empties the shared output folder after each test; the tests that count files rely on it
    // starting empty.
    QDir(m_out.path()).removeRecursively();
    QDir().mkpath(m_out.path());
}

void tst_Lumbra::usageWithoutBrowser()
{
    QProcess p;
    // Without an origin argument lumbra prints usage on standard error, naming --register, and
    // exits with 2.
    p.start(QStringLiteral(TW_BUILD_BIN_DIR "/lumbra"), {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("--register"));
    // An origin lumbra does not accept also gives exit code 2.
    p.start(QStringLiteral(TW_BUILD_BIN_DIR "/lumbra"), {QStringLiteral("chrome-extension://abc/")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 2);
    // --help is not an error: exit code 0, with the usage on standard output.
    p.start(QStringLiteral(TW_BUILD_BIN_DIR "/lumbra"), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("--unregister"));
}

void tst_Lumbra::voicesInCatalogueOrder()
{
    // The same engine catalogue, built in this process, is the reference for the order and labels.
    CSpeechEngine engine;
    engine.Initialise();
    QVERIFY(!engine.catalogue().isEmpty());
    LumbraProcess host;
    QVERIFY(startHost(host));
    host.request(band::msg::GetVoices);
    const QJsonObject voices = host.waitFor(band::msg::Voices);
    // The reply's re field carries the id of the request it answers.
    QCOMPARE(voices.value(QStringLiteral("re")).toInt(), host.lastId());
    const QJsonArray list = voices.value(QStringLiteral("voices")).toArray();
    QCOMPARE(list.size(), engine.catalogue().size());
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject v = list.at(i).toObject();
        QCOMPARE(v.value(QStringLiteral("label")).toString(), engine.catalogue().at(i).label);
        // Kind is 4 for labels of the SAPI4 kind and 5 for all others.
        QCOMPARE(v.value(QStringLiteral("kind")).toInt(),
                 IsSapi4Label(engine.catalogue().at(i).label) ? 4 : 5);
    }
    // Nothing stored: the first voice.
    QCOMPARE(voices.value(QStringLiteral("selected")).toInt(), 0);
}

void tst_Lumbra::speakPauseStop_data()
{
    QTest::addColumn<QString>("voice");
    QTest::addColumn<int>("kind");
    // One voice of each kind. The kind column is the engine kind the state must report after Stop.
    QTest::newRow("eSpeak NG") << kEnglish << 5;
    QTest::newRow("Flite") << kKal << 4;
}

void tst_Lumbra::speakPauseStop()
{
    QFETCH(QString, voice);
    QFETCH(int, kind);
    LumbraProcess host;
    QVERIFY(startHost(host));
    QVERIFY(chooseVoice(host, voice));
    // The chosen voice is stored at once, as its exact label.
    QCOMPARE(bandStore().value(QStringLiteral("Option/Current Engine")).toString(), voice);

    // Pause twice with nothing spoken: the flag goes and comes back, the
    // engine stays what it was.
    host.request(band::msg::Pause);
    // Pausing with nothing spoken only toggles the paused flag.
    QJsonObject state = host.waitFor(band::msg::State);
    QCOMPARE(state.value(QStringLiteral("paused")).toBool(), true);
    QCOMPARE(state.value(QStringLiteral("speaking")).toBool(), false);
    const int kindBefore = state.value(QStringLiteral("engineKind")).toInt();
    host.request(band::msg::Pause);
    state = host.waitFor(band::msg::State);
    QCOMPARE(state.value(QStringLiteral("paused")).toBool(), false);
    QCOMPARE(state.value(QStringLiteral("engineKind")).toInt(), kindBefore);

    // Speak: words as they are heard, in the text's UTF-16 positions.
    host.request(band::msg::Speak, {{QStringLiteral("text"), kLongText}});
    const int speakId = host.lastId();
    // Words are reported as UTF-16 positions in the text sent, so mid(start, length) must land on
    // non-blank text inside it.
    const QJsonObject word = host.waitFor(band::msg::Word);
    QVERIFY2(!word.isEmpty(), "no word position came");
    QCOMPARE(word.value(QStringLiteral("re")).toInt(), speakId);
    const int start = word.value(QStringLiteral("start")).toInt();
    const int length = word.value(QStringLiteral("length")).toInt();
    QVERIFY(start >= 0 && length > 0 && start + length <= kLongText.size());
    QVERIFY(kLongText.mid(start, length).trimmed().size() > 0);

    // Stop: the state says so and the words end.
    host.request(band::msg::Stop);
    const int stopId = host.lastId();
    // State messages answering earlier requests are skipped until the one answering Stop arrives.
    for (;;) {
        state = host.waitFor(band::msg::State);
        QVERIFY(!state.isEmpty());
        if (state.value(QStringLiteral("re")).toInt() == stopId)
            break;
    }
    QCOMPARE(state.value(QStringLiteral("speaking")).toBool(), false);
    QCOMPARE(state.value(QStringLiteral("engineKind")).toInt(), kind);
    const qsizetype after = host.seen().size();
    // Reads for 800 ms more; no word may arrive after the stop's state.
    host.drain(800);
    QVERIFY(host.seenOfType(band::msg::Word, after).isEmpty());

    // A short text runs to its end by itself.
    host.request(band::msg::Speak, {{QStringLiteral("text"), QStringLiteral("Short one.")}});
    const int shortId = host.lastId();
    bool ended = false;
    // Reads up to 50 state messages, 20 s each, until one answers the short text with speaking
    // ended and at least one word seen.
    for (int i = 0; i < 50 && !ended; ++i) {
        state = host.waitFor(band::msg::State, 20000);
        QVERIFY(!state.isEmpty());
        ended = state.value(QStringLiteral("re")).toInt() == shortId &&
                !state.value(QStringLiteral("speaking")).toBool() && host.seenOfType(band::msg::Word).size() > 0;
    }
    QVERIFY(ended);
    QVERIFY(!host.framingBroken());
}

void tst_Lumbra::renderToFiles_data()
{
    using namespace output;
    QTest::addColumn<QString>("voice");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("wav");
    QTest::addColumn<QString>("freq");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // Position of the 16 kHz, 16-bit, two-channel WAV quality in its list, used by the first row.
    const int q = wavQualityIndexOf(WavFormat{16000, 16, 2});
    QTest::newRow("eSpeak NG WAV 16 kHz stereo") << kEnglish << 0 << q << "16000" << 0
                                                  << "pcm_s16le" << 16000 << 2;
    // A wav of -1 leaves the WAV quality out of the output message.
    QTest::newRow("eSpeak NG MP3 22050 stereo") << kEnglish << 1 << -1 << "22050" << 1 << "mp3"
                                                << 22050 << 2;
    QTest::newRow("Flite MP3 16000 mono") << kKal << 1 << -1 << "16000" << 0 << "mp3" << 16000 << 1;
    // Flite writes at its voice's own rate (0: whatever that is).
    QTest::newRow("Flite WAV") << kKal << 0 << -1 << "16000" << 0 << "pcm_s16le" << 0 << 1;
}

void tst_Lumbra::renderToFiles()
{
    QFETCH(QString, voice);
    QFETCH(int, format);
    QFETCH(int, wav);
    QFETCH(QString, freq);
    QFETCH(int, channel);
    QFETCH(QString, codec);
    QFETCH(int, rate);
    QFETCH(int, channels);
    LumbraProcess host;
    QVERIFY(startHost(host));
    QVERIFY(chooseVoice(host, voice));

    host.request(band::msg::GetOutput, {{QStringLiteral("title"), QStringLiteral("A page")}});
    const QJsonObject stored = host.waitFor(band::msg::Output);
    QCOMPARE(stored.value(QStringLiteral("fileName")).toString(), QStringLiteral("A page"));
    const QJsonObject lists = stored.value(QStringLiteral("choices")).toObject();
    // The frequency is sent as a position, found by looking up its label in the choices the reply
    // lists.
    const int freqPosition = int(lists.value(QStringLiteral("freq")).toArray().toVariantList().indexOf(freq));
    QVERIFY(freqPosition >= 0);

    QJsonObject out{{QStringLiteral("format"), format},
                    {QStringLiteral("freq"), freqPosition},
                    {QStringLiteral("channel"), channel},
                    {QStringLiteral("speed"), 8},
                    {QStringLiteral("folder"), m_out.path()}};
    if (wav >= 0)
        out.insert(QStringLiteral("wav"), wav);
    // The command's format is 1 - format: the dialog's choice wins.
    host.request(band::msg::Render, {{QStringLiteral("text"), QStringLiteral("Rendering this page to a file.")},
                                     {QStringLiteral("title"), QStringLiteral("A page")},
                                     {QStringLiteral("format"), 1 - format},
                                     {QStringLiteral("output"), out}});
    // Rendering uses the real encoder, hence the two-minute wait. On failure, the last message
    // seen is printed.
    const QJsonObject done = host.waitFor(band::msg::Done, 120000);
    QVERIFY2(done.value(QStringLiteral("ok")).toBool(), QJsonDocument(host.seen().last()).toJson().constData());
    const QString ext = format == 1 ? QStringLiteral(".mp3") : QStringLiteral(".wav");
    const QString path = done.value(QStringLiteral("path")).toString();
    // The file is named after the title, sits inside the chosen folder and carries the extension
    // of the dialog's format.
    QCOMPARE(path, m_out.path() + QStringLiteral("/A page") + ext);
    QCOMPARE(host.seenOfType(band::msg::Message).last().value(QStringLiteral("text")).toString(),
             QStringLiteral("File successfully written!"));
    // At least one progress report must come before Done.
    QVERIFY(!host.seenOfType(band::msg::Progress).isEmpty());
    const Probe probe = ffprobe(path);
    QCOMPARE(probe.codec, codec);
    QCOMPARE(probe.channels, channels);
    if (rate > 0)
        QCOMPARE(probe.rate, rate);
    else
        QVERIFY(probe.rate >= 8000);
    // Only the produced file is left (an MP3's WAV is gone).
    QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    // The dialog's choices were stored as the band's.
    QCOMPARE(bandStore().value(QStringLiteral("Output/Format")).toInt(), format);
    // The frequency is stored as the listed number, not as the position that was sent.
    QCOMPARE(bandStore().value(QStringLiteral("Output/Freq")).toInt(), freq.toInt());
    QCOMPARE(bandStore().value(QStringLiteral("Output/Folder")).toString(), m_out.path());
}

void tst_Lumbra::titleStaysInsideFolder()
{
    LumbraProcess host;
    QVERIFY(startHost(host));
    QVERIFY(chooseVoice(host, kEnglish));
    // Two levels down, so a title that climbs out would land in m_out or m_out/a, both checked
    // empty at the end.
    const QString folder = m_out.path() + QStringLiteral("/a/b");
    QVERIFY(QDir().mkpath(folder));
    // Titles with parent steps, nothing at all, an absolute path and control characters.
    for (const QString& title : {QStringLiteral("../../x"), QStringLiteral(".."), QString(),
                                 QStringLiteral("/etc/passwd"), QStringLiteral("tab\there\nnew")}) {
        host.request(band::msg::Render,
                     {{QStringLiteral("text"), QStringLiteral("Inside.")},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("format"), 0},
                      {QStringLiteral("output"), QJsonObject{{QStringLiteral("folder"), folder}}}});
        const QJsonObject done = host.waitFor(band::msg::Done, 60000);
        QVERIFY2(done.value(QStringLiteral("ok")).toBool(), qPrintable(title));
        const QFileInfo written(done.value(QStringLiteral("path")).toString());
        // Every file must land directly in the chosen folder.
        QCOMPARE(written.absolutePath(), folder);
        QVERIFY(written.exists());
    }
    QVERIFY(!QFileInfo::exists(m_out.path() + QStringLiteral("/x.wav")));
    QVERIFY(QDir(m_out.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(m_out.path() + QStringLiteral("/a")).entryList(QDir::Files).isEmpty());
}

void tst_Lumbra::endOfInputWhileSpeaking()
{
    LumbraProcess host;
    QVERIFY(startHost(host));
    QVERIFY(chooseVoice(host, kEnglish));
    host.request(band::msg::Speak, {{QStringLiteral("text"), kLongText}});
    // Input is closed only once speech is under way.
    QVERIFY(!host.waitFor(band::msg::Word).isEmpty());
    host.closeInput();
    int code = -1;
    // With its input at an end, lumbra stops speaking and exits with 0 within 15 s.
    QVERIFY(host.waitForExit(15000, &code));
    QCOMPARE(code, 0);
}

// A 5 MB page: the progress reports stay small, Stop ends the conversion
// and leaves no half-written file behind.
void tst_Lumbra::largePageRenderStopsCleanly()
{
    LumbraProcess host;
    QVERIFY(startHost(host));
    QVERIFY(chooseVoice(host, kKal));
    // The sentence is 38 characters: 5 * 1024 * 1024 / 38 = 137970 copies, just under 5 Mi
    // characters.
    const QString page = QStringLiteral("Word after word on a very large page. ").repeated(5 * 1024 * 1024 / 38);
    host.request(band::msg::Render,
                 {{QStringLiteral("text"), page},
                  {QStringLiteral("title"), QStringLiteral("big")},
                  {QStringLiteral("format"), 1},
                  {QStringLiteral("output"), QJsonObject{{QStringLiteral("folder"), m_out.path()},
                                                         {QStringLiteral("speed"), 8}}}});
    // The first progress report shows the conversion is under way before Stop is sent.
    QVERIFY(!host.waitFor(band::msg::Progress, 60000).isEmpty());
    host.request(band::msg::Stop);
    const QJsonObject done = host.waitFor(band::msg::Done, 60000);
    QCOMPARE(done.value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(done.value(QStringLiteral("cancelled")).toBool(), true);
    // A stopped conversion leaves nothing in the folder, not even the intermediate WAV of an MP3.
    QVERIFY(QDir(m_out.path()).entryList(QDir::Files).isEmpty());
    host.closeInput();
    int code = -1;
    QVERIFY(host.waitForExit(15000, &code));
    QCOMPARE(code, 0);
    QVERIFY(!host.framingBroken());
    // Progress reports for a page this large still stay within the frame limit.
    QVERIFY(host.largestFrame() <= band::kMaxHostMessageBytes);
}

// The browser closes while the host renders: its input ends and its output
// breaks. It ends by itself, without a half-written file.
void tst_Lumbra::browserGoesAwayWhileRendering()
{
    LumbraProcess host;
    QVERIFY(startHost(host));
    QVERIFY(chooseVoice(host, kEnglish));
    // 50000 copies keep the conversion busy for the steps that follow.
    const QString page = QStringLiteral("Another sentence for a long conversion. ").repeated(50000);
    host.request(band::msg::Render,
                 {{QStringLiteral("text"), page},
                  {QStringLiteral("title"), QStringLiteral("gone")},
                  {QStringLiteral("format"), 1},
                  {QStringLiteral("output"), QJsonObject{{QStringLiteral("folder"), m_out.path()}}}});
    QVERIFY(!host.waitFor(band::msg::Progress, 60000).isEmpty());
    // Once reading stops, lumbra's output breaks and its input ends right after.
    host.process().closeReadChannel(QProcess::StandardOutput);
    host.closeInput();
    int code = -1;
    QVERIFY(host.waitForExit(60000, &code));
    QCOMPARE(code, 0);
    // Neither the MP3 nor its intermediate WAV is left.
    QVERIFY(QDir(m_out.path()).entryList(QDir::Files).isEmpty());
}

void tst_Lumbra::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("errorCode"); // empty: none expected
    QTest::addColumn<bool>("goesOn");       // still answers a ping
    // Damaged messages are answered with an error, and lumbra keeps answering pings.
    QTest::newRow("invalid JSON") << frame("{\"type\": \"speak\", ") << "bad-json" << true;
    QTest::newRow("not an object") << frame("[1, 2]") << "bad-json" << true;
    QTest::newRow("unknown type") << frame("{\"type\":\"fly\",\"id\":7}") << "unknown-type" << true;
    QTest::newRow("text of the wrong type") << frame("{\"type\":\"speak\",\"text\":5}") << "bad-field" << true;
    QTest::newRow("voice that does not exist")
        << frame("{\"type\":\"setVoice\",\"label\":\"Nobody (SAPI5)\"}") << "bad-field" << true;
    QTest::newRow("output out of range")
        << frame("{\"type\":\"setOutput\",\"output\":{\"freq\":99}}") << "bad-field" << true;
    QTest::newRow("output past any integer")
        << frame("{\"type\":\"setOutput\",\"output\":{\"speed\":3.3e33}}") << "bad-field" << true;
    // A length header over the limit is reported as too-large. The frame boundaries are then lost,
    // so no ping follows.
    QTest::newRow("length 0xFFFFFFFF") << QByteArray("\xff\xff\xff\xff{}", 6) << "too-large" << false;
    QTest::newRow("binary junk") << QByteArray("\xde\xad\xbe\xef\x01\x02\x03 junk", 12) << "too-large"
                                 << false;
    QTest::newRow("64 MiB + 1") << QByteArray("\x01\x00\x00\x04", 4) << "too-large" << false;
    // The header announces more bytes than follow, so lumbra waits for the rest. No error is
    // expected, and a ping would only be read as part of that frame.
    QTest::newRow("truncated frame") << QByteArray("\x64\x00\x00\x00{\"type\":", 12) << QString() << false;
}

void tst_Lumbra::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, errorCode);
    QFETCH(bool, goesOn);
    LumbraProcess host;
    QVERIFY(startHost(host));
    host.sendRaw(bytes);
    if (!errorCode.isEmpty()) {
        const QJsonObject error = host.waitFor(band::msg::Error, 10000);
        QCOMPARE(error.value(QStringLiteral("code")).toString(), errorCode);
    }
    if (goesOn) {
        host.request(band::msg::Ping);
        QCOMPARE(host.waitFor(band::msg::Pong).value(QStringLiteral("re")).toInt(), host.lastId());
    }
    host.closeInput();
    int code = -1;
    // In every case lumbra ends with 0 once its input closes, and every frame it sent was well
    // formed.
    QVERIFY(host.waitForExit(15000, &code));
    QCOMPARE(code, 0);
    QVERIFY(!host.framingBroken());
}

void tst_Lumbra::sixtyMegabytePage()
{
    LumbraProcess host;
    QVERIFY(startHost(host));
    QVERIFY(chooseVoice(host, kEnglish));
    // 52 characters per copy: 60 * 1024 * 1024 / 52 = 1209895 copies, just under 60 Mi characters,
    // sent as one frame.
    const QString page = QStringLiteral("Sixty megabytes of page text, sentence by sentence. ")
                             .repeated(60 * 1024 * 1024 / 52);
    host.request(band::msg::Speak, {{QStringLiteral("text"), page}});
    QVERIFY(!host.waitFor(band::msg::Word, 120000).isEmpty());
    host.request(band::msg::Stop);
    const int stopId = host.lastId();
    QJsonObject state;
    // Skips state messages until the one answering Stop, or until a time-out.
    do {
        state = host.waitFor(band::msg::State, 60000);
    } while (!state.isEmpty() && state.value(QStringLiteral("re")).toInt() != stopId);
    QCOMPARE(state.value(QStringLiteral("speaking")).toBool(), false);
    // A ping that is still answered shows lumbra keeps serving after a page this size.
    host.request(band::msg::Ping);
    QVERIFY(!host.waitFor(band::msg::Pong).isEmpty());
    QVERIFY(host.largestFrame() <= band::kMaxHostMessageBytes);
}

// No voxdesk running: lumbra starts the one beside it and hands the page
// over once its window listens.
void tst_Lumbra::launchStartsMainProgram()
{
    // The test expects no window to be listening on this socket yet.
    const QString socketPath = handoff::defaultSocketPath();
    LumbraProcess host;
    QVERIFY(startHost(host));
    host.request(band::msg::LaunchMain, {{QStringLiteral("text"), QStringLiteral("A page for the main program.")}});
    // Starting the main program and waiting for its window can take up to a minute.
    const QJsonObject done = host.waitFor(band::msg::Done, 60000);
    QVERIFY2(done.value(QStringLiteral("ok")).toBool(), QJsonDocument(host.seen().last()).toJson().constData());
    // The listener is a voxdesk of this user, started by lumbra.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    QVERIFY(socket.waitForConnected(5000));
    struct ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED gives the process at the socket's other end, and its /proc exe link names the
    // binary that listens.
    QCOMPARE(::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size), 0);
    QCOMPARE(QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(peer.pid)).symLinkTarget()).fileName(), QStringLiteral("voxdesk"));
    socket.abort();
    ::kill(peer.pid, SIGTERM);
    // Waits until that process is gone, so no window is left listening for later tests.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(peer.pid)), 20000);
}

QTEST_GUILESS_MAIN(tst_Lumbra)
#include "tst_lumbra.moc"
