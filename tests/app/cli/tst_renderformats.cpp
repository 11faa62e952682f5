// tellwick render's encoded formats, tags, subtitles and batches, checked on
// the files a user gets: ffprobe reads the codec, rate, channels, duration
// and tags; the subtitle lines are held against the audio itself (each
// sentence's line must start where the voice starts speaking after the
// pause before it); a batch with a bad file renders the others.

#include "../../export/tofile/AudioProbe.h"

#include "ProgramRun.h"
#include "TestFolders.h"
#include "platform/settings/Profile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <vector>

using namespace tw;
using namespace tw::test;

namespace {

const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
// kEnglish gives the eSpeak NG rows, kKal the Flite rows.
const QString kKal = QStringLiteral("Kal (SAPI4)");

ProgramRun render(const QStringList& args)
{
    return runTellwick(QStringList{QStringLiteral("render")} + args);
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A failing QVERIFY returns from writeText only; the test calling it goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray sentences(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "Sentence number " + QByteArray::number(i) + " is read aloud by the voice. ";
    return text;
}

// Every tag ffprobe finds (format and streams), keys in lower case.
QMap<QString, QString> tagsOf(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                              QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                                              QStringLiteral("-of"), QStringLiteral("json"), path});
    QMap<QString, QString> tags;
    // A timeout or a failed start gives an empty map, so every tag compare then fails.
    if (!ffprobe.waitForFinished(60000))
        return tags;
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    // The format's tags come first, then each stream's, and a later holder's value replaces an
    // earlier one under the same lower-case key, so "TITLE" and "title" meet.
    QList<QJsonObject> holders{root.value(QStringLiteral("format")).toObject()};
    for (const QJsonValue& stream : root.value(QStringLiteral("streams")).toArray())
        holders << stream.toObject();
    for (const QJsonObject& holder : holders) {
        const QJsonObject t = holder.value(QStringLiteral("tags")).toObject();
        for (auto it = t.begin(); it != t.end(); ++it)
            tags.insert(it.key().toLower(), it.value().toString());
    }
    return tags;
}

struct Cue
{
    // Only the start is kept; the end time of a line is never read.
    double start = 0; // seconds
    QString text;
};

std::vector<Cue> readSrt(const QString& path)
{
    QFile file(path);
    std::vector<Cue> cues;
    if (!file.open(QIODevice::ReadOnly))
        return cues;
    // Blocks are split at blank lines: index, timing, then one or more text lines, joined with
    // spaces.
    const QStringList blocks = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    static const QRegularExpression time(QStringLiteral("^(\\d+):(\\d+):(\\d+),(\\d+) --> "));
    for (const QString& block : blocks) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        // value(1) gives an empty string when a block has one line, so matching is harmless before
        // the size check.
        const QRegularExpressionMatch m = time.match(lines.value(1));
        if (lines.size() < 3 || !m.hasMatch())
            continue;
        // "00:01:02,500 --> ..." gives 0 * 3600 + 1 * 60 + 2 + 500 / 1000.0 = 62.5 s.
        cues.push_back({m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt() +
                            m.captured(4).toInt() / 1000.0,
                        lines.mid(2).join(QLatin1Char(' '))});
    }
    return cues;
}

std::vector<Cue> readLrc(const QString& path)
{
    QFile file(path);
    std::vector<Cue> cues;
    if (!file.open(QIODevice::ReadOnly))
        return cues;
    // "[01:02.50]text" gives 1 * 60 + 2.50 = 62.5 s; lines not of this form are skipped.
    static const QRegularExpression line(QStringLiteral("^\\[(\\d+):(\\d+\\.\\d+)\\](.*)$"));
    for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            cues.push_back({m.captured(1).toInt() * 60 + m.captured(2).toDouble(), m.captured(3)});
    }
    return cues;
}

// Where speech starts again after a pause of at least 100 ms, nearest to
// `at` (within 300 ms): in windows of about 5 ms, loud means a peak over 300.
class Onsets
{
public:
    explicit Onsets(const QString& wav)
    {
        SF_INFO info{};
        SNDFILE* file = sf_open(QFile::encodeName(wav).constData(), SFM_READ, &info);
        // An unreadable file leaves m_rate at 0, so valid() is false.
        if (!file)
            return;
        m_rate = info.samplerate;
        // Holds info.frames * info.channels samples, channels interleaved.
        std::vector<short> samples(size_t(info.frames * info.channels));
        sf_readf_short(file, samples.data(), info.frames);
        sf_close(file);
        // Windows of rate / 200 samples: 110 at 22 050 Hz, about 5 ms for a mono file.
        m_window = m_rate / 200;
        // A last, partial window is dropped.
        for (size_t i = 0; i + size_t(m_window) <= samples.size(); i += size_t(m_window)) {
            int peak = 0;
            for (int k = 0; k < m_window; ++k)
                peak = std::max(peak, std::abs(int(samples[i + size_t(k)])));
            // One flag per window: loud when its largest absolute sample exceeds 300.
            m_loud.push_back(peak > 300);
        }
    }

    bool valid() const { return m_rate > 0; }

    // Seconds from `at` to the nearest onset; NaN when there is none.
    // Windows are whole samples long: positions convert through the rate.
    double distance(double at) const
    {
        // The window holding `at`: 2.0 s at 22 050 Hz in windows of 110 gives int(400.9) = 400.
        const int centre = int(at * m_rate / m_window);
        double best = std::nan("");
        // Looks 60 windows (about 300 ms) to each side; starting at 20 keeps j - 20 in range, and
        // 20 windows are the 100 ms of quiet.
        for (int j = std::max(20, centre - 60); j < std::min<int>(int(m_loud.size()), centre + 60); ++j) {
            // The flag starts as window j's own loudness: an onset needs j loud and the 20 windows
            // before it quiet.
            bool quietBefore = m_loud[size_t(j)];
            for (int k = j - 20; k < j && quietBefore; ++k)
                quietBefore = !m_loud[size_t(k)];
            // The nearest onset wins; on a tie the earlier one stays, since the compare is strict.
            if (quietBefore && (std::isnan(best) || std::abs(j - centre) < std::abs(best)))
                best = j - centre;
        }
        // Windows back to seconds: 3 windows of 110 at 22 050 Hz are about 0.015 s; NaN stays NaN.
        return best * m_window / m_rate;
    }

private:
    int m_rate = 0;
    int m_window = 1;
    std::vector<bool> m_loud;
};

} // namespace

class TestRenderFormats : public QObject
{
    Q_OBJECT

    FreshFolders m_folders;
    // The input's base name "Chapter One" is the title every encoded file must carry.
    QString m_text;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folders.isValid());
        m_text = m_folders.root() + QStringLiteral("/Chapter One.txt");
        writeText(m_text, sentences(5));
    }
    // Runs before each test function: removes the file Profile() names, so no test starts with
    // settings left by another.
    void init() { QFile::remove(Profile().fileName()); }

    // The same text to WAV and to each encoded format: the codec, rate and
    // channels asked for, the WAV's duration within 0.5 %, and the title
    // (the input's name) and voice read back as tags.
    void encodedFormatsMatchTheWav_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("artist");
        for (const QString& voice : {kEnglish, kKal}) {
            // newRow takes a C string, hence the byte array prefix.
            const QByteArray v = voice == kKal ? "Flite, " : "eSpeak NG, ";
            const QString artist = voice == kKal ? QStringLiteral("Kal") : QStringLiteral("English (America)");
            // No options: the Ogg file keeps the voice's 22 050 Hz mono.
            QTest::newRow(v + "Ogg Vorbis") << voice << "ogg" << QStringList() << "vorbis" << 22050 << 1 << artist;
            // Opus codes 24 kHz for the 22 050 Hz voice; decoders give 48 kHz.
            QTest::newRow(v + "Opus") << voice << "opus" << L({"--codec-quality", "6"}) << "opus" << 48000 << 1
                                      << artist;
            QTest::newRow(v + "FLAC") << voice << "flac" << L({"--codec-quality", "8"}) << "flac" << 22050 << 1
                                      << artist;
            QTest::newRow(v + "MP3 with ID3v2") << voice << "mp3" << L({"--freq", "22050"}) << "mp3" << 22050
                                                << 1 << artist;
        }
        // Only --quality sets the stereo 48 kHz expected here; the WAV is rendered with the same
        // option (wavOptions).
        QTest::newRow("eSpeak NG, stereo 48 kHz FLAC")
            << kEnglish << "flac" << L({"--quality", "35"}) << "flac" << 48000 << 2 << "English (America)";
        QTest::newRow("eSpeak NG, 11 kHz Opus") << kEnglish << "opus" << L({"--quality", "6"}) << "opus" << 48000
                                                << 1 << "English (America)";
    }
    void encodedFormatsMatchTheWav()
    {
        QFETCH(QString, voice);
        QFETCH(QString, extension);
        QFETCH(QStringList, options);
        QFETCH(QString, codec);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(QString, artist);
        const QString dir = m_folders.next();
        const QString wav = dir + QStringLiteral("/same.wav");
        const QString out = dir + QStringLiteral("/out.") + extension;
        // Only --quality and its value go to the WAV render, so the reference matches the encoded
        // file's quality, while codec options such as --freq reach the encoded render alone.
        const QStringList wavOptions = options.contains(QStringLiteral("--quality"))
                                           ? options.mid(options.indexOf(QStringLiteral("--quality")), 2)
                                           : QStringList();
        ProgramRun run = render(QStringList{QStringLiteral("--voice"), voice} + wavOptions +
                                QStringList{m_text, QStringLiteral("-o"), wav});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = render(QStringList{QStringLiteral("--voice"), voice} + options +
                     QStringList{m_text, QStringLiteral("-o"), out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Exactly the two outputs and nothing left over in the folder.
        QCOMPARE(filesIn(dir), (QStringList{QStringLiteral("out.") + extension, QStringLiteral("same.wav")}));

        const audioprobe::Probe reference = audioprobe::probe(wav);
        const audioprobe::Probe probe = audioprobe::probe(out);
        QCOMPARE(probe.codec, codec);
        QCOMPARE(probe.rate, rate);
        QCOMPARE(probe.channels, channels);
        // At least 5 s of audio keeps the 0.5 % tolerance meaningful: 0.1 s for 20 s.
        QVERIFY(reference.duration > 5.0);
        QVERIFY2(std::abs(probe.duration - reference.duration) <= 0.005 * reference.duration,
                 qPrintable(QStringLiteral("%1 s against the WAV's %2 s").arg(probe.duration).arg(reference.duration)));
        const QMap<QString, QString> tags = tagsOf(out);
        QCOMPARE(tags.value(QStringLiteral("title")), QStringLiteral("Chapter One"));
        QCOMPARE(tags.value(QStringLiteral("artist")), artist);
    }

    // Subtitles: the lines joined give the source text, and every line after
    // the first starts within 150 ms of where the audio starts speaking
    // after the sentence pause before it, in the file written. A parallel
    // render must offset each piece's words by the audio before it.
    void subtitlesFollowTheAudio_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("sentenceCount");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("kind");
        QTest::newRow("eSpeak NG, one process, SRT") << kEnglish << 12 << L({"-j", "1"}) << "srt";
        QTest::newRow("eSpeak NG, in pieces, LRC") << kEnglish << 200 << L({"-j", "4"}) << "lrc";
        QTest::newRow("Flite, SRT") << kKal << 12 << L({"--speed", "8"}) << "srt";
        QTest::newRow("Flite, LRC") << kKal << 12 << L({"--speed", "8"}) << "lrc";
    }
    void subtitlesFollowTheAudio()
    {
        QFETCH(QString, voice);
        QFETCH(int, sentenceCount);
        QFETCH(QStringList, options);
        QFETCH(QString, kind);
        const QString dir = m_folders.next();
        const QString input = dir + QStringLiteral("/text.txt");
        // A quoted opening sentence comes before the numbered ones, so the count of lines is
        // sentenceCount + 1.
        const QByteArray text = "\"Opening words,\" she said. " + sentences(sentenceCount);
        writeText(input, text);
        const QString wav = dir + QStringLiteral("/out.wav");
        const ProgramRun run = render(QStringList{QStringLiteral("--voice"), voice, QStringLiteral("--subtitles"), kind} +
                                      options + QStringList{input, QStringLiteral("-o"), wav});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString subtitles = dir + QStringLiteral("/out.") + kind;
        const std::vector<Cue> cues = kind == QLatin1String("srt") ? readSrt(subtitles) : readLrc(subtitles);
        // One line per sentence: the opening one plus the numbered ones.
        QCOMPARE(int(cues.size()), sentenceCount + 1);

        QStringList lines;
        for (const Cue& cue : cues)
            lines << cue.text;
        // simplified() trims the trailing space and collapses white space, so the joined lines
        // must give the text word for word.
        QCOMPARE(lines.join(QLatin1Char(' ')), QString::fromUtf8(text).simplified());

        const Onsets onsets(wav);
        QVERIFY(onsets.valid());
        double worst = 0;
        // The first line is skipped, as no sentence pause comes before it.
        for (size_t i = 1; i < cues.size(); ++i) {
            const double error = onsets.distance(cues[i].start);
            // NaN means no onset within 300 ms of the line's start.
            QVERIFY2(!std::isnan(error) && std::abs(error) <= 0.150,
                     qPrintable(QStringLiteral("line %1 at %2 s: %3 s from the audio")
                                    .arg(i + 1).arg(cues[i].start).arg(error)));
            worst = std::max(worst, std::abs(error));
        }
        // Reported for information only; the limit is checked above.
        qInfo("largest subtitle timing error: %.0f ms over %d lines", worst * 1000, int(cues.size()) - 1);
    }

    // A batch of mixed inputs with one bad file: the others are rendered,
    // named after their inputs (names that would leave the folder made
    // safe), the bad one is named, and the status says a file failed.
    void batchRendersTheGoodFiles()
    {
        const QString dir = m_folders.next();
        const QString in = dir + QStringLiteral("/in");
        QVERIFY(QDir().mkpath(in));
        writeText(in + QStringLiteral("/plain.txt"), sentences(2));
        writeText(in + QStringLiteral("/page.html"), "<html><body><p>A page of <b>text</b> to hear.</p></body></html>");
        writeText(in + QStringLiteral("/letter.rtf"), "{\\rtf1\\ansi A letter in rich text.\\par}");
        // The base name ".." would leave the folder, and the rendered name expected for it is
        // untitled.ogg.
        writeText(in + QStringLiteral("/..txt"), "Dots before the extension.");
        // An empty input has nothing to say and counts as failed.
        writeText(in + QStringLiteral("/empty.txt"), "");
        const QString out = dir + QStringLiteral("/out/");
        const ProgramRun run =
            render({QStringLiteral("--voice"), kEnglish, QStringLiteral("--format"), QStringLiteral("ogg"), QStringLiteral("-j"),
                    QStringLiteral("3"), in + QStringLiteral("/plain.txt"), in + QStringLiteral("/page.html"),
                    in + QStringLiteral("/empty.txt"), in + QStringLiteral("/letter.rtf"),
                    in + QStringLiteral("/..txt"), in + QStringLiteral("/missing.txt"), QStringLiteral("-o"), out});
        // Any failed file makes the status 1, though the others are still rendered.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("empty.txt failed")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("missing.txt failed")), qPrintable(run.err));
        // Six inputs, four rendered: empty.txt and missing.txt fail.
        QVERIFY2(run.err.contains(QStringLiteral("4 of 6 files rendered, 2 failed")), qPrintable(run.err));
        QCOMPARE(filesIn(out), (QStringList{QStringLiteral("letter.ogg"), QStringLiteral("page.ogg"),
                                            QStringLiteral("plain.ogg"), QStringLiteral("untitled.ogg")}));
        for (const QString& name : filesIn(out)) {
            const audioprobe::Probe probe = audioprobe::probe(out + name);
            QCOMPARE(probe.codec, QStringLiteral("vorbis"));
            // Each rendered file holds more than 0.5 s of audio.
            QVERIFY2(probe.duration > 0.5, qPrintable(name));
        }
        // The five inputs written above; missing.txt never existed.
        QCOMPARE(filesIn(in).size(), 5); // nothing written beside the inputs
    }
};

QTEST_GUILESS_MAIN(TestRenderFormats)
#include "tst_renderformats.moc"
