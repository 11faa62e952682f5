// Rendering on every core: where the text is cut, the encoder's silence at
// the seams, and real renders by tellwick-piece workers compared with the
// serial render of `tellwick render -j 1` (eSpeak NG, LAME, ffmpeg).

#include "AudioProbe.h"
#include "export/mp3/Mp3Encoder.h"
#include "export/parallel/Mp3Frames.h"
#include "export/parallel/ParallelRender.h"
#include "export/parallel/PieceCutter.h"
#include "export/parallel/SeamTrim.h"
#include "platform/wav/WavFormats.h"
#include "platform/wav/WavWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <dirent.h>
#include <unistd.h>

using namespace tw;
using namespace tw::parallel;

namespace {

// The serial command line chooses its voice by this label, while parallel jobs and the worker take
// kVoiceId; both must name the same voice, or every serial-against-parallel comparison measures
// two voices.
const QString kVoiceLabel = QStringLiteral("English (America) (SAPI5)");
const QString kVoiceId = QStringLiteral("gmw/en-US");

QString bin(const QString& name)
{
    // Joins the name to the build's binary folder, fixed at compile time by TW_BUILD_BIN_DIR, so
    // both the tellwick command and the tellwick-piece worker run from the tree under test.
    return QStringLiteral(TW_BUILD_BIN_DIR "/") + name;
}

// Sentences of varied length; the same every time.
QString sentences(int count)
{
    // Eighteen words; the index below takes the seed modulo 18, so the list and that count must
    // change together.
    static const char* const words[] = {"the", "harbour", "ferry", "seven", "letters", "quiet",
                                        "grey",  "council", "read",  "every", "word",    "and",
                                        "asked", "for",     "more",  "lights", "along", "coast"};
    QString text;
    // A fixed seed advanced by a linear congruential step makes the text identical on every run,
    // so serial and parallel renders read the same words.
    unsigned seed = 7;
    for (int s = 0; s < count; ++s) {
        // The length comes from the seed before this sentence's words advance it: with seed 7 the
        // first sentence has 5 + 7 = 12 words; lengths range from 5 to 15.
        const int length = 5 + int(seed % 11);
        for (int w = 0; w < length; ++w) {
            seed = seed * 1103515245u + 12345u;
            QString word = QString::fromLatin1(words[(seed >> 8) % 18]);
            // Capitalises the first word of each sentence.
            if (w == 0)
                word[0] = word[0].toUpper();
            // Every word but the last is followed by a space, and the last by ". ", which gives
            // the cutter sentence ends to cut after.
            text += word + (w + 1 < length ? QStringLiteral(" ") : QStringLiteral(". "));
        }
    }
    // Drops the space after the final period.
    return text.trimmed();
}

// Decoded audio: 16-bit samples with the rate and channel count the caller passed, not values read
// back from ffmpeg.
struct Decoded
{
    std::vector<qint16> samples;
    int rate = 0;
    int channels = 1;
};

Decoded decode(const QString& path, int rate, int channels)
{
    QProcess ffmpeg;
    // ffmpeg downmixes to one channel and writes raw little-endian 16-bit samples to standard
    // output, keeping the file's own rate because no resampling is asked for.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"),
                  QStringLiteral("s16le"), QStringLiteral("-")});
    // Waits up to 120 s; if ffmpeg fails or writes nothing, the result holds no samples.
    ffmpeg.waitForFinished(120000);
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    Decoded d;
    d.rate = rate;
    d.channels = channels;
    // An odd trailing byte is dropped by the division, so the copy never reads past the data.
    d.samples.resize(size_t(raw.size() / 2));
    std::memcpy(d.samples.data(), raw.constData(), d.samples.size() * 2);
    return d;
}

// Root mean square over the half-open range [from, to), clamped to the buffer; an empty or
// inverted range gives 0.
double rms(const std::vector<qint16>& x, qint64 from, qint64 to)
{
    from = std::max<qint64>(0, from);
    to = std::min<qint64>(qint64(x.size()), to);
    if (to <= from)
        return 0;
    double sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(x[size_t(i)]) * x[size_t(i)];
    return std::sqrt(sum / double(to - from));
}

// The spoken stretches between pauses of 150 ms or more: the shape of a
// reading, which a render cut into pieces must keep.
struct Stretch
{
    qint64 start;
    qint64 length;
    double level;
};

// Scans 10 ms windows (rate / 100: 220 samples at 22050 Hz). A window is loud when its RMS exceeds
// 200, and a stretch closes after 15 quiet windows (150 ms). Its end is placed after the last loud
// window, so the trailing quiet is not counted; a final partial window is ignored.
std::vector<Stretch> stretches(const std::vector<qint16>& x, int rate)
{
    const qint64 window = rate / 100;
    const int quietWindows = 15;
    std::vector<Stretch> out;
    qint64 start = -1;
    qint64 lastLoud = -1;
    for (qint64 w = 0; (w + 1) * window <= qint64(x.size()); ++w) {
        const bool loud = rms(x, w * window, (w + 1) * window) > 200;
        if (loud) {
            if (start < 0)
                start = w * window;
            lastLoud = w;
        } else if (start >= 0 && w - lastLoud >= quietWindows) {
            const qint64 end = (lastLoud + 1) * window;
            // The level is the RMS of the whole stretch, including any pauses inside it shorter
            // than 150 ms.
            out.push_back({start, end - start, rms(x, start, end)});
            start = -1;
        }
    }
    // Closes a stretch still open when the audio ends.
    if (start >= 0) {
        const qint64 end = (lastLoud + 1) * window;
        out.push_back({start, end - start, rms(x, start, end)});
    }
    return out;
}

struct Run
{
    int status = -1;
    QByteArray err;
};

// Runs a program for up to 300 s and captures its standard error; the status is its exit code
// after a normal exit and -1 after a crash.
Run execute(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

// Test double for the render's feedback. It records every progress value and every joined event,
// counts each eventsJoined call as one joined piece, and requests a stop once that count reaches
// stopAfterPieces. With 0 it asks to stop before any piece joins; the default -1 never stops.
class Feedback final : public RenderFeedback
{
public:
    bool stopRequested() override { return stopAfterPieces >= 0 && joinedPieces >= stopAfterPieces; }
    void progressChanged(int percent) override { progress.push_back(percent); }
    void eventsJoined(const std::vector<RenderEvent>& e) override
    {
        events.insert(events.end(), e.begin(), e.end());
        ++joinedPieces;
    }

    int stopAfterPieces = -1;
    int joinedPieces = 0;
    std::vector<int> progress;
    std::vector<RenderEvent> events;
};

// Children of this process still running (workers left behind).
int livingChildren()
{
    int count = 0;
    QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // Splitting after the ')' that closes the command name leaves an empty field, then the
        // state at fields[1] and the parent pid at fields[2].
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == ::getpid() && fields[1] != "Z")
            ++count;
    }
    return count;
}

// The job most tests share: four workers, pieces of at least 1000 characters, and the worker
// binary from the build. With the roughly 3.5 KB text from initTestCase, the render tests expect
// at least three pieces.
ParallelJob jobFor(const QString& text, const QString& out)
{
    ParallelJob job;
    job.text = text;
    job.voice.voiceId = kVoiceId;
    job.outputPath = out;
    job.jobs = 4;
    job.workerProgram = bin(QStringLiteral("tellwick-piece"));
    job.minPieceLength = 1000;
    return job;
}

} // namespace

// m_dir lives for the whole test case, so outputs such as serial.mp3 are overwritten by each data
// row, and text.txt is written only once.
class tst_ParallelRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cutting_data();
    void cutting();
    void encoderSilence_data();
    void encoderSilence();
    void mp3LikeSerial_data();
    void mp3LikeSerial();
    void wavEveryQuality_data();
    void wavEveryQuality();
    void wordEvents();
    void stopAtSeveralMoments_data();
    void stopAtSeveralMoments();
    void notShared_data();
    void notShared();
    void failingWorker();

private:
    QTemporaryDir m_dir;
    QString m_text;
    QString serialRender(const QString& name, const QStringList& options);
};

void tst_ParallelRender::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(bin(QStringLiteral("tellwick-piece"))).isExecutable(), "no worker built");
    // Skips the whole test case on a single core, since no test would have work to share.
    if (CoreCount() < 2)
        QSKIP("one core: nothing to share");
    m_text = sentences(60); // about 3.5 KB, a few minutes of speech
}

QString tst_ParallelRender::serialRender(const QString& name, const QStringList& options)
{
    // The text file is created on the first call and reused afterwards, which relies on m_text not
    // changing after initTestCase.
    const QString textPath = m_dir.filePath(QStringLiteral("text.txt"));
    QFile text(textPath);
    if (!text.exists()) {
        text.open(QIODevice::WriteOnly);
        text.write(m_text.toUtf8());
        text.close();
    }
    const QString out = m_dir.filePath(name);
    // Runs tellwick render -j 1 with the row's options placed before the text path; returns the
    // output path, or an empty string if the command failed, which callers check before comparing.
    const Run run = execute(bin(QStringLiteral("tellwick")),
                            QStringList{QStringLiteral("render"), QStringLiteral("--voice"),
                                        kVoiceLabel, QStringLiteral("-j"), QStringLiteral("1")} +
                                options + QStringList{textPath, QStringLiteral("-o"), out});
    return run.status == 0 ? out : QString();
}

void tst_ParallelRender::cutting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("pieces");

    QTest::newRow("sentences") << sentences(40) << 4 << 100 << 4;
    QTest::newRow("few pieces wanted") << sentences(40) << 2 << 100 << 2;
    QTest::newRow("pieces not shorter than the minimum") << sentences(40) << 50 << 600 << 3;
    QTest::newRow("paragraphs without periods")
        << QString(QStringLiteral("a line of words\n\n")).repeated(40) << 4 << 100 << 4;
    QTest::newRow("no sentence end: one piece")
        << QString(QStringLiteral("word ")).repeated(200000) << 8 << 100 << 1;
    QTest::newRow("one word") << QStringLiteral("Hello") << 8 << 1 << 1;
    QTest::newRow("a period inside a number is no cut")
        << QString(QStringLiteral("It costs 3.50 today ")).repeated(100) << 8 << 50 << 1;
}

// Checks that the pieces lie end to end from 0 and cover the whole text. Each piece but the last
// must end after a period followed by white space, or after a newline, and be at least minLength
// characters; the last piece may be shorter.
void tst_ParallelRender::cutting()
{
    QFETCH(QString, text);
    QFETCH(int, wanted);
    QFETCH(int, minLength);
    QFETCH(int, pieces);
    const std::vector<TextPiece> cut = CutIntoPieces(text, wanted, minLength);
    QCOMPARE(int(cut.size()), pieces);
    qsizetype at = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
        QCOMPARE(cut[i].start, at);
        at += cut[i].length;
        if (i + 1 < cut.size()) {
            // Each cut follows a sentence's end, before white space.
            const QChar last = text[at - 1];
            // The failure message shows 20 characters around the cut.
            QVERIFY2(last == u'.' || last == u'\n', qPrintable(text.mid(at - 10, 20)));
            QVERIFY(last == u'\n' || text[at].isSpace());
            QVERIFY(cut[i].length >= minLength);
        }
    }
    QCOMPARE(at, text.size());
}

// The silence LAME adds, as the trim reckons it, against LAME itself.
void tst_ParallelRender::encoderSilence_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("samples");
    for (int rate : {16000, 44100})
        for (int samples : {1000, 1152, 5000, 100000, 100577})
            QTest::addRow("%d Hz, %d samples", rate, samples) << rate << samples;
}

// Encodes a WAV of silence at 64 kbit/s with no tag. The decoded length is the frame count times
// the samples per frame, so its excess over the input is the delay plus padding that ExtraSilence
// must predict for a middle piece. The encoder's reported padding must equal that excess minus
// kEncoderDelay.
void tst_ParallelRender::encoderSilence()
{
    QFETCH(int, rate);
    QFETCH(int, samples);
    const QString wavPath = m_dir.filePath(QStringLiteral("silence.wav"));
    const QString mp3Path = m_dir.filePath(QStringLiteral("silence.mp3"));
    WavWriter wav;
    const PcmFormat format{rate, 1, 16};
    QCOMPARE(wav.open(wavPath, format, format), int(kWavOk));
    const std::vector<qint16> zeros(size_t(samples), 0);
    QCOMPARE(wav.write(zeros.data(), samples), int(kWavOk));
    QCOMPARE(wav.finish(), int(kWavOk));
    mp3::Mp3Job job;
    job.wavPath = wavPath;
    job.mp3Path = mp3Path;
    job.settings.frequency = rate;
    job.settings.bitrate = 64;
    // With no tag written, the frames counted are only those carrying the encoded samples.
    job.writeTag = false;
    const mp3::Mp3Result result = mp3::EncodeMp3(job);
    QVERIFY2(result.succeeded(), qPrintable(result.message));
    QFile mp3(mp3Path);
    QVERIFY(mp3.open(QIODevice::ReadOnly));
    const QByteArray bytes = mp3.readAll();
    FrameCounter counter;
    QVERIFY(counter.feed(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()));
    const qint64 decoded = counter.frames() * Mp3FrameSamples(rate);
    // A middle piece brings its delay and its padding.
    const SeamGeometry middle{rate, rate, false, false};
    QCOMPARE(decoded - samples, qint64(ExtraSilence(middle, samples)));
    QCOMPARE(result.encoderPadding, int(decoded - samples - kEncoderDelay));
}

void tst_ParallelRender::mp3LikeSerial_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<int>("vbr"); // -1: constant bit rate
    QTest::newRow("16 kHz mono 32 kbit/s") << 16000 << 32 << false << -1;
    QTest::newRow("44.1 kHz stereo 128 kbit/s") << 44100 << 128 << true << -1;
    QTest::newRow("22 kHz mono VBR") << 22050 << 32 << false << 4;
}

void tst_ParallelRender::mp3LikeSerial()
{
    QFETCH(int, frequency);
    QFETCH(int, bitrate);
    QFETCH(bool, stereo);
    QFETCH(int, vbr);
    // --channel 1 asks the serial render for stereo and 0 for mono; VBR rows add --vbr with their
    // quality.
    QStringList options{QStringLiteral("--freq"),    QString::number(frequency),
                        QStringLiteral("--bitrate"), QString::number(bitrate),
                        QStringLiteral("--channel"), stereo ? QStringLiteral("1") : QStringLiteral("0")};
    if (vbr >= 0)
        options << QStringLiteral("--vbr") << QString::number(vbr);
    const QString serial = serialRender(QStringLiteral("serial.mp3"), options);
    QVERIFY(!serial.isEmpty());

    const QString out = m_dir.filePath(QStringLiteral("parallel.mp3"));
    ParallelJob job = jobFor(m_text, out);
    job.voice.format = output::OutputFormat::Mp3;
    job.voice.mp3.frequency = frequency;
    job.voice.mp3.bitrate = bitrate;
    job.voice.mp3.stereo = stereo;
    job.voice.mp3.vbr = vbr >= 0;
    // Constant-bit-rate rows carry -1, so 0 is sent as the unused quality.
    job.voice.mp3.vbrQuality = std::max(vbr, 0);
    Feedback feedback;
    const ParallelResult result = RenderInParallel(job, feedback);
    QCOMPARE(int(result.status), int(ParallelStatus::Written));
    // At least three pieces means at least two seams are checked below.
    QVERIFY(result.pieces >= 3);

    // Durations within 0.1 %.
    const audioprobe::Probe a = audioprobe::probe(serial);
    const audioprobe::Probe b = audioprobe::probe(out);
    QVERIFY(a.ok && b.ok);
    QCOMPARE(b.rate, a.rate);
    QCOMPARE(b.channels, a.channels);
    // Allows 0.1 % of the serial duration: 0.18 s for a 180 s reading.
    QVERIFY2(std::abs(b.duration - a.duration) <= 0.001 * a.duration,
             qPrintable(QStringLiteral("%1 s against %2 s").arg(b.duration).arg(a.duration)));

    // One tag for the whole file, as the serial render has one.
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    Mp3FrameHeader first;
    QVERIFY(ParseFrameHeader(reinterpret_cast<const unsigned char*>(bytes.constData()),
                             bytes.size(), &first));
    // The parallel file's first frame, which may be the tag frame rather than audio.
    const QByteArray tagFrame = bytes.left(first.bytes);
    QFile serialFile(serial);
    QVERIFY(serialFile.open(QIODevice::ReadOnly));
    // The serial render carries an ID3v2 tag (title, voice) before its frames.
    const QByteArray id3 = serialFile.peek(10);
    if (id3.startsWith("ID3"))
        serialFile.seek(10 + ((id3[6] & 0x7F) << 21 | (id3[7] & 0x7F) << 14 | (id3[8] & 0x7F) << 7 | (id3[9] & 0x7F)));
    // Reads as many serial bytes as the parallel first frame holds; both files must agree on
    // whether that frame is a tag.
    QCOMPARE(HoldsTag(tagFrame), HoldsTag(serialFile.read(first.bytes)));
    FrameCounter frames;
    // When a tag is present, the frames after it are counted. The tag must hold that count 8 bytes
    // past its offset, the whole file's size in bytes 12 past it, and a CRC-16 over the frame up
    // to 154 bytes past it.
    if (HoldsTag(tagFrame)) {
        QVERIFY(frames.feed(reinterpret_cast<const unsigned char*>(bytes.constData()) + first.bytes,
                            bytes.size() - first.bytes));
        const int at = TagOffsetIn(first);
        QCOMPARE(qint64(qFromBigEndian<quint32>(tagFrame.constData() + at + 8)), frames.frames());
        QCOMPARE(qint64(qFromBigEndian<quint32>(tagFrame.constData() + at + 12)),
                 qint64(bytes.size()));
        QCOMPARE(qFromBigEndian<quint16>(tagFrame.constData() + at + 154),
                 Crc16(0, reinterpret_cast<const unsigned char*>(tagFrame.constData()), at + 154));
    } else {
        QVERIFY(frames.feed(reinterpret_cast<const unsigned char*>(bytes.constData()),
                            bytes.size()));
    }

    // Decoded, the same reading: the same spoken stretches in the same
    // order, of the same length and loudness (eSpeak NG carries its voice's
    // phase from sentence to sentence, so the waveforms of a piece spoken
    // on its own differ in detail, not in what is heard).
    const Decoded ds = decode(serial, a.rate, 1);
    const Decoded dp = decode(out, b.rate, 1);
    const std::vector<Stretch> ss = stretches(ds.samples, ds.rate);
    const std::vector<Stretch> sp = stretches(dp.samples, dp.rate);
    QCOMPARE(sp.size(), ss.size());
    for (size_t i = 0; i < ss.size(); ++i) {
        // Allows 5 % of the serial length plus 20 ms: a 44100-sample stretch at 22050 Hz may
        // differ by 2205 + 441 = 2646 samples.
        QVERIFY2(std::abs(sp[i].length - ss[i].length) <= ss[i].length / 20 + ds.rate / 50,
                 qPrintable(QStringLiteral("stretch %1: %2 against %3").arg(i).arg(sp[i].length)
                                .arg(ss[i].length)));
        // Loudness must be within 15 % of the serial stretch.
        QVERIFY(std::abs(sp[i].level - ss[i].level) <= 0.15 * ss[i].level);
    }
    // Before each seam, where the pause that ends a piece meets the
    // encoder's padding, the parallel render is silent: whatever differs
    // from the serial render there is silence.
    const qint64 before = b.rate / 25;
    for (size_t k = 1; k < result.pieceStarts.size(); ++k) {
        const qint64 seam = result.pieceStarts[k];
        // An RMS below 30, well under the loudness threshold of 200 used for stretches, counts as
        // silence.
        QVERIFY2(rms(dp.samples, seam - before, seam) < 30,
                 qPrintable(QStringLiteral("seam %1 at %2").arg(k).arg(seam)));
    }
}

void tst_ParallelRender::wavEveryQuality_data()
{
    QTest::addColumn<int>("quality");
    // One row for each of the 36 WAV qualities, named by the writer's own format table.
    for (int q = 0; q < 36; ++q) {
        const PcmFormat f = WavFormatAt(q);
        QTest::addRow("%d: %d Hz %d-bit %s", q, f.sampleRate, f.bitsPerSample,
                      f.channels == 2 ? "stereo" : "mono")
            << q;
    }
}

void tst_ParallelRender::wavEveryQuality()
{
    QFETCH(int, quality);
    const QString serial = serialRender(QStringLiteral("serial.wav"),
                                        {QStringLiteral("--quality"), QString::number(quality)});
    QVERIFY(!serial.isEmpty());
    const QString out = m_dir.filePath(QStringLiteral("parallel.wav"));
    ParallelJob job = jobFor(m_text, out);
    job.voice.wavQuality = quality;
    Feedback feedback;
    const ParallelResult result = RenderInParallel(job, feedback);
    QCOMPARE(int(result.status), int(ParallelStatus::Written));
    QVERIFY(result.pieces >= 3);
    QCOMPARE(feedback.progress.back(), 100);

    const audioprobe::WavHeader a = audioprobe::readWavHeader(serial);
    const audioprobe::WavHeader b = audioprobe::readWavHeader(out);
    // A canonical header puts the data at byte 44, which the byte comparison below relies on.
    QVERIFY(b.canonical);
    const PcmFormat f = WavFormatAt(quality);
    QCOMPARE(b.rate, f.sampleRate);
    QCOMPARE(b.bits, f.bitsPerSample);
    QCOMPARE(b.channels, f.channels);
    // Data sizes must match within 0.1 %.
    QVERIFY2(std::abs(b.dataBytes - a.dataBytes) <= a.dataBytes / 1000,
             qPrintable(QStringLiteral("%1 bytes against %2").arg(b.dataBytes).arg(a.dataBytes)));
    // The first piece is spoken exactly as in the serial render, up to the
    // pause it ends with (where its rate converter ends on its own).
    QFile fa(serial);
    QFile fb(out);
    QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    // Bytes from the start up to 50 ms before the second piece: at 22050 Hz 16-bit mono with the
    // second piece at sample 100000, that is (100000 - 1102) × 2 = 197796 bytes.
    const qint64 firstPiece = (result.pieceStarts.at(1) - f.sampleRate / 20) * f.bytesPerFrame();
    QVERIFY(fa.seek(44) && fb.seek(44));
    // The first piece must match the serial render byte for byte.
    QVERIFY(fb.read(firstPiece) == fa.read(firstPiece));
}

void tst_ParallelRender::wordEvents()
{
    // The whole text by one worker is the serial reading's timeline.
    const QString whole = m_dir.filePath(QStringLiteral("whole.wav"));
    ParallelJob job = jobFor(m_text, whole);
    QProcess worker;
    worker.setStandardInputFile(QProcess::nullDevice());
    QTemporaryDir audio;
    QFile textFile(audio.filePath(QStringLiteral("t.txt")));
    QVERIFY(textFile.open(QIODevice::WriteOnly));
    textFile.write(m_text.toUtf8());
    textFile.close();
    // Runs the worker through sh so the audio goes to file descriptor 3 and the event report to
    // standard output. The paths arrive as positional arguments $1 to $4, so spaces in them need
    // no quoting inside the script.
    const Run run = execute(QStringLiteral("sh"),
                            {QStringLiteral("-c"),
                             QStringLiteral("\"$1\" --voice %1 --rate 0 --volume 100 --quality 18 "
                                            "--first 1 --last 1 < \"$2\" 3>\"$3\" > \"$4\"")
                                 .arg(kVoiceId),
                             QStringLiteral("sh"), bin(QStringLiteral("tellwick-piece")),
                             textFile.fileName(), audio.filePath(QStringLiteral("w.wav")),
                             audio.filePath(QStringLiteral("events.txt"))});
    QCOMPARE(run.status, 0);
    QFile report(audio.filePath(QStringLiteral("events.txt")));
    QVERIFY(report.open(QIODevice::ReadOnly));
    std::vector<RenderEvent> serial;
    // Keeps only four-field lines tagged W, as word events; other kinds of line are ignored.
    for (const QByteArray& line : report.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 4 && f[0] == "W")
            serial.push_back({f[1].toInt(), f[2].toInt(), f[3].toLongLong(), false});
    }

    const QString out = m_dir.filePath(QStringLiteral("events.wav"));
    job = jobFor(m_text, out);
    Feedback feedback;
    QCOMPARE(int(RenderInParallel(job, feedback).status), int(ParallelStatus::Written));
    std::vector<RenderEvent> words;
    // Sentence events are dropped, since the worker's report supplies only word events to compare.
    for (const RenderEvent& e : feedback.events)
        if (!e.sentence)
            words.push_back(e);
    QCOMPARE(words.size(), serial.size());
    for (size_t i = 0; i < words.size(); ++i) {
        // Offsets and lengths must match exactly, so events from later pieces must be shifted back
        // into positions in the whole text.
        QCOMPARE(words[i].offset, serial[i].offset);
        QCOMPARE(words[i].length, serial[i].length);
        // Within an MP3 frame, plus the little the voice's timing drifts
        // (a piece spoken on its own takes up to 0.2 % less).
        const qint64 allowed = 576 + serial[i].frame / 500;
        QVERIFY2(std::abs(words[i].frame - serial[i].frame) <= allowed,
                 qPrintable(QStringLiteral("word %1: %2 against %3").arg(i)
                                .arg(words[i].frame).arg(serial[i].frame)));
    }
}

void tst_ParallelRender::stopAtSeveralMoments_data()
{
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<int>("afterPieces");
    for (bool mp3 : {false, true})
        for (int pieces : {0, 1, 2})
            QTest::addRow("%s after %d pieces", mp3 ? "MP3" : "WAV", pieces) << mp3 << pieces;
}

// Stops after 0, 1 or 2 joined pieces and expects a Stopped status, one piece start for each
// joined piece, no worker left running, and a folder holding only the output, with hidden files
// listed so temporary pieces would show. With nothing joined, the output exists but is empty;
// otherwise it must be a canonical WAV or an MP3 longer than 1 s.
void tst_ParallelRender::stopAtSeveralMoments()
{
    QFETCH(bool, mp3);
    QFETCH(int, afterPieces);
    QTemporaryDir folder;
    const QString out = folder.filePath(mp3 ? QStringLiteral("o.mp3") : QStringLiteral("o.wav"));
    ParallelJob job = jobFor(m_text, out);
    job.voice.format = mp3 ? output::OutputFormat::Mp3 : output::OutputFormat::Wav;
    // The MP3 settings are set for the WAV rows as well, where they have no effect on the output.
    job.voice.mp3.frequency = 44100;
    job.voice.mp3.bitrate = 128;
    Feedback feedback;
    feedback.stopAfterPieces = afterPieces;
    const ParallelResult result = RenderInParallel(job, feedback);
    QCOMPARE(int(result.status), int(ParallelStatus::Stopped));
    QCOMPARE(int(result.pieceStarts.size()), afterPieces);
    QCOMPARE(livingChildren(), 0);
    // The output and nothing else.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(out).fileName()});
    if (afterPieces == 0) {
        QCOMPARE(QFileInfo(out).size(), 0);
        return;
    }
    if (!mp3) {
        QVERIFY(audioprobe::readWavHeader(out).canonical);
        return;
    }
    const audioprobe::Probe probe = audioprobe::probe(out);
    QVERIFY(probe.ok);
    QVERIFY(probe.duration > 1);
}

void tst_ParallelRender::notShared_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("jobs");
    // A 1 MB text with no sentence end cannot be cut, a single word is too short to share, and one
    // job leaves nothing to split.
    QTest::newRow("one sentence of 1 MB") << QString(QStringLiteral("word ")).repeated(200000) << 4;
    QTest::newRow("one word") << QStringLiteral("Hello") << 4;
    QTest::newRow("one job") << sentences(60) << 1;
}

// Where there is nothing to share, the caller renders serially and nothing
// is written here.
void tst_ParallelRender::notShared()
{
    QFETCH(QString, text);
    QFETCH(int, jobs);
    const QString out = m_dir.filePath(QStringLiteral("none.wav"));
    ParallelJob job = jobFor(text, out);
    job.jobs = jobs;
    Feedback feedback;
    QCOMPARE(int(RenderInParallel(job, feedback).status), int(ParallelStatus::NotParallel));
    // The output must not even be created, so the serial render that follows starts from nothing.
    QVERIFY(!QFileInfo::exists(out));
}

void tst_ParallelRender::failingWorker()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("o.mp3"));
    ParallelJob job = jobFor(m_text, out);
    job.voice.format = output::OutputFormat::Mp3;
    // An unknown voice makes the workers fail. The detail must name both the output and the voice,
    // no worker may remain, and only the output file may be left in the folder.
    job.voice.voiceId = QStringLiteral("no/such-voice");
    Feedback feedback;
    const ParallelResult result = RenderInParallel(job, feedback);
    QCOMPARE(int(result.status), int(ParallelStatus::Failed));
    QVERIFY2(result.detail.contains(out), qPrintable(result.detail));
    QVERIFY(result.detail.contains(QStringLiteral("no/such-voice")));
    QCOMPARE(livingChildren(), 0);
    // Only the output the caller removes: no piece anywhere.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("o.mp3")});
}

QTEST_GUILESS_MAIN(tst_ParallelRender)
#include "tst_parallelrender.moc"
