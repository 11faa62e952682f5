// Speak to file with the real engines: every WAV quality of eSpeak NG,
// Flite's file destination, MP3 in both channel modes and bit-rate kinds,
// Stop in either step, and outputs that cannot be written.

#include "AudioProbe.h"

#include "TestFolders.h"
#include "export/settings/OutputLists.h"
#include "export/settings/OutputRules.h"
#include "export/tofile/OutputFiles.h"
#include "export/tofile/SpeakToFile.h"
#include "export/tofile/ToFileTexts.h"
#include "reading/core/ReadingSession.h"
#include "speech/engine/CSpeechEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tw;
using namespace tw::tofile;
using tw::test::FreshFolders;
using tw::test::filesIn;

namespace {

// Voices are found by these catalogue labels; initTestCase requires both to be present.
const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
const QString kKal = QStringLiteral("Kal (SAPI4)");
const QString kShortText = QStringLiteral("Hello there. This is a short test.\n");

// Each sentence is roughly 58 characters; the tests use 3, 15, 60 and 600 of them to get short or
// long speech.
QString longText(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("Sentence number %1 goes on for a while, and then it ends. ").arg(i);
    return text;
}

// The conversion's caller as a test sees it: it records what the
// conversion shows, and stops the way the reading controller does.
class TestHost final : public ToFileHost
{
public:
    TestHost(CSpeechEngine& engine, int voice) : m_engine(engine), m_voice(voice) {}

    ReadingSession& session() override { return state; }
    CSpeechEngine& engine() override { return m_engine; }
    // Selects the host's voice with a second argument of true, whereas hostFor and stop pass
    // false.
    bool selectEngineForFile() override { return m_engine.SelectEngine(m_voice, true).ok; }
    SpeakOutcome speakIntoFile(const QString& text) override
    {
        return m_engine.Speak(text) ? SpeakOutcome::Accepted : SpeakOutcome::Refused;
    }
    void stopReading() override { m_engine.Purge(); }
    void showStatus(const QString& text) override
    {
        // The status is recorded before the callback runs, so a callback already sees it in
        // statuses; stopWhileEncoding depends on that.
        statuses << text;
        if (onStatus)
            onStatus(text);
    }
    void setProgress(int percent) override
    {
        // Same order as showStatus: the value is in progress before onProgress sees it.
        progress << percent;
        if (onProgress)
            onProgress(percent);
    }
    void setCommandsEnabled(bool enabled, bool) override { commandsEnabled = enabled; }

    void stop()
    {
        // While a file conversion runs on a kEngineKind4 engine, reselects the voice with false
        // before the session is stopped.
        if (state.m_bToFile && m_engine.engineKind() == kEngineKind4)
            m_engine.SelectEngine(m_voice, false);
        state.stop();
    }

    ReadingSession state;
    QStringList statuses;
    QList<int> progress;
    bool commandsEnabled = true;
    std::function<void(int)> onProgress;
    std::function<void(const QString&)> onStatus;

private:
    CSpeechEngine& m_engine;
    int m_voice;
};

ToFileRequest request(const QString& outputPath, const QString& text = kShortText)
{
    ToFileRequest r;
    r.text = text;
    r.outputPath = outputPath;
    // The format comes from the extension alone; any name not ending in ".mp3" is written as WAV.
    r.format = outputPath.endsWith(QLatin1String(".mp3")) ? output::OutputFormat::Mp3
                                                          : output::OutputFormat::Wav;
    return r;
}

// Four minutes of speech to 44.1 kHz stereo at 128 kbit/s: encoding takes
// long enough to act in the middle of it.
ToFileRequest longStereoMp3(const QString& outputPath)
{
    ToFileRequest r = request(outputPath, longText(60));
    r.mp3.frequency = 44100;
    r.mp3.bitrate = 128;
    r.mp3.stereo = true;
    return r;
}

} // namespace

class TestSpeakToFile : public QObject
{
    Q_OBJECT

    CSpeechEngine m_engine;
    QTemporaryDir m_dir;

    // Linear search of the catalogue; -1 when no entry has the label.
    int voiceIndex(const QString& label) const
    {
        const VoiceCatalogue& c = m_engine.catalogue();
        for (int i = 0; i < c.size(); ++i)
            if (c.at(i).label == label)
                return i;
        return -1;
    }

    // The engine with `label` current, as the window leaves it between readings.
    std::unique_ptr<TestHost> hostFor(const QString& label)
    {
        const int index = voiceIndex(label);
        // Returns null for an absent voice; fliteRendersCompleteWav checks for that and skips,
        // while the other tests rely on initTestCase having found their voices.
        if (index < 0)
            return nullptr;
        m_engine.SelectEngine(index, false);
        m_engine.ReleaseSapi4Engine();
        return std::make_unique<TestHost>(m_engine, index);
    }

    FreshFolders m_folders;

    // Each test writes into a new folder, so filesIn sees only that test's output.
    QString freshDir() { return m_folders.next(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const CSpeechEngine::InitResult init = m_engine.Initialise();
        QVERIFY2(init.fatal.isEmpty(), qPrintable(init.fatal));
        QVERIFY(voiceIndex(kEnglish) >= 0);
        QVERIFY(voiceIndex(kKal) >= 0);
    }

    void everyWavQualityRenders_data()
    {
        QTest::addColumn<int>("quality");
        // One row per WAV quality, named by its entry in wavQualityNames.
        for (int i = 0; i < output::kWavQualityCount; ++i)
            QTest::newRow(qPrintable(output::wavQualityNames().at(i))) << i;
    }
    void everyWavQualityRenders()
    {
        QFETCH(int, quality);
        auto host = hostFor(kEnglish);
        const QString path = freshDir() + QStringLiteral("/speech.wav");
        ToFileRequest r = request(path);
        r.wavQuality = quality;
        const ToFileResult result = SpeakToFile(*host, r);
        QVERIFY2(result.succeeded(), qPrintable(result.message + QLatin1Char(' ') + result.detail));
        // A WAV conversion shows exactly one status, with no MP3 step.
        QCOMPARE(host->statuses, QStringList{kConvertingToWav});
        QVERIFY(host->commandsEnabled);
        QVERIFY(!host->state.m_bToFile);

        const output::WavFormat wanted = output::wavQualityFormat(quality);
        const audioprobe::WavHeader header = audioprobe::readWavHeader(path);
        QVERIFY(header.canonical);
        QCOMPARE(header.rate, wanted.sampleRate);
        QCOMPARE(header.bits, wanted.bitsPerSample);
        QCOMPARE(header.channels, wanted.channels);
        // About two seconds of speech, whatever the format.
        const double seconds = double(header.dataBytes) /
                               (wanted.sampleRate * wanted.channels * wanted.bitsPerSample / 8);
        QVERIFY2(seconds > 1.0 && seconds < 6.0, qPrintable(QString::number(seconds)));

        const audioprobe::Probe probe = audioprobe::probe(path);
        QVERIFY(probe.ok);
        // 8-bit PCM in WAV is unsigned, so ffprobe names it pcm_u8; 16-bit is pcm_s16le.
        QCOMPARE(probe.codec, wanted.bitsPerSample == 8 ? QStringLiteral("pcm_u8")
                                                        : QStringLiteral("pcm_s16le"));
        QCOMPARE(probe.rate, wanted.sampleRate);
        QCOMPARE(probe.channels, wanted.channels);
        QCOMPARE(probe.bits, wanted.bitsPerSample);
    }

    // Flite's file destination is completed by the end of the audio: the
    // header's sizes are right when the conversion returns.
    void fliteRendersCompleteWav_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::newRow("kal, an 8 kHz diphone voice") << kKal;
        QTest::newRow("slt, a 16 kHz clustergen voice") << QStringLiteral("Slt (SAPI4)");
    }
    void fliteRendersCompleteWav()
    {
        QFETCH(QString, voice);
        auto host = hostFor(voice);
        if (!host)
            QSKIP("voice not installed");
        const QString path = freshDir() + QStringLiteral("/flite.wav");
        ToFileRequest r = request(path);
        // Speed 8, where stopWhileFliteWrites uses speed 0, its 1X.
        r.realTimeValue = output::realTimeValueForSpeed(8);
        const ToFileResult result = SpeakToFile(*host, r);
        QVERIFY2(result.succeeded(), qPrintable(result.message + QLatin1Char(' ') + result.detail));
        const audioprobe::WavHeader header = audioprobe::readWavHeader(path);
        // The engines' common output format.
        QVERIFY(header.canonical);
        // Expected for both the 8 kHz and the 16 kHz voice, not each voice's own rate.
        QCOMPARE(header.rate, 22050);
        QCOMPARE(header.channels, 1);
        QCOMPARE(header.bits, 16);
        // 44100 bytes is one second at 22050 Hz, 16-bit mono.
        QVERIFY(header.dataBytes > 22050 * 2); // more than a second
        QVERIFY(audioprobe::probe(path).ok);
        // The engine is released, the flags are clear and the progress is full.
        QVERIFY(!m_engine.sapi4().hasEngine());
        QVERIFY(!host->state.m_bToFile);
        QCOMPARE(host->progress.last(), 100);
    }

    void mp3Renders_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<bool>("stereo");
        QTest::addColumn<bool>("vbr");
        // Rows cover both engines, mono and stereo, rates from 8 kHz to 48 kHz, and CBR and VBR.
        QTest::newRow("eSpeak NG, 16 kHz mono 32 CBR") << kEnglish << 16000 << 32 << false << false;
        QTest::newRow("eSpeak NG, 44.1 kHz stereo 128 CBR") << kEnglish << 44100 << 128 << true << false;
        QTest::newRow("eSpeak NG, 22.05 kHz mono VBR") << kEnglish << 22050 << 32 << false << true;
        QTest::newRow("eSpeak NG, 48 kHz stereo VBR") << kEnglish << 48000 << 64 << true << true;
        QTest::newRow("Flite, 22.05 kHz stereo 64 CBR") << kKal << 22050 << 64 << true << false;
        QTest::newRow("Flite, 8 kHz mono VBR") << kKal << 8000 << 16 << false << true;
    }
    void mp3Renders()
    {
        QFETCH(QString, voice);
        QFETCH(int, frequency);
        QFETCH(int, bitrate);
        QFETCH(bool, stereo);
        QFETCH(bool, vbr);
        auto host = hostFor(voice);
        const QString dir = freshDir();
        const QString path = dir + QStringLiteral("/speech.mp3");
        ToFileRequest r = request(path, longText(3));
        r.mp3.frequency = frequency;
        r.mp3.bitrate = bitrate;
        r.mp3.stereo = stereo;
        r.mp3.vbr = vbr;
        // vbrQuality is set on every row but only VBR rows are expected to differ by it.
        r.mp3.vbrQuality = 4;
        const ToFileResult result = SpeakToFile(*host, r);
        QVERIFY2(result.succeeded(), qPrintable(result.message + QLatin1Char(' ') + result.detail));
        QCOMPARE(host->statuses, (QStringList{kConvertingToWav, kConvertingToMp3}));
        // The WAV beside it was the encoder's input and is gone.
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("speech.mp3")});

        const audioprobe::Probe probe = audioprobe::probe(path);
        QVERIFY(probe.ok);
        QCOMPARE(probe.codec, QStringLiteral("mp3"));
        QCOMPARE(probe.rate, frequency);
        QCOMPARE(probe.channels, stereo ? 2 : 1);
        QVERIFY2(probe.duration > 3.0, qPrintable(QString::number(probe.duration)));
        if (vbr) {
            // VBR has no single bit rate to compare, so the LAME tag is checked instead.
            QCOMPARE(audioprobe::lameTag(path), QByteArrayLiteral("Xing"));
        } else {
            // CBR is checked exactly: kbit/s times 1000, e.g. 32 becomes 32000 bit/s.
            QCOMPARE(probe.bitRate, qint64(bitrate) * 1000);
        }
    }

    // The intermediate WAV never replaces a WAV of the same name.
    void existingWavBesideTheMp3IsKept()
    {
        auto host = hostFor(kEnglish);
        const QString dir = freshDir();
        // A WAV with the same base name as the MP3 about to be made.
        QFile mine(dir + QStringLiteral("/talk.wav"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own recording");
        mine.close();
        const ToFileResult result = SpeakToFile(*host, request(dir + QStringLiteral("/talk.mp3")));
        QVERIFY(result.succeeded());
        QCOMPARE(filesIn(dir), (QStringList{QStringLiteral("talk.mp3"), QStringLiteral("talk.wav")}));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        // The user's bytes must be unchanged, not overwritten and then restored under the same
        // name.
        QCOMPARE(mine.readAll(), QByteArrayLiteral("the user's own recording"));
    }

    void unwritableOutput_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        for (const QString& voice : {kEnglish, kKal}) {
            // Rows are named by engine so each failure case runs once per engine.
            const QByteArray v = voice == kKal ? "Flite" : "eSpeak NG";
            QTest::newRow(v + ", missing folder") << voice << "missing/out.wav" << "does not exist";
            // plain.txt is created as an empty file by the test itself, so this path has a file
            // where a folder should be.
            QTest::newRow(v + ", parent is a file") << voice << "plain.txt/out.wav" << "not a folder";
            // A 304-character file name.
            QTest::newRow(v + ", name too long") << voice << QString(300, QLatin1Char('n')) + QStringLiteral(".wav")
                                               << "too long";
            QTest::newRow(v + ", MP3 in a missing folder") << voice << "missing/out.mp3" << "does not exist";
        }
    }
    void unwritableOutput()
    {
        QFETCH(QString, voice);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        auto host = hostFor(voice);
        const QString dir = freshDir();
        QFile plain(dir + QStringLiteral("/plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Every name is relative to the fresh folder, which holds only plain.txt.
        const ToFileResult result = SpeakToFile(*host, request(dir + QLatin1Char('/') + name));
        QCOMPARE(result.status, ToFileStatus::CannotOpenFile);
        QCOMPARE(result.message, kCantOpenFile);
        QVERIFY2(result.detail.contains(reason), qPrintable(result.detail));
        // Even a failed MP3 request must leave no partial WAV or MP3 behind.
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("plain.txt")});
        QVERIFY(host->commandsEnabled);
        QVERIFY(!host->state.m_bToFile);
        // A failed open must also release the SAPI4 engine and re-enable the commands.
        QVERIFY(!m_engine.sapi4().hasEngine());
    }

    void emptyTextWritesNothing_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::newRow("eSpeak NG") << kEnglish;
        QTest::newRow("Flite") << kKal;
    }
    void emptyTextWritesNothing()
    {
        QFETCH(QString, voice);
        auto host = hostFor(voice);
        const QString dir = freshDir();
        // An empty text stops before any status is shown or any file created, even for an MP3
        // request.
        const ToFileResult result = SpeakToFile(*host, request(dir + QStringLiteral("/x.mp3"), {}));
        QCOMPARE(result.status, ToFileStatus::NothingToSpeak);
        QCOMPARE(result.message, kNothingToConvert);
        QVERIFY(filesIn(dir).isEmpty());
        QVERIFY(host->statuses.isEmpty());
    }

    // Stop while Flite writes: the partial WAV is complete and stays, no
    // MP3 is made, and the next conversion starts with the flag clear.
    void stopWhileFliteWrites()
    {
        auto host = hostFor(kKal);
        const QString dir = freshDir();
        ToFileRequest r = request(dir + QStringLiteral("/long.mp3"), longText(15));
        r.realTimeValue = output::realTimeValueForSpeed(0); // 1X: a minute or more
        QTimer stopper;
        stopper.setSingleShot(true);
        // The single-shot timer can only fire if SpeakToFile runs the event loop while it waits
        // for the voice.
        QObject::connect(&stopper, &QTimer::timeout, &stopper, [&] { host->stop(); });
        stopper.start(2500);
        const ToFileResult result = SpeakToFile(*host, r);
        QCOMPARE(result.status, ToFileStatus::Cancelled);
        QVERIFY(result.message.isEmpty());
        // The cancel flag must be cleared on return, or the conversion below would start as
        // already cancelled.
        QVERIFY(!host->state.m_bFileCancelled);
        QVERIFY(!host->statuses.contains(kConvertingToMp3));
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("long.wav")});
        const audioprobe::WavHeader header = audioprobe::readWavHeader(dir + QStringLiteral("/long.wav"));
        QVERIFY(header.canonical);
        // Under ten seconds at 22050 Hz 16-bit mono, i.e. fewer than 441000 bytes, well short of
        // the whole text.
        QVERIFY(header.dataBytes < 22050 * 2 * 10);
        // Progress moved with the words written, before the final 100.
        QVERIFY(std::any_of(host->progress.begin(), host->progress.end(),
                            [](int p) { return p > 0 && p < 100; }));

        const ToFileResult next = SpeakToFile(*host, request(dir + QStringLiteral("/next.wav")));
        QVERIFY(next.succeeded());
    }

    // Stop while encoding: a shorter, valid MP3 and no WAV; no success.
    void stopWhileEncoding()
    {
        auto host = hostFor(kEnglish);
        const QString dir = freshDir();
        const ToFileRequest r = longStereoMp3(dir + QStringLiteral("/long.mp3"));
        // Stops once the MP3 step has been shown and its progress reaches 20 %, so the stop falls
        // inside encoding rather than speaking.
        host->onProgress = [&](int percent) {
            if (percent >= 20 && host->statuses.contains(kConvertingToMp3))
                host->stop();
        };
        const ToFileResult result = SpeakToFile(*host, r);
        QCOMPARE(result.status, ToFileStatus::Cancelled);
        QVERIFY(!host->state.m_bFileCancelled);
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("long.mp3")});
        const audioprobe::Probe probe = audioprobe::probe(dir + QStringLiteral("/long.mp3"));
        QVERIFY(probe.ok);
        // Between 5 s and 120 s: something was encoded, but less than the four minutes of the
        // whole text.
        QVERIFY(probe.duration > 5.0);
        QVERIFY2(probe.duration < 120.0, qPrintable(QString::number(probe.duration)));
    }

    // With an eSpeak NG voice the MP3 is encoded while the voice writes:
    // when the WAV is complete the encoder is already under way.
    void encodesWhileTheVoiceWrites()
    {
        auto host = hostFor(kEnglish);
        const QString dir = freshDir();
        const ToFileRequest r = longStereoMp3(dir + QStringLiteral("/overlap.mp3"));
        // Captured when the MP3 status is shown: the MP3's size so far, and whether the WAV was
        // complete then.
        qint64 mp3AtWavEnd = -1;
        bool wavCompleteThen = false;
        host->onStatus = [&](const QString& text) {
            if (text != kConvertingToMp3)
                return;
            // A size above zero at that moment shows the encoder had already written while the
            // voice was speaking.
            mp3AtWavEnd = QFileInfo(r.outputPath).size();
            const QStringList wavs = QDir(dir).entryList({QStringLiteral("*.wav")}, QDir::Files);
            QString reason;
            // Exactly one WAV must exist and pass isCompleteWav when the MP3 step begins.
            wavCompleteThen = wavs.size() == 1 &&
                              isCompleteWav(dir + QLatin1Char('/') + wavs.first(), &reason);
        };
        const ToFileResult result = SpeakToFile(*host, r);
        QVERIFY2(result.succeeded(), qPrintable(result.message + result.detail));
        QVERIFY(wavCompleteThen);
        QVERIFY2(mp3AtWavEnd > 0, qPrintable(QString::number(mp3AtWavEnd)));
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("overlap.mp3")});
        const audioprobe::Probe probe = audioprobe::probe(r.outputPath);
        QVERIFY(probe.ok);
        // Well over 150 s confirms the whole 60-sentence text reached the MP3.
        QVERIFY(probe.duration > 150.0);
        // The MP3 step's share rises from where the encoder was to the end.
        QVERIFY(!host->progress.isEmpty());
        QCOMPARE(host->progress.last(), 100);
    }

    // Stop while an eSpeak NG voice is still writing the WAV of an MP3: the
    // voice stops, the MP3 holds what was encoded, the WAV is gone.
    void stopWhileTheVoiceWrites()
    {
        auto host = hostFor(kEnglish);
        const QString dir = freshDir();
        // 600 sentences and a stop after 300 ms, so the voice is still writing when the stop
        // comes.
        ToFileRequest r = request(dir + QStringLiteral("/early.mp3"), longText(600));
        QTimer stopper;
        stopper.setSingleShot(true);
        QObject::connect(&stopper, &QTimer::timeout, &stopper, [&] { host->stop(); });
        stopper.start(300);
        const ToFileResult result = SpeakToFile(*host, r);
        QCOMPARE(result.status, ToFileStatus::Cancelled);
        QVERIFY(!host->statuses.contains(kConvertingToMp3));
        QVERIFY(!host->state.m_bFileCancelled);
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("early.mp3")});
        const audioprobe::Probe probe = audioprobe::probe(r.outputPath);
        QVERIFY(probe.ok);
        // Shorter than 600 s, a limit the full 600 sentences would go beyond.
        QVERIFY2(probe.duration < 600.0, qPrintable(QString::number(probe.duration)));

        const ToFileResult next = SpeakToFile(*host, request(dir + QStringLiteral("/next.mp3")));
        QVERIFY(next.succeeded());
    }

    void unwritableReasons_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        // An empty reason means the path is writable and the result must be a null QString.
        QTest::newRow("writable") << "ok.wav" << "";
        QTest::newRow("no file name") << "sub/" << "names no file";
        // "." resolves to the temporary folder itself.
        QTest::newRow("a folder") << "." << "is a folder";
    }
    void unwritableReasons()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        // Uses m_dir, not a fresh folder, since nothing is written here.
        const QString full = m_dir.filePath(path);
        const QString got = unwritableReason(full);
        if (reason.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.contains(reason), qPrintable(got));
    }
};

QTEST_GUILESS_MAIN(TestSpeakToFile)
#include "tst_speaktofile.moc"
