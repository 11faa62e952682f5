/*
 * Runs an EspeakVoice against the audio device and against WAV files, with VoiceProbe recording
 * its events. The tests cover the voice list and the default voice, word-event offsets in the
 * source text, event timing against playback, purge, pause, queueing and sync speaking, the
 * event-interest filter, output redirection and its errors, rate and volume limits, device
 * failure, and a random sequence of controls. renderToFile points the output at a WavFileStream
 * for one text and then restores the previous output. samplesOf and peakOf read the result back
 * with libsndfile for the audio checks.
 */
#include "VoiceProbe.h"

#include "platform/speech5/EspeakVoice.h"
#include "platform/wav/WavFormats.h"
#include "platform/wav/WavHeader.h"
#include "platform/wav/WavWriter.h"
#include "platform/audio/AudioDevice.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>
#include <sys/resource.h>

#include <csignal>

#include <cmath>

using tw::EspeakVoice;
using tw::VoiceEventKind;
using Kinds = QList<tw::VoiceEventKind>;

namespace {

constexpr int kAsync = EspeakVoice::SpeakAsync;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// A voice that reports every event.
struct TestVoice
{
    // voice is declared before probe, so it is built first for probe{voice} and destroyed after
    // the probe.
    EspeakVoice voice;
    VoiceProbe probe{voice};

    TestVoice()
    {
        QString error;
        // Asks for every kind of event, both to be queued and to notify. If create fails, only a
        // warning is printed, and the test's checks then fail on their own.
        if (voice.create(&error) == tw::kVoiceOk)
            voice.setInterest(tw::kAllTtsEvents, tw::kAllTtsEvents);
        else
            qWarning("%s", qPrintable(error));
    }
};

// Renders `text` into a WAV file with the voice's output redirected the way
// the file-output steps do it.
int renderToFile(EspeakVoice& voice, const QString& text, const QString& path, int formatIndex,
                 quint32* stream = nullptr)
{
    auto file = std::make_shared<tw::WavFileStream>();
    // An unbound stream or a bad path returns the negative result before the voice's output is
    // touched.
    int result = file->bindToFile(path, tw::WavFormatAt(formatIndex));
    if (result < 0)
        return result;
    // The current output is saved so that it can be put back after the file is written.
    const auto previous = voice.outputStream();
    if ((result = voice.setOutput(file, true)) < 0)
        return result;
    if ((result = voice.speak(text, kAsync, stream)) < 0)
        return result;
    // The previous output is restored only after waitUntilDone returns, so the whole text goes to
    // the file. This also blocks the caller, which means no notification is handled during the
    // render.
    voice.waitUntilDone(-1);
    voice.setOutput(previous, false);
    // The close result is what the caller gets, so a write failure during speech shows up here as
    // kVoiceErrStream.
    return file->close();
}

std::vector<short> samplesOf(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    // A file that cannot be opened gives an empty vector, and so a peak of 0.
    if (!file)
        return {};
    // sf_readf_short reads whole frames with the channels interleaved, so the buffer holds frames
    // × channels samples.
    std::vector<short> samples(size_t(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

int peakOf(const std::vector<short>& samples)
{
    int peak = 0;
    // The sample is widened to int before abs, so -32768 becomes 32768 without overflow.
    for (short s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

QStringList selectedTexts(const QString& text, const QList<VoiceProbe::Seen>& words)
{
    QStringList out;
    // Gives, for each word event, the part of the text its offset and length select.
    for (const auto& w : words)
        out.append(text.mid(w.event.offset, w.event.length));
    return out;
}

} // namespace

class TestEspeakVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Voice ids must be unique and none may start with "mb/"; each token's description must equal
    // its name.
    void tokensAreSelectableVoicesDescribedByName()
    {
        TestVoice t;
        const QList<tw::VoiceToken> tokens = t.voice.tokens();
        QVERIFY(!tokens.isEmpty());
        QSet<QString> ids;
        for (const tw::VoiceToken& token : tokens) {
            QVERIFY2(!token.id.startsWith(QLatin1String("mb/")), qPrintable(token.id));
            QVERIFY(!EspeakVoice::description(token).isEmpty());
            QCOMPARE(EspeakVoice::description(token), token.name);
            ids.insert(token.id);
        }
        QCOMPARE(ids.size(), tokens.size());

        tw::VoiceToken current;
        QCOMPARE(t.voice.getVoice(&current), int(tw::kVoiceOk));
        QVERIFY(tokens.contains(current));
        // The default speaks the user's language, or else English.
        const QString own = QLocale::system().name().section(u'_', 0, 0).toLower();
        if (own == QLatin1String("c") || own == QLatin1String("en"))
            QCOMPARE(current.name, QStringLiteral("English (Great Britain)"));
        else
            QVERIFY2(current.language.startsWith(own) || current.language.startsWith(QLatin1String("en")),
                     qPrintable(current.language));
        for (const tw::VoiceToken& token : {tokens.first(), tokens.last()}) {
            QCOMPARE(t.voice.setVoice(token), int(tw::kVoiceOk));
            QCOMPARE(t.voice.getVoice(&current), int(tw::kVoiceOk));
            QCOMPARE(current.name, token.name);
        }
        // An unknown voice is refused, and the voice chosen before it, tokens.last(), stays
        // current.
        QCOMPARE(t.voice.setVoice(tw::VoiceToken{QStringLiteral("mb/mb-nowhere"), QStringLiteral("X"), {}}),
                 int(tw::kVoiceErrNoSuchVoice));
        QCOMPARE(t.voice.getVoice(&current), int(tw::kVoiceOk));
        QCOMPARE(current, tokens.last());
    }

    void wordEventsSelectExactlyEachWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("three words") << utf8("abc def ghijk")
                                     << QStringList{utf8("abc"), utf8("def"), utf8("ghijk")};
        // The emoji gives no word, and the accented words must be selected whole across the line
        // break.
        QTest::newRow("accents, line break and emoji")
            << utf8("Zo\u00eb na\u00efve\ncaf\u00e9 \U0001F600 fin")
            << QStringList{utf8("Zo\u00eb"), utf8("na\u00efve"), utf8("caf\u00e9"), utf8("fin")};
        QTest::newRow("sentences and a CR LF")
            << utf8("First one. Second\r\nthird \u00fcber!")
            << QStringList{utf8("First"), utf8("one"), utf8("Second"), utf8("third"), utf8("\u00fcber")};
        // 300 repeats of "word " put the last two words after 1500 characters of text, to check
        // that offsets do not drift over a long sentence.
        QTest::newRow("after a long first sentence")
            << QString(QStringLiteral("word ")).repeated(300) + utf8(". Ending \u00e9t\u00e9")
            << QStringList{utf8("Ending"), utf8("\u00e9t\u00e9")};
    }
    void wordEventsSelectExactlyEachWord()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        TestVoice t;
        QTemporaryDir dir;
        quint32 stream = 0;
        // Format 18 is the voice's own 22 kHz mono format, so the file needs no conversion.
        QCOMPARE(renderToFile(t.voice, text, dir.filePath(QStringLiteral("w.wav")), 18, &stream),
                 int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));

        const QStringList selected = selectedTexts(text, t.probe.words(stream));
        for (const auto& w : t.probe.words(stream)) {
            // Each selection must lie inside the text, have no white space at its ends, and not
            // begin on a low surrogate, that is, inside a surrogate pair.
            QVERIFY(w.event.offset >= 0 && w.event.offset + w.event.length <= text.size());
            const QString part = text.mid(w.event.offset, w.event.length);
            QVERIFY2(!part.trimmed().isEmpty() && part.trimmed() == part, qPrintable(part));
            QVERIFY(!text[w.event.offset].isLowSurrogate());
        }
        // Every expected word is selected exactly, in order.
        qsizetype from = 0;
        // Expected words must appear in order; extra selections between them are allowed.
        for (const QString& word : words) {
            const qsizetype at = selected.indexOf(word, from);
            QVERIFY2(at >= 0, qPrintable(word + QLatin1String(" not in ") + selected.join(u'|')));
            from = at + 1;
        }
    }

    void thirdWordOfAbcDefGhijk()
    {
        TestVoice t;
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("abc def ghijk"), kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));
        const auto words = t.probe.words(stream);
        QCOMPARE(words.size(), 3);
        // "abc " and "def " take 8 characters, so "ghijk" starts at offset 8 and is 5 long.
        QCOMPARE(words[2].event.offset, 8);
        QCOMPARE(words[2].event.length, 5);
        QCOMPARE(t.probe.kinds(stream),
                 (Kinds{VoiceEventKind::StartInputStream, VoiceEventKind::WordBoundary,
                        VoiceEventKind::WordBoundary, VoiceEventKind::WordBoundary,
                        VoiceEventKind::EndInputStream}));
    }

    // After the first word, the rate is raised to the maximum, 10, while the text is still being
    // spoken.
    void rateChangeReachesSpeechInProgress()
    {
        TestVoice t;
        const QString sentence = QStringLiteral("one two three four five six seven eight. ");
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(sentence + sentence + sentence, kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForWords(1, 2000));
        QCOMPARE(t.voice.setRate(10), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));
        const auto words = t.probe.words(stream);
        // Three sentences of eight words give 24 word events.
        QCOMPARE(words.size(), 24);
        // Word 1 to 8 of the first sentence against the same of the last.
        const qint64 first = words[7].event.audioFrame - words[0].event.audioFrame;
        // words[0..7] belong to the first sentence and words[16..23] to the last; the last must
        // take under half the frames of the first.
        const qint64 last = words[23].event.audioFrame - words[16].event.audioFrame;
        QVERIFY2(last * 2 < first, qPrintable(QStringLiteral("%1 vs %2 frames").arg(last).arg(first)));
    }

    void eventsArriveWhenPlaybackReachesThem()
    {
        TestVoice t;
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("one two three four five six seven"), kAsync, &stream),
                 int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));
        // Each event arrives once its sample has been handed to the device,
        // and within two device buffers (and the owner's reaction) of it.
        for (const auto& s : t.probe.seen) {
            // played is read when the event is drained, so it can be no earlier than the event's
            // frame and, by the allowance here, at most 1024 frames later.
            QVERIFY2(s.played >= s.event.audioFrame && s.played - s.event.audioFrame <= 1024,
                     qPrintable(QStringLiteral("event at frame %1 arrived at %2")
                                    .arg(s.event.audioFrame)
                                    .arg(s.played)));
        }
        const auto& start = t.probe.seen.first();
        QCOMPARE(start.event.kind, VoiceEventKind::StartInputStream);
        const auto& end = t.probe.seen.last();
        // The frame counts are at the voice's 22050 frames per second, so more than 22050 frames
        // is more than a second.
        QVERIFY(end.event.audioFrame - start.event.audioFrame > 22050);  // over a second of speech
        // The reports keep pace with the audio (the dummy driver's clock runs
        // up to 5% fast).
        const double audioMs = double(end.event.audioFrame - start.event.audioFrame) / 22.05;
        // Frames ÷ 22.05 gives milliseconds. For example, 44100 frames are 2000 ms of audio, and
        // the arrival times may then differ by up to 2000 / 10 + 30 = 230 ms.
        QVERIFY2(std::abs(double(end.ms - start.ms) - audioMs) <= audioMs / 10 + 30,
                 qPrintable(QStringLiteral("%1 ms heard for %2 ms of audio").arg(end.ms - start.ms).arg(audioMs)));
    }

    void textsWithoutWordsStillStartAndEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("punctuation") << QStringLiteral("?!... ,;");
        QTest::newRow("white space") << QStringLiteral("  \n\t \r\n ");
        // Control characters with a NUL among them, then a word, so the text still has something
        // to speak.
        QString controls = QStringLiteral("a");
        controls += QChar(0);
        controls += QStringLiteral("\x01\x1b[0m\x7f b");
        QTest::newRow("control characters") << controls;
        // A lone low surrogate at the start and a lone high surrogate at the end.
        QString surrogates;
        surrogates += QChar(0xDC00);
        surrogates += QStringLiteral("ab ");
        surrogates += QChar(0xD83D);
        QTest::newRow("unpaired surrogates") << surrogates;
    }
    void textsWithoutWordsStillStartAndEnd()
    {
        QFETCH(QString, text);
        TestVoice t;
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(text, kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));
        const Kinds kinds = t.probe.kinds(stream);
        QCOMPARE(kinds.first(), VoiceEventKind::StartInputStream);
        QCOMPARE(kinds.last(), VoiceEventKind::EndInputStream);
        // Every such text must give one start, exactly one end, and no word ranges outside the
        // text.
        QCOMPARE(kinds.count(VoiceEventKind::EndInputStream), 1);
        for (const auto& w : t.probe.words(stream))
            QVERIFY(w.event.offset >= 0 && w.event.offset + w.event.length <= text.size());
        QVERIFY(!t.voice.isSpeaking());
    }

    void purgeStopsAtOnceAndEndsNothing()
    {
        TestVoice t;
        // A 1 MB document: speech must start at once and stop at once.
        const QString big = QStringLiteral("This is a sentence of a long document. ").repeated(26000);
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(big, kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForWords(2, 2000));
        QCOMPARE(t.voice.purge(), int(tw::kVoiceOk));
        QVERIFY(!t.voice.isSpeaking());
        QCOMPARE(t.voice.waitUntilDone(0), int(tw::kVoiceOk));
        // After purge nothing more may arrive, not even the purged stream's end event.
        const auto countAfterPurge = t.probe.seen.size();
        QTest::qWait(400);
        QCOMPARE(t.probe.seen.size(), countAfterPurge);
        QVERIFY(!t.probe.has(VoiceEventKind::EndInputStream, stream));

        quint32 next = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("abc"), kAsync, &next), int(tw::kVoiceOk));
        // Stream numbers keep rising after a purge, so a new stream is never taken for the old
        // one.
        QVERIFY(next > stream);
        QVERIFY(t.probe.waitForEnd(next));
    }

    void purgeBeforeSpeakReplacesWhatIsSpoken()
    {
        TestVoice t;
        quint32 first = 0;
        quint32 second = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("one two three four five six seven eight"), kAsync, &first),
                 int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForWords(1, 2000));
        QCOMPARE(t.voice.speak(QStringLiteral("abc"), kAsync | EspeakVoice::PurgeBeforeSpeak, &second),
                 int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(second));
        // The extra wait gives a late end event for the first stream time to show up.
        QTest::qWait(200);
        QVERIFY(!t.probe.has(VoiceEventKind::EndInputStream, first));
    }

    void queuedStreamsPlayInTurn()
    {
        TestVoice t;
        quint32 first = 0;
        quint32 second = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("one"), kAsync, &first), int(tw::kVoiceOk));
        QCOMPARE(t.voice.speak(QStringLiteral("two"), kAsync, &second), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(second));
        QList<quint32> order;
        for (const auto& s : t.probe.seen)
            if (s.event.kind == VoiceEventKind::StartInputStream || s.event.kind == VoiceEventKind::EndInputStream)
                order.append(s.event.streamNumber);
        // The second stream starts only after the first one has ended.
        QCOMPARE(order, (QList<quint32>{first, first, second, second}));
    }

    void pauseHoldsSpeechUntilResume()
    {
        TestVoice t;
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("one two three four five six seven"), kAsync, &stream),
                 int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForWords(1, 2000));
        QCOMPARE(t.voice.pause(), int(tw::kVoiceOk));
        // The first wait lets events already on their way arrive before the count is taken; after
        // that, no event may come in for 600 ms.
        QTest::qWait(100);
        const auto held = t.probe.seen.size();
        QTest::qWait(600);
        QCOMPARE(t.probe.seen.size(), held);
        QVERIFY(t.voice.isSpeaking());
        // While paused, the voice counts as speaking, and a short waitUntilDone reports
        // kVoiceFalse instead of finishing.
        QCOMPARE(t.voice.waitUntilDone(50), int(tw::kVoiceFalse));
        QCOMPARE(t.voice.resume(), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));
        // After resume, all seven words are reported, so pausing lost none.
        QCOMPARE(t.probe.words(stream).size(), 7);
    }

    void synchronousSpeakReturnsWhenSpoken()
    {
        TestVoice t;
        QCOMPARE(t.voice.speak(QStringLiteral("abc"), EspeakVoice::SpeakSync), int(tw::kVoiceOk));
        QVERIFY(!t.voice.isSpeaking());
    }

    void aBurstOfEventsNeedsOneNotification()
    {
        // While the owner is blocked (rendering to a file) every event is
        // queued; the one notification then drains them all.
        TestVoice t;
        QTemporaryDir dir;
        quint32 stream = 0;
        QCOMPARE(renderToFile(t.voice, QStringLiteral("a b c d e f g h i j k l m n o p"),
                              dir.filePath(QStringLiteral("b.wav")), 18, &stream),
                 int(tw::kVoiceOk));
        // renderToFile blocked this thread in waitUntilDone, so no notification was handled during
        // the render.
        QCOMPARE(t.probe.notifications, 0);
        QVERIFY(t.probe.waitForEnd(stream));
        // The one notification drains the whole queue: all 16 letters and the stream's end.
        QCOMPARE(t.probe.notifications, 1);
        QVERIFY(t.probe.words(stream).size() >= 16);
        QTest::qWait(50);
        // After the queue is emptied, no further signal follows.
        QCOMPARE(t.probe.notifications, 1);
    }

    void interestFiltersTheQueue()
    {
        TestVoice t;
        // Only EndInputStream is queued or notified; TestVoice had asked for every kind.
        const quint64 ends = tw::VoiceEventBit(VoiceEventKind::EndInputStream);
        QCOMPARE(t.voice.setInterest(ends, ends), int(tw::kVoiceOk));
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("abc def"), kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));
        QCOMPARE(t.probe.kinds(stream), Kinds{VoiceEventKind::EndInputStream});
    }

    void rendersEachFileFormat_data()
    {
        QTest::addColumn<int>("index");
        // The indexes pick four entries of the WAV format table; the row names describe them.
        QTest::newRow("8kHz 8 Bit Mono") << 0;
        QTest::newRow("11kHz 16 Bit Stereo") << 7;
        QTest::newRow("22kHz 16 Bit Mono (own format)") << 18;
        QTest::newRow("48kHz 16 Bit Stereo") << 35;
    }
    void rendersEachFileFormat()
    {
        QFETCH(int, index);
        TestVoice t;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("speech.WAV"));
        quint32 stream = 0;
        QCOMPARE(renderToFile(t.voice, QStringLiteral("Hello world, this is Tellwick."), path, index, &stream),
                 int(tw::kVoiceOk));
        tw::CanonicalWavHeader header;
        QVERIFY(tw::ReadCanonicalWavHeader(path, &header));
        QCOMPARE(header.format, tw::WavFormatAt(index));
        // A canonical WAV header takes 44 bytes, so the file size must be the data size plus 44.
        QCOMPARE(qint64(header.dataBytes) + 44, QFileInfo(path).size());

        // The file holds exactly the voice's output, converted: its length
        // matches the end event's position in the voice's own samples.
        QVERIFY(t.probe.waitForEnd(stream));
        const qint64 voiceFrames = t.probe.seen.last().event.audioFrame;
        QVERIFY(voiceFrames > 22050);
        const qint64 fileFrames = header.dataBytes / header.format.bytesPerFrame();
        // The voice's frames are scaled from 22050 Hz to the file's rate. For example, 44100 voice
        // frames at 8000 Hz give 16000 frames, and the file may differ from that by one frame.
        const qint64 expected = std::llround(double(voiceFrames) * header.format.sampleRate / 22050.0);
        QVERIFY2(qAbs(fileFrames - expected) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(fileFrames).arg(expected)));
        // A peak over 1000 shows the file holds speech and not silence.
        QVERIFY(peakOf(samplesOf(path)) > 1000);
        // The voice speaks to the device again afterwards.
        QVERIFY(!std::dynamic_pointer_cast<tw::WavFileStream>(t.voice.outputStream()));
    }

    void outputStreamReportsItsFormat()
    {
        TestVoice t;
        QCOMPARE(tw::WavFormatIndexOf(t.voice.outputStream()->format()), 18);
        auto file = std::make_shared<tw::WavFileStream>();
        QTemporaryDir dir;
        QCOMPARE(file->bindToFile(dir.filePath(QStringLiteral("f.wav")), tw::WavFormatAt(5)), int(tw::kVoiceOk));
        QCOMPARE(t.voice.setOutput(file, true), int(tw::kVoiceOk));
        QCOMPARE(tw::WavFormatIndexOf(t.voice.outputStream()->format()), 5);
        // Passing a null output restores the device output and its format 18.
        QCOMPARE(t.voice.setOutput(nullptr, false), int(tw::kVoiceOk));
        QCOMPARE(tw::WavFormatIndexOf(t.voice.outputStream()->format()), 18);
    }

    void outputRedirectionErrors()
    {
        TestVoice t;
        QTemporaryDir dir;
        auto unbound = std::make_shared<tw::WavFileStream>();
        // A stream that was never bound to a file is refused as a bad argument.
        QCOMPARE(t.voice.setOutput(unbound, true), int(tw::kVoiceErrArgument));

        auto nowhere = std::make_shared<tw::WavFileStream>();
        const QString badPath = dir.filePath(QStringLiteral("missing/folder/out.wav"));
        QCOMPARE(nowhere->bindToFile(badPath, tw::WavFormatAt(18)), int(tw::kVoiceErrStream));
        QVERIFY(nowhere->errorText().contains(badPath));

        quint32 stream = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("one two three four five"), kAsync, &stream), int(tw::kVoiceOk));
        auto file = std::make_shared<tw::WavFileStream>();
        QCOMPARE(file->bindToFile(dir.filePath(QStringLiteral("x.wav")), tw::WavFormatAt(18)), int(tw::kVoiceOk));
        // The output cannot be changed while the voice is speaking; it can be after purge.
        QCOMPARE(t.voice.setOutput(file, true), int(tw::kVoiceErrBusy));
        t.voice.purge();
        QCOMPARE(t.voice.setOutput(file, true), int(tw::kVoiceOk));
    }

    void fileThatFillsUpEndsTheStreamAndReportsIt()
    {
        // A file size limit makes the writes fail part-way, as a full disk
        // does: the stream must still end and the failure must be reported.
        TestVoice t;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.wav"));
        auto file = std::make_shared<tw::WavFileStream>();
        QCOMPARE(file->bindToFile(path, tw::WavFormatAt(18)), int(tw::kVoiceOk));
        QCOMPARE(t.voice.setOutput(file, true), int(tw::kVoiceOk));
        // The soft file-size limit is set to 20000 bytes. SIGXFSZ is ignored so that going over
        // the limit makes the write fail instead of ending the process.
        struct rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        struct rlimit limited = old;
        limited.rlim_cur = 20000;
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        quint32 stream = 0;
        const int spoken = t.voice.speak(QStringLiteral("Some words to write. ").repeated(20), kAsync, &stream);
        const int waited = t.voice.waitUntilDone(10000);
        const int closed = file->close();
        // The limit and handler are restored before any QCOMPARE, because a failing QCOMPARE
        // returns at once and would leave them in place.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        QCOMPARE(spoken, int(tw::kVoiceOk));
        QCOMPARE(waited, int(tw::kVoiceOk));
        // The write failure reaches the caller through close, with the file's path in the error
        // text, and the stream still gets its end event.
        QCOMPARE(closed, int(tw::kVoiceErrStream));
        QVERIFY2(file->errorText().contains(path), qPrintable(file->errorText()));
        QVERIFY(t.probe.waitForEnd(stream));
        QCOMPARE(t.voice.setOutput(nullptr, false), int(tw::kVoiceOk));
    }

    void rateAndVolumeShapeTheAudio()
    {
        TestVoice t;
        QTemporaryDir dir;
        const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog.");
        std::map<int, size_t> lengths;
        for (int rate : {-10, 0, 10}) {
            QCOMPARE(t.voice.setRate(rate), int(tw::kVoiceOk));
            // File names use rate + 10, so they are r0, r10 and r20.
            const QString path = dir.filePath(QStringLiteral("r%1.wav").arg(rate + 10));
            QCOMPARE(renderToFile(t.voice, text, path, 18), int(tw::kVoiceOk));
            lengths[rate] = samplesOf(path).size();
        }
        // The slowest rate must give more than 1.5 times the samples of rate 0, and rate 0 more
        // than twice those of the fastest.
        QVERIFY(lengths[-10] > lengths[0] * 3 / 2);
        QVERIFY(lengths[0] > lengths[10] * 2);
        QCOMPARE(t.voice.setRate(0), int(tw::kVoiceOk));

        int peaks[3] = {};
        // Full volume is rendered before and after half volume, and the two peaks are averaged
        // against the one at half.
        const int volumes[3] = {100, 50, 100};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(t.voice.setVolume(volumes[i]), int(tw::kVoiceOk));
            const QString path = dir.filePath(QStringLiteral("v%1.wav").arg(volumes[i]));
            QCOMPARE(renderToFile(t.voice, text, path, 18), int(tw::kVoiceOk));
            peaks[i] = peakOf(samplesOf(path));
        }
        // eSpeak NG's output varies slightly from run to run: compare loosely.
        const double ratio = double(peaks[0] + peaks[2]) / 2 / peaks[1];
        QVERIFY2(ratio > 1.9 && ratio < 2.1, qPrintable(QStringLiteral("%1 %2 %3").arg(peaks[0]).arg(peaks[1]).arg(peaks[2])));
        QCOMPARE(t.voice.setVolume(0), int(tw::kVoiceOk));
        const QString silent = dir.filePath(QStringLiteral("v0.wav"));
        QCOMPARE(renderToFile(t.voice, text, silent, 18), int(tw::kVoiceOk));
        // Volume 0 must give samples that are all zero.
        QCOMPARE(peakOf(samplesOf(silent)), 0);
    }

    void outOfRangeProsodyIsRefused_data()
    {
        QTest::addColumn<bool>("isRate");
        QTest::addColumn<int>("value");
        // Rates from -10 to 10 and volumes from 0 to 100 are used elsewhere; these values lie just
        // outside those ranges.
        QTest::newRow("rate 11") << true << 11;
        QTest::newRow("rate -11") << true << -11;
        QTest::newRow("volume 101") << false << 101;
        QTest::newRow("volume -1") << false << -1;
    }
    void outOfRangeProsodyIsRefused()
    {
        QFETCH(bool, isRate);
        QFETCH(int, value);
        TestVoice t;
        t.voice.setRate(4);
        t.voice.setVolume(70);
        // A refused value must leave both earlier settings, 4 and 70, unchanged.
        QCOMPARE(isRate ? t.voice.setRate(value) : t.voice.setVolume(value), int(tw::kVoiceErrArgument));
        int rate = 0;
        int volume = 0;
        QCOMPARE(t.voice.getRate(&rate), int(tw::kVoiceOk));
        QCOMPARE(t.voice.getVolume(&volume), int(tw::kVoiceOk));
        QCOMPARE(rate, 4);
        QCOMPARE(volume, 70);
    }

    void deviceThatCannotOpenIsAnError()
    {
        const QByteArray old = qgetenv("SDL_AUDIODRIVER");
        // The driver variable is set before TestVoice is built; the inner scope destroys that
        // voice before the variable is restored.
        qputenv("SDL_AUDIODRIVER", "nonexistent");
        {
            TestVoice t;
            quint32 stream = 0;
            // The failure is reported when speak is called, with the driver's name in the error
            // text. No events follow, and the voice does not count as speaking.
            QCOMPARE(t.voice.speak(QStringLiteral("abc"), kAsync, &stream), int(tw::kVoiceErrAudio));
            QVERIFY2(t.voice.lastErrorText().contains(QStringLiteral("nonexistent")),
                     qPrintable(t.voice.lastErrorText()));
            QVERIFY(!t.voice.isSpeaking());
            QCOMPARE(t.voice.waitUntilDone(0), int(tw::kVoiceOk));
            QTest::qWait(50);
            QVERIFY(t.probe.seen.isEmpty());
        }
        qputenv("SDL_AUDIODRIVER", old);
        TestVoice t;
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("abc"), kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));
    }

    void alarmSoundPlaysBetweenReadings()
    {
        // The voice keeps its device open between readings; the alarm sound
        // must still play, and the voice speak again afterwards, on drivers
        // that give one device at a time (the tests' dummy driver).
        TestVoice t;
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("abc"), kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));

        QTemporaryDir dir;
        const QString alarm = dir.filePath(QStringLiteral("ringout.wav"));
        tw::WavWriter wav;
        // A short tone in format 31 is written to a file with WavWriter and then played through
        // PlaySoundFile while the voice still holds its device.
        QCOMPARE(wav.open(alarm, tw::WavFormatAt(31)), int(tw::kWavOk));
        const std::vector<qint16> tone(4410, 3000);
        QCOMPARE(wav.write(tone.data(), qint64(tone.size())), int(tw::kWavOk));
        QCOMPARE(wav.finish(), int(tw::kWavOk));
        QString error;
        QCOMPARE(tw::PlaySoundFile(alarm, &error, 5000), int(tw::kAudioOk));

        // Speaking after the alarm shows that the voice can use the device again.
        QCOMPARE(t.voice.speak(QStringLiteral("def"), kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream));
    }

    void anyOrderOfControlsNeitherHangsNorSticks()
    {
        TestVoice t;
        // The fixed seed makes the same 200 calls in every run; about one call in four is followed
        // by a wait under 20 ms.
        QRandomGenerator random(7);
        const QString text = QStringLiteral("one two three. four five six. ").repeated(20);
        for (int i = 0; i < 200; ++i) {
            switch (random.bounded(5)) {
            case 0: t.voice.speak(text, kAsync); break;
            case 1: t.voice.speak(text, kAsync | EspeakVoice::PurgeBeforeSpeak); break;
            case 2: t.voice.pause(); break;
            case 3: t.voice.resume(); break;
            case 4: t.voice.purge(); break;
            }
            if (random.bounded(4) == 0)
                QTest::qWait(random.bounded(20));
        }
        t.voice.purge();
        // resume undoes a pause the random calls may have left, so the voice must then speak "abc"
        // and end within 5 s.
        t.voice.resume();
        quint32 stream = 0;
        QCOMPARE(t.voice.speak(QStringLiteral("abc"), kAsync, &stream), int(tw::kVoiceOk));
        QVERIFY(t.probe.waitForEnd(stream, 5000));
        QVERIFY(!t.voice.isSpeaking());
    }

    void destroyingASpeakingVoiceIsClean()
    {
        auto t = std::make_unique<TestVoice>();
        t->voice.speak(QStringLiteral("A long text. ").repeated(1000), kAsync);
        QVERIFY(t->probe.waitForWords(1, 2000));
        t->voice.pause();
        // The voice is destroyed while speaking and paused. The probe goes first, and the wait
        // lets any notification already posted be handled; the test passes if this ends without a
        // crash or hang.
        t.reset();
        QTest::qWait(100);  // no queued notification reaches the dead voice
    }
};

// Runs the tests without a GUI; the .moc include is needed because Q_OBJECT is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestEspeakVoice)
#include "tst_espeakvoice.moc"
