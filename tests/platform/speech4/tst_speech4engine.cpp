/*
 * Drives the speech4 engine end to end with the Flite voices. The tests enumerate modes, select
 * one onto a WAV file or audio device destination, speak text and check the notifications a
 * Recorder logs. FileSession bundles a file destination, an engine and a registered recorder; open
 * must come before speak, and speak returns only after a new stop notification or a timeout.
 * Reported word offsets are turned back into words with wordAt, and WAV output is read back past
 * its canonical header to measure how much of it is loud enough to be speech.
 */
#include "Recorder.h"
#include "platform/speech4/FliteSynthesizer.h"
#include "platform/speech4/FliteVoices.h"
#include "platform/speech4/Speech4.h"
#include "platform/wav/WavHeader.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace tw::speech4;

namespace {

// Looks a voice up by its Flite name. qFatal aborts the whole run, so a data row naming an unknown
// voice stops all the tests, not only its own.
const FliteVoice& voiceNamed(const char* fliteName)
{
    for (const FliteVoice& v : FliteVoices())
        if (qstrcmp(v.fliteName, fliteName) == 0)
            return v;
    qFatal("no Flite voice %s", fliteName);
}

// An engine speaking into a WAV destination as fast as it can, with a
// recorder attached.
struct FileSession
{
    // A fresh destination for each session. The RealTimeSet(0) call in open selects the unpaced
    // "as fast as possible" mode that wavFileIsCompleteAfterFlush lists beside 0x0100 and 0x0400.
    std::shared_ptr<IAudioFile> file = CreateFileDestination();
    std::unique_ptr<ITTSCentral> engine;
    Recorder recorder;
    quint32 key = 0;

    bool open(const FliteVoice& voice)
    {
        file->RealTimeSet(0);
        // The engine is bound to this session's file destination. The recorder is registered for
        // notifications here and is also passed to TextData by speak as the buffer sink.
        return CreateEnumerator()->Select(voice.mode.modeId, file, &engine) == kOk &&
               engine->Register(&recorder, &key) == kOk;
    }
    // The end is waited for generously: a sanitizer build synthesises a
    // long spelled word several times slower than real time.
    bool speak(const QString& text, quint32 flags = 0)
    {
        // Counting stops first means a session that has already spoken waits for a new stop rather
        // than returning at once on the old one. 300000 ms is five minutes.
        const int stops = recorder.count(QStringLiteral("stop"));
        return engine->TextData(text, flags, &recorder) == kOk &&
               recorder.waitFor(QStringLiteral("stop"), stops + 1, 300000);
    }
};

// Drops the canonical header and copies the remaining bytes into 16-bit samples. An odd trailing
// byte is lost to the division, and a file that cannot be opened gives no samples.
std::vector<qint16> wavSamples(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll().mid(tw::kCanonicalWavHeaderSize);
    std::vector<qint16> samples(static_cast<size_t>(data.size() / 2));
    memcpy(samples.data(), data.constData(), samples.size() * 2);
    return samples;
}

// Seconds of 10 ms frames loud enough to be speech.
double voicedSeconds(const std::vector<qint16>& samples, int rate)
{
    // rate / 100 samples make 10 ms; at 16000 Hz, for example, a frame is 160 samples. A frame
    // counts as voiced when its RMS exceeds 500, and a trailing partial frame is skipped. The
    // voiced count divided by 100 gives seconds.
    const size_t frame = static_cast<size_t>(rate / 100);
    int voiced = 0;
    for (size_t i = 0; i + frame <= samples.size(); i += frame) {
        double energy = 0;
        for (size_t k = i; k < i + frame; ++k)
            energy += double(samples[k]) * samples[k];
        voiced += std::sqrt(energy / frame) > 500;
    }
    return voiced / 100.0;
}

} // namespace

class TestSpeech4Engine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks a clone of the enumerator. Each mode needs a non-null id whose string form is 38
    // characters. The any-word modes must be named "Adult ..." with distinct speakers, while the
    // others may carry neither that name nor pitch control. The counts must come to five and one,
    // six distinct ids in all, and include the speaker Kal.
    void enumeratesModesWithLabelsTheCatalogueNeeds()
    {
        auto enumerator = CreateEnumerator();
        std::unique_ptr<ITTSEnum> walk;
        QCOMPARE(enumerator->Clone(&walk), int(kOk));
        QSet<QString> speakers;
        QSet<QString> ids;
        int anyWord = 0;
        int limited = 0;
        ModeInfo mode;
        while (walk->Next(&mode) == kOk) {
            QVERIFY(!mode.modeId.isNull());
            QCOMPARE(mode.modeId.toString().size(), 38);
            ids.insert(mode.modeId.toString());
            if (mode.features & kFeatureAnyWord) {
                ++anyWord;
                QVERIFY2(mode.modeName.startsWith(QLatin1String("Adult ")),
                         qPrintable(mode.modeName));
                QVERIFY(!speakers.contains(mode.speaker));
                speakers.insert(mode.speaker);
            } else {
                ++limited;
                QVERIFY(!mode.modeName.startsWith(QLatin1String("Adult ")));
                QVERIFY(!(mode.features & kFeaturePitch));
            }
        }
        QCOMPARE(anyWord, 5);
        QCOMPARE(limited, 1);
        QCOMPARE(ids.size(), 6);
        QVERIFY(speakers.contains(QStringLiteral("Kal")));
        QCOMPARE(walk->Next(&mode), int(kNoMore));

        // Clone keeps the position; Skip and Reset move it.
        QCOMPARE(walk->Reset(), int(kOk));
        // After Reset, Skip(2) leaves the position at the third mode. The clone taken there starts
        // at the same place, so its first Next yields the mode of FliteVoices()[2], which ties the
        // enumeration order to that list.
        QCOMPARE(walk->Skip(2), int(kOk));
        std::unique_ptr<ITTSEnum> copy;
        QCOMPARE(walk->Clone(&copy), int(kOk));
        ModeInfo third;
        QCOMPARE(copy->Next(&third), int(kOk));
        QCOMPARE(third.modeId, FliteVoices()[2].mode.modeId);
        // Skipping past the end reports kNoMore and leaves nothing more to read.
        QCOMPARE(walk->Skip(100), int(kNoMore));
        QCOMPARE(walk->Next(&mode), int(kNoMore));
    }

    void selectRefusesUnknownModesAndMissingDestinations()
    {
        auto enumerator = CreateEnumerator();
        std::unique_ptr<ITTSCentral> engine;
        // An empty ModeId is unknown, and a null destination is refused. The engine pointer stays
        // empty after both failures.
        QCOMPARE(enumerator->Select(ModeId{}, CreateFileDestination(), &engine),
                 int(kErrUnknownMode));
        QCOMPARE(enumerator->Select(FliteVoices()[0].mode.modeId, nullptr, &engine),
                 int(kErrNoDestination));
        QVERIFY(!engine);
    }

    void wordPositionsSelectEachWord_data()
    {
        QTest::addColumn<QByteArray>("voice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        const QStringList plain{QStringLiteral("Hello"), QStringLiteral("brave"),
                                QStringLiteral("new"), QStringLiteral("world")};
        // One row for each any-word voice, where the last word ends at the string's end with no
        // delimiter after it for wordAt to find.
        for (const FliteVoice& v : FliteVoices())
            if (v.mode.features & kFeatureAnyWord)
                QTest::addRow("%s: last word without delimiter", v.fliteName)
                    << QByteArray(v.fliteName) << QStringLiteral("Hello brave new world") << plain;
        QTest::newRow("non-ASCII letters")
            << QByteArray("kal16") << QStringLiteral("Café au lait, s’il vous plaît")
            << QStringList{QStringLiteral("Café"), QStringLiteral("au"),   QStringLiteral("lait"),
                           QStringLiteral("s’il"), QStringLiteral("vous"), QStringLiteral("plaît")};
        QTest::newRow("several utterances and a line break")
            << QByteArray("slt") << QStringLiteral("One. Two!\n“Three” four; five")
            << QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("“Three”"),
                           QStringLiteral("four"), QStringLiteral("five")};
        // The emoji yields no word notification; only the two words after it do.
        QTest::newRow("emoji before a word")
            << QByteArray("kal") << QStringLiteral("\U0001F600 smile now")
            << QStringList{QStringLiteral("smile"), QStringLiteral("now")};
        QTest::newRow("one word") << QByteArray("awb") << QStringLiteral("Alone")
                                  << QStringList{QStringLiteral("Alone")};
    }
    // A single TextData call must produce exactly one textStarted, textDone and start, and every
    // notification must arrive on the main thread.
    void wordPositionsSelectEachWord()
    {
        QFETCH(QByteArray, voice);
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        FileSession s;
        QVERIFY(s.open(voiceNamed(voice.constData())));
        QVERIFY(s.speak(text));
        QStringList spoken;
        for (quint32 offset : s.recorder.values(QStringLiteral("word")))
            spoken << wordAt(text, int(offset));
        QCOMPARE(spoken, words);
        QCOMPARE(s.recorder.count(QStringLiteral("textStarted")), 1);
        QCOMPARE(s.recorder.count(QStringLiteral("textDone")), 1);
        QCOMPARE(s.recorder.count(QStringLiteral("start")), 1);
        QVERIFY(s.recorder.allOnOwnerThread());
    }

    void prosodyRangesFoundByClamping_data()
    {
        QTest::addColumn<QByteArray>("voice");
        // Only voices with pitch control get a row, since the limited-domain voice refuses pitch
        // and speed.
        for (const FliteVoice& v : FliteVoices())
            if (v.mode.features & kFeaturePitch)
                QTest::newRow(v.fliteName) << QByteArray(v.fliteName);
    }
    // Ranges are found by setting 0 and the largest value and reading back what the engine clamped
    // them to. The defaults must lie strictly between these limits, inside 40–400 for pitch and
    // 60–450 for speed. The lowest pitch must match the catalogue's pitchMin and the top speed its
    // speedMax.
    void prosodyRangesFoundByClamping()
    {
        QFETCH(QByteArray, voice);
        const FliteVoice& v = voiceNamed(voice.constData());
        FileSession s;
        QVERIFY(s.open(v));
        ITTSAttributes* a = s.engine->Attributes();
        quint16 pitch = 0, low = 0, high = 0;
        quint32 speed = 0, slow = 0, fast = 0;
        QCOMPARE(a->PitchGet(&pitch), int(kOk));
        QCOMPARE(a->SpeedGet(&speed), int(kOk));
        QCOMPARE(a->PitchSet(0), int(kOk));
        QCOMPARE(a->PitchGet(&low), int(kOk));
        QCOMPARE(a->PitchSet(0xFFFF), int(kOk));
        QCOMPARE(a->PitchGet(&high), int(kOk));
        QCOMPARE(a->SpeedSet(0), int(kOk));
        QCOMPARE(a->SpeedGet(&slow), int(kOk));
        QCOMPARE(a->SpeedSet(0xFFFFFFFF), int(kOk));
        QCOMPARE(a->SpeedGet(&fast), int(kOk));
        QVERIFY(low >= 40 && low < pitch && pitch < high && high <= 400);
        QVERIFY(slow >= 60 && slow < speed && speed < fast && fast <= 450);
        QCOMPARE(low, v.pitchMin);
        QCOMPARE(fast, v.speedMax);

        // "\rst\" returns the defaults, and says so.
        QCOMPARE(s.engine->Inject(QStringLiteral("\\rst\\")), int(kOk));
        quint16 again = 0;
        a->PitchGet(&again);
        QCOMPARE(again, pitch);
        // The reset is also reported through AttribChanged; waitFor spins the event loop until
        // that notification arrives.
        QVERIFY(s.recorder.waitFor(QStringLiteral("attrib")));
        // Both extremes still speak.
        a->PitchSet(0xFFFF);
        a->SpeedSet(0xFFFFFFFF);
        QVERIFY(s.speak(QStringLiteral("Fast and high.")));
        a->PitchSet(0);
        a->SpeedSet(0);
        QVERIFY(s.speak(QStringLiteral("Slow and low.")));
        // Each sentence has three words, so both extremes together give 6 word notifications.
        QCOMPARE(s.recorder.count(QStringLiteral("word")), 6);
    }

    void volumeHalvesRoundTrip()
    {
        FileSession s;
        QVERIFY(s.open(voiceNamed("kal")));
        ITTSAttributes* a = s.engine->Attributes();
        // 50 * 65535 / 100 = 32767 = 0x7FFF, packed into both 16-bit halves as 0x7FFF7FFF. 0x7FFF
        // / 655 = 50 takes it back to percent.
        const quint32 w = 50 * 65535 / 100; // the driver's mapping of 50 %
        QCOMPARE(a->VolumeSet(w | (w << 16)), int(kOk));
        quint32 volume = 0;
        QCOMPARE(a->VolumeGet(&volume), int(kOk));
        QCOMPARE(volume, 0x7FFF7FFFu);
        QCOMPARE((volume & 0xFFFF) / 655, 50u);

        std::vector<qint16> samples{1000, -1000, 32767};
        ApplyVolume(samples, volume);
        // At 0x7FFF on both halves, samples scale and truncate toward zero: 1000 becomes 499,
        // -1000 becomes -499 and 32767 becomes 16383.
        QCOMPARE(samples, (std::vector<qint16>{499, -499, 16383}));
        samples = {1000};
        ApplyVolume(samples, 0xFFFF0000); // one channel full, one silent
        // With one half 0xFFFF and the other 0, 1000 still becomes 499, the same as 0x7FFF on both
        // halves.
        QCOMPARE(samples.front(), qint16(499));
    }

    // The limited-domain voice must speak only the words of its domain. An in-domain sentence
    // gives over a second of voiced audio, adding out-of-domain words changes that by under 0.15
    // s, and out-of-domain text alone gives under 0.05 s.
    void limitedDomainVoiceSaysOnlyItsWords()
    {
        const FliteVoice& clock = voiceNamed("awb_time");
        QVERIFY(!(clock.mode.features & kFeatureAnyWord));
        QTemporaryDir dir;
        auto speakToFile = [&](const QString& text) {
            FileSession s;
            // Names each file by the text's length; the three texts differ in length, so each run
            // writes its own file.
            const QString path = dir.filePath(QStringLiteral("clock%1.wav").arg(text.size()));
            // -1 marks a step that failed.
            if (!s.open(clock) || s.file->Set(path, 1) != kOk || !s.speak(text) ||
                s.file->Flush() != kOk)
                return -1.0;
            return voicedSeconds(wavSamples(path), kEngineSampleRate);
        };
        const QString time = QStringLiteral("The time is now, a quarter past one in the morning.");
        const double inDomain = speakToFile(time);
        const double mixed =
            speakToFile(time + QStringLiteral(" Hello world, bananas are yellow."));
        const double outOfDomain = speakToFile(QStringLiteral("Hello world, bananas are yellow."));
        QVERIFY2(inDomain > 1.0, qPrintable(QString::number(inDomain)));
        QVERIFY2(std::abs(mixed - inDomain) < 0.15, qPrintable(QString::number(mixed - inDomain)));
        QVERIFY2(outOfDomain < 0.05, qPrintable(QString::number(outOfDomain)));

        FileSession s;
        QVERIFY(s.open(clock));
        quint16 pitch = 0;
        quint32 speed = 0;
        // The limited-domain voice reports pitch and speed as unsupported.
        QCOMPARE(s.engine->Attributes()->PitchGet(&pitch), int(kErrNotSupported));
        QCOMPARE(s.engine->Attributes()->SpeedGet(&speed), int(kErrNotSupported));
    }

    void unsayableTextStillEnds_data()
    {
        QTest::addColumn<QByteArray>("voice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("flags");
        // Each voice gets a symbols-only text and an empty tagged text; three more rows cover tags
        // alone, a long unsayable word, and NUL with control characters.
        for (const FliteVoice& v : FliteVoices()) {
            QTest::addRow("%s: symbols", v.fliteName)
                << QByteArray(v.fliteName) << QStringLiteral("!!! ??? ... ★ → © -- ;;") << 0u;
            QTest::addRow("%s: empty tagged", v.fliteName)
                << QByteArray(v.fliteName) << QString() << quint32(kTextDataTagged);
        }
        QTest::newRow("only tags") << QByteArray("kal") << QStringLiteral("\\rst\\\\spd=300\\")
                                   << quint32(kTextDataTagged);
        // Each of 200 spaces is replaced by a 10-letter string, giving a single 2000-character
        // word.
        QTest::newRow("a word it can only spell, 2 KB long")
            << QByteArray("slt")
            << QString(200, QLatin1Char(' '))
                   .replace(QLatin1Char(' '), QStringLiteral("qzxkvbnmpl"))
            << 0u;
        QTest::newRow("NUL and controls")
            << QByteArray("slt") << QStringLiteral("\u0000\u0001\t\n") << 0u;
    }
    // Even when nothing can be said, the engine must finish with exactly one textDone and one
    // stop.
    void unsayableTextStillEnds()
    {
        QFETCH(QByteArray, voice);
        QFETCH(QString, text);
        QFETCH(quint32, flags);
        FileSession s;
        QVERIFY(s.open(voiceNamed(voice.constData())));
        QVERIFY(s.speak(text, flags));
        QCOMPARE(s.recorder.count(QStringLiteral("textDone")), 1);
        QCOMPARE(s.recorder.count(QStringLiteral("stop")), 1);
    }

    // Non-numeric speed and pause tags are ignored. An oversized pitch clamps to pitchMax, a
    // volume of 70000 ends as full volume 0xFFFFFFFF, and a speed of 0 clamps to speedMin, while
    // the final empty volume tag changes nothing. The test also checks that tags are never
    // reported as words.
    void badTagsAreClampedOrIgnored()
    {
        const FliteVoice& v = voiceNamed("kal16");
        FileSession s;
        QVERIFY(s.open(v));
        const QString text =
            QStringLiteral("\\spd=abc\\Hello \\pit=99999999999999999999\\there \\vol=70000\\friend "
                           "\\pau=abc\\ \\spd=0\\ \\pau=4294967295\\ \\mrk=42\\end \\vol=\\");
        QVERIFY(s.speak(text, kTextDataTagged));
        ITTSAttributes* a = s.engine->Attributes();
        quint16 pitch = 0;
        quint32 speed = 0, volume = 0;
        a->PitchGet(&pitch);
        a->SpeedGet(&speed);
        a->VolumeGet(&volume);
        QCOMPARE(pitch, v.pitchMax);
        QCOMPARE(speed, v.speedMin);
        QCOMPARE(volume, 0xFFFFFFFFu);
        const auto changed = s.recorder.values(QStringLiteral("attrib"));
        // One notification per attribute actually changed, in the order the tags change them:
        // pitch, then volume, then speed.
        QCOMPARE(changed,
                 (std::vector<quint32>{kAttributePitch, kAttributeVolume, kAttributeSpeed}));
        QCOMPARE(s.recorder.values(QStringLiteral("mark")), std::vector<quint32>{42});
        QStringList spoken;
        for (quint32 offset : s.recorder.values(QStringLiteral("word")))
            spoken << wordAt(text, int(offset));
        QCOMPARE(spoken, (QStringList{QStringLiteral("Hello"), QStringLiteral("there"),
                                      QStringLiteral("friend"), QStringLiteral("end")}));
    }

    void wavFileIsCompleteAfterFlush_data()
    {
        QTest::addColumn<int>("realTime");
        QTest::newRow("as fast as possible") << 0;
        QTest::newRow("real time") << 0x0100;
        // 0x0100 is real-time pacing and 0x0400 four times faster, as the row names say.
        QTest::newRow("four times") << 0x0400;
    }
    // Checks that after Flush the header holds the engine rate as 16-bit mono and the file size is
    // the header plus dataBytes. Paced output must take at least 80 % of its audio's length
    // divided by the factor. For example, 3 s of audio at 0x0400 must take more than 0.8 * 3 * 256
    // / 1024 = 0.6 s.
    void wavFileIsCompleteAfterFlush()
    {
        QFETCH(int, realTime);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.WAV"));
        FileSession s;
        QVERIFY(s.open(voiceNamed("slt")));
        QCOMPARE(s.file->Set(path, 1), int(kOk));
        QCOMPARE(s.file->RealTimeSet(quint16(realTime)), int(kOk));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(s.speak(QStringLiteral("Hello there, this is a file.")));
        const double elapsed = clock.elapsed() / 1000.0;
        QCOMPARE(s.file->Flush(), int(kOk));
        tw::CanonicalWavHeader header;
        QVERIFY(tw::ReadCanonicalWavHeader(path, &header));
        QCOMPARE(header.format, (tw::PcmFormat{kEngineSampleRate, 1, 16}));
        QCOMPARE(QFileInfo(path).size(), qint64(tw::kCanonicalWavHeaderSize) + header.dataBytes);
        // 16-bit mono has 2 bytes per sample, so bytes / 2 / rate gives seconds.
        const double seconds = header.dataBytes / 2.0 / kEngineSampleRate;
        QVERIFY(seconds > 1.0);
        QVERIFY(voicedSeconds(wavSamples(path), kEngineSampleRate) > 0.5);
        // Paced output takes at least the audio's length divided by the factor.
        if (realTime)
            QVERIFY2(elapsed > 0.8 * seconds * 256 / realTime,
                     qPrintable(QStringLiteral("%1 s for %2 s").arg(elapsed).arg(seconds)));
    }

    // Utterances are converted and written while the next one is
    // synthesised: a bookmark between them must still come after every word
    // before it and before every word after it.
    void bookmarksKeepTheirPlaceAmongTheWords_data()
    {
        QTest::addColumn<QByteArray>("voice");
        QTest::newRow("8 kHz") << QByteArray("kal");
        QTest::newRow("16 kHz") << QByteArray("kal16");
    }
    // marks holds the offsets of the two \mrk tags. The marks must arrive as 1 then 2, and each
    // word's offset must lie after the last mark seen and before the next one. The text has twelve
    // words in all.
    void bookmarksKeepTheirPlaceAmongTheWords()
    {
        QFETCH(QByteArray, voice);
        const QString text = QStringLiteral("One two three, four five. \\mrk=1\\Six seven eight. "
                                            "Nine ten. \\mrk=2\\\\pau=200\\Eleven twelve.");
        QTemporaryDir dir;
        FileSession s;
        QVERIFY(s.open(voiceNamed(voice.constData())));
        QCOMPARE(s.file->Set(dir.filePath(QStringLiteral("marks.wav")), 1), int(kOk));
        QVERIFY(s.speak(text, kTextDataTagged));
        const qsizetype marks[] = {text.indexOf(QStringLiteral("\\mrk=1")),
                                   text.indexOf(QStringLiteral("\\mrk=2"))};
        int marksSeen = 0;
        int words = 0;
        for (const Recorder::Event& e : s.recorder.events) {
            if (e.kind == QLatin1String("mark")) {
                QCOMPARE(e.value, quint32(marksSeen + 1));
                ++marksSeen;
            } else if (e.kind == QLatin1String("word")) {
                ++words;
                const qsizetype offset = e.value;
                QVERIFY2(marksSeen == 2 || offset < marks[marksSeen],
                         qPrintable(QStringLiteral("word at %1 after mark %2").arg(offset).arg(marksSeen)));
                QVERIFY2(marksSeen == 0 || offset > marks[marksSeen - 1],
                         qPrintable(QStringLiteral("word at %1 before mark %2").arg(offset).arg(marksSeen)));
            }
        }
        QCOMPARE(marksSeen, 2);
        QCOMPARE(words, 12);
    }

    // Rows give a missing folder, an existing directory and an empty path; each must be rejected
    // by Set with kErrFile.
    void unwritableWavPathIsAnErrorAndReadingStillEnds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing folder") << QStringLiteral("/nonexistent/folder/out.wav");
        QTest::newRow("a folder") << QDir::tempPath();
        QTest::newRow("empty") << QString();
    }
    void unwritableWavPathIsAnErrorAndReadingStillEnds()
    {
        QFETCH(QString, path);
        FileSession s;
        QVERIFY(s.open(voiceNamed("kal")));
        QCOMPARE(s.file->Set(path, 1), int(kErrFile));
        // Reading still completes, and Flush with nothing written still reports kOk.
        QVERIFY(s.speak(QStringLiteral("Nothing is written.")));
        QCOMPARE(s.file->Flush(), int(kOk));
    }

    // After the first engine is unregistered and released, a second engine from the same
    // enumerator must hand out a different key and reject the old key with kErrNotRegistered. The
    // first recorder must get no further stop, and "Second." yields a single word at offset 0.
    void twoEnginesInARowHaveTheirOwnSinkKeys()
    {
        auto enumerator = CreateEnumerator();
        const ModeId mode = voiceNamed("kal").mode.modeId;
        Recorder first, second;
        quint32 firstKey = 0, secondKey = 0;

        std::unique_ptr<ITTSCentral> engine;
        QCOMPARE(enumerator->Select(mode, CreateDeviceDestination(), &engine), int(kOk));
        QCOMPARE(engine->Register(&first, &firstKey), int(kOk));
        QCOMPARE(engine->TextData(QStringLiteral("First."), 0, &first), int(kOk));
        QVERIFY(first.waitFor(QStringLiteral("stop")));
        QCOMPARE(engine->UnRegister(firstKey), int(kOk));
        engine.reset();

        QCOMPARE(enumerator->Select(mode, CreateDeviceDestination(), &engine), int(kOk));
        QCOMPARE(engine->Register(&second, &secondKey), int(kOk));
        QVERIFY(secondKey != firstKey);
        QCOMPARE(engine->UnRegister(firstKey), int(kErrNotRegistered));
        QCOMPARE(engine->TextData(QStringLiteral("Second."), 0, &second), int(kOk));
        QVERIFY(second.waitFor(QStringLiteral("stop")));
        QCOMPARE(first.count(QStringLiteral("stop")), 1);
        QCOMPARE(second.values(QStringLiteral("word")), std::vector<quint32>{0});
        QCOMPARE(engine->UnRegister(secondKey), int(kOk));
    }

    // Pausing after the second word is expected to send a stop, and no word may be reported more
    // than 150 ms after the pause. Resume must continue the same reading, with each word of the
    // text once and in order, a second start, but only one textStarted and one textDone.
    void pauseAndResumeContinueTheSameReading()
    {
        const QString text = QStringLiteral("one two three four five six seven eight nine ten");
        Recorder r;
        quint32 key = 0;
        std::unique_ptr<ITTSCentral> engine;
        QCOMPARE(CreateEnumerator()->Select(voiceNamed("kal16").mode.modeId,
                                            CreateDeviceDestination(), &engine),
                 int(kOk));
        QCOMPARE(engine->Register(&r, &key), int(kOk));
        QCOMPARE(engine->TextData(text, 0, &r), int(kOk));
        QVERIFY(r.waitFor(QStringLiteral("word"), 2));
        QCOMPARE(engine->AudioPause(), int(kOk));
        const qint64 pausedAt = r.now();
        QVERIFY(r.waitFor(QStringLiteral("stop"))); // pausing stops the audio
        // Waiting 700 ms gives any word reported while paused time to appear in the log.
        QTest::qWait(700);
        for (const Recorder::Event& e : r.events)
            QVERIFY2(e.kind != QLatin1String("word") || e.atMs < pausedAt + 150,
                     "a word was reported while paused");
        QCOMPARE(engine->AudioResume(), int(kOk));
        QVERIFY(r.waitFor(QStringLiteral("stop"), 2));
        QStringList spoken;
        for (quint32 offset : r.values(QStringLiteral("word")))
            spoken << wordAt(text, int(offset));
        QCOMPARE(spoken, text.split(QLatin1Char(' ')));
        QCOMPARE(r.count(QStringLiteral("start")), 2);
        QCOMPARE(r.count(QStringLiteral("textStarted")), 1);
        QCOMPARE(r.count(QStringLiteral("textDone")), 1);
        QVERIFY(r.allOnOwnerThread());
    }

    // Two texts are queued, and a reset comes after the first word. There must be a single stop, a
    // textDone for each text, no word after the reset time, and fewer words than the ten of one
    // text. The engine must then speak "again" as one more word at offset 0.
    void resetStopsAtOnceAndTheEngineSpeaksAgain()
    {
        const QString text = QStringLiteral("one two three four five six seven eight nine ten");
        Recorder r;
        quint32 key = 0;
        std::unique_ptr<ITTSCentral> engine;
        QCOMPARE(CreateEnumerator()->Select(voiceNamed("kal").mode.modeId,
                                            CreateDeviceDestination(), &engine),
                 int(kOk));
        QCOMPARE(engine->Register(&r, &key), int(kOk));
        QCOMPARE(engine->TextData(text, 0, &r), int(kOk));
        QCOMPARE(engine->TextData(text, 0, &r), int(kOk));
        QVERIFY(r.waitFor(QStringLiteral("word")));
        QCOMPARE(engine->AudioReset(), int(kOk));
        const qint64 resetAt = r.now();
        QVERIFY(r.waitFor(QStringLiteral("stop")));
        QTest::qWait(500);
        for (const Recorder::Event& e : r.events)
            QVERIFY2(e.kind != QLatin1String("word") || e.atMs <= resetAt,
                     "a word of discarded text was reported");
        QCOMPARE(r.count(QStringLiteral("stop")), 1);
        QCOMPARE(r.count(QStringLiteral("textDone")), 2);
        const int words = r.count(QStringLiteral("word"));
        QVERIFY(words < 10);

        QCOMPARE(engine->TextData(QStringLiteral("again"), 0, &r), int(kOk));
        QVERIFY(r.waitFor(QStringLiteral("stop"), 2));
        QCOMPARE(r.count(QStringLiteral("word")), words + 1);
        QCOMPARE(r.values(QStringLiteral("word")).back(), 0u);
    }

    void releasingWhilePausedDoesNotHang()
    {
        // The worker is blocked writing into the paused device's full queue.
        Recorder r;
        quint32 key = 0;
        std::unique_ptr<ITTSCentral> engine;
        QCOMPARE(CreateEnumerator()->Select(voiceNamed("slt").mode.modeId,
                                            CreateDeviceDestination(), &engine),
                 int(kOk));
        QCOMPARE(engine->Register(&r, &key), int(kOk));
        QCOMPARE(engine->TextData(QStringLiteral("First sentence here. A second sentence to "
                                                 "fill the queue. And a third one."),
                                  0, &r),
                 int(kOk));
        QVERIFY(r.waitFor(QStringLiteral("word")));
        QCOMPARE(engine->AudioPause(), int(kOk));
        // Waiting lets the worker fill the paused device's queue and block.
        QTest::qWait(300);
        // Destroying the engine while its worker is blocked must return; if it does not, the test
        // hangs here.
        engine.reset();
        QTest::qWait(100);
        // No textDone means the reading was abandoned rather than completed.
        QCOMPARE(r.count(QStringLiteral("textDone")), 0);
    }

    void releasingFromAStopNotificationIsSafe()
    {
        // The driver releases the engine when its audio stops.
        struct Releaser : Recorder
        {
            std::unique_ptr<ITTSCentral>* engine = nullptr;
            void AudioStop(quint64 t) override
            {
                Recorder::AudioStop(t);
                // Resets the unique_ptr the test holds, destroying the engine from inside its own
                // callback.
                engine->reset();
            }
        } r;
        std::unique_ptr<ITTSCentral> engine;
        r.engine = &engine;
        quint32 key = 0;
        QCOMPARE(CreateEnumerator()->Select(voiceNamed("kal").mode.modeId,
                                            CreateDeviceDestination(), &engine),
                 int(kOk));
        QCOMPARE(engine->Register(&r, &key), int(kOk));
        QCOMPARE(engine->TextData(QStringLiteral("Short."), 0, &r), int(kOk));
        QVERIFY(r.waitFor(QStringLiteral("stop")));
        // An empty pointer shows the callback ran. The wait below checks that no second stop
        // follows after the engine is gone.
        QVERIFY(!engine);
        QTest::qWait(200);
        QCOMPARE(r.count(QStringLiteral("stop")), 1);
    }
};

// A QCoreApplication event loop is all that queued notifications and waitFor need here.
QTEST_GUILESS_MAIN(TestSpeech4Engine)
#include "tst_speech4engine.moc"
