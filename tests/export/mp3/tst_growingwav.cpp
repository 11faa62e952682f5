// Encoding a WAV while its writer is still filling it: the MP3 must be the
// one the finished file would give, and a writer that fails or a Stop must
// leave the files the way a finished-file encoding would.

#include "TestWav.h"
#include "export/mp3/Mp3Encoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tw::mp3;
using testwav::Tone;
using tw::output::Mp3Settings;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Writes a finished WAV into the encoder's input a step at a time, one
// step per poll, the way a voice does: the header first with sizes of 0,
// the samples, and at the end the header again with the real sizes.
class DripWriter final : public GrowingWav
{
public:
    DripWriter(const QString& path, QByteArray whole, qint64 step)
        : m_path(path), m_whole(std::move(whole)), m_step(step)
    {
        m_ok = writeAll(m_path, {}, QIODevice::WriteOnly | QIODevice::Truncate);
    }

    qint64 failAfter = -1; // bytes written before the writer fails; -1: never
    int polls = 0;
    bool abandoned = false;

    State poll(int) override
    {
        ++polls;
        if (m_state != State::Writing)
            return m_state;
        if (failAfter >= 0 && m_written >= failAfter)
            return m_state = State::Failed;
        QByteArray next = m_whole.mid(m_written, m_step);
        if (m_written < 44) {
            // Sizes not known yet: zeros where the writer puts them last.
            QByteArray header = m_whole.left(44);
            header.replace(4, 4, QByteArray(4, '\0')).replace(40, 4, QByteArray(4, '\0'));
            next = header.mid(m_written, m_step);
        }
        m_ok &= writeAll(m_path, next, QIODevice::Append);
        m_written += next.size();
        if (m_written == m_whole.size()) {
            QFile file(m_path);
            m_ok &= file.open(QIODevice::ReadWrite) && file.write(m_whole.left(44)) == 44;
            m_state = State::Complete;
        }
        return m_state;
    }

    void abandon() override
    {
        abandoned = true;
        m_state = State::Failed;
    }

    bool ok() const { return m_ok; }

private:
    QString m_path;
    QByteArray m_whole;
    qint64 m_step;
    qint64 m_written = 0;
    State m_state = State::Writing;
    bool m_ok = true;
};

class Progress : public EncodeProgress
{
public:
    int stopAfterCalls = -1; // -1: never
    int calls = 0;
    QList<int> percents;
    bool stopRequested() override { return stopAfterCalls >= 0 && ++calls > stopAfterCalls; }
    void progressChanged(int percent) override { percents << percent; }
};

} // namespace

class TestGrowingWav : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A finished WAV of `tone`, and the MP3 EncodeMp3 makes of it.
    bool reference(const Tone& tone, const Mp3Settings& s, QByteArray* wav, QByteArray* mp3)
    {
        const QString in = path(QStringLiteral("reference.wav"));
        if (!testwav::writeWav(in, tone))
            return false;
        *wav = readAll(in);
        Mp3Job job;
        job.wavPath = in;
        job.mp3Path = path(QStringLiteral("reference.mp3"));
        job.settings = s;
        if (!EncodeMp3(job).succeeded())
            return false;
        *mp3 = readAll(job.mp3Path);
        return !mp3->isEmpty();
    }

    // A job on <name>.wav, written by `writer`, into <mp3Name>.
    Mp3Job growingJob(const QString& name, const QString& mp3Name, const Mp3Settings& s,
                      GrowingWav* writer, EncodeProgress* progress = nullptr) const
    {
        Mp3Job job;
        job.wavPath = path(name + QStringLiteral(".wav"));
        job.mp3Path = path(mp3Name);
        job.settings = s;
        job.progress = progress;
        job.growing = writer;
        return job;
    }

    // The bytes of a finished mono WAV of `seconds`.
    QByteArray toneWav(double seconds)
    {
        Tone tone;
        tone.seconds = seconds;
        const QString wav = path(QStringLiteral("tone.wav"));
        return testwav::writeWav(wav, tone) ? readAll(wav) : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void followsTheWriterToTheSameMp3_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("stereoOut");
        QTest::addColumn<qint64>("step");
        // Steps that split the header, samples and chunks anywhere.
        QTest::newRow("16-bit mono, odd steps") << 16 << 1 << false << qint64(1001);
        QTest::newRow("16-bit mono to stereo, big steps") << 16 << 1 << true << qint64(65536);
        QTest::newRow("8-bit mono, tiny steps") << 8 << 1 << false << qint64(7);
        QTest::newRow("16-bit stereo to mono") << 16 << 2 << false << qint64(4099);
    }
    void followsTheWriterToTheSameMp3()
    {
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(bool, stereoOut);
        QFETCH(qint64, step);
        Tone tone;
        tone.bits = bits;
        tone.channels = channels;
        tone.seconds = bits == 8 && step < 100 ? 0.5 : 3;
        const Mp3Settings s = testwav::mp3Settings(22050, 64, stereoOut);
        QByteArray wav;
        QByteArray expected;
        QVERIFY(reference(tone, s, &wav, &expected));

        DripWriter writer(path(QStringLiteral("growing.wav")), wav, step);
        Progress progress;
        const Mp3Job job = growingJob(QStringLiteral("growing"), QStringLiteral("growing.mp3"), s,
                                      &writer, &progress);
        const Mp3Result result = EncodeMp3(job);
        QCOMPARE(result.status, Mp3Status::Encoded);
        QVERIFY(writer.ok());
        QVERIFY(!QFile::exists(job.wavPath));
        QVERIFY(readAll(job.mp3Path) == expected);
        // A share of a file whose size is not known yet would be wrong.
        QVERIFY(!progress.percents.isEmpty());
        QVERIFY(progress.percents.last() >= 99);
    }

    // The writer fails: the WAV stays as the writer left it, no MP3 is left
    // behind, and an MP3 of that name that was there before the encoding
    // began to write is untouched.
    void writerFailureKeepsTheWav_data()
    {
        QTest::addColumn<qint64>("failAfter");
        QTest::addColumn<bool>("mp3Begun");
        QTest::newRow("before the header") << qint64(0) << false;
        QTest::newRow("mid-way") << qint64(60000) << true;
    }
    void writerFailureKeepsTheWav()
    {
        QFETCH(qint64, failAfter);
        QFETCH(bool, mp3Begun);
        const QByteArray wav = toneWav(3);
        QVERIFY(!wav.isEmpty());
        const QString mp3 = path(QStringLiteral("failing.mp3"));
        QVERIFY(writeAll(mp3, "OLD", QIODevice::WriteOnly | QIODevice::Truncate));

        DripWriter writer(path(QStringLiteral("failing.wav")), wav, 997);
        writer.failAfter = failAfter;
        const Mp3Job job = growingJob(QStringLiteral("failing"), QStringLiteral("failing.mp3"),
                                      testwav::mp3Settings(16000, 32, false), &writer);
        const Mp3Result result = EncodeMp3(job);
        QCOMPARE(result.status, Mp3Status::WriterFailed);
        QVERIFY(!result.succeeded());
        QVERIFY(result.message.contains(job.wavPath));
        QVERIFY(QFile::exists(job.wavPath));
        QVERIFY(!writer.abandoned);
        if (mp3Begun)
            QVERIFY(!QFile::exists(mp3));
        else
            QCOMPARE(readAll(mp3), QByteArray("OLD"));
    }

    // Stop while the writer is still at work: the writer is told to stop,
    // the MP3 holds what was encoded and is valid, the WAV is gone.
    void stopWhileWritingEndsTheWriter()
    {
        const QByteArray wav = toneWav(20);
        QVERIFY(!wav.isEmpty());
        DripWriter writer(path(QStringLiteral("stopped.wav")), wav, 4096);
        Progress progress;
        progress.stopAfterCalls = 100;
        const Mp3Job job = growingJob(QStringLiteral("stopped"), QStringLiteral("stopped.mp3"),
                                      testwav::mp3Settings(22050, 32, false), &writer, &progress);
        const Mp3Result result = EncodeMp3(job);
        QCOMPARE(result.status, Mp3Status::Stopped);
        QVERIFY(writer.abandoned);
        QVERIFY(!QFile::exists(job.wavPath));
        const testwav::Probe probe = testwav::probe(job.mp3Path);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QVERIFY2(probe.duration > 0.5 && probe.duration < 10,
                 qPrintable(QString::number(probe.duration)));
        QCOMPARE(testwav::decodeErrors(job.mp3Path), QString());
        QVERIFY(progress.percents.isEmpty()); // stopped before the size was known
    }

    // The encoder fails while the writer writes on: the writer finishes, so
    // the WAV that is kept is whole.
    void encoderFailureLetsTheWriterFinish()
    {
        const QByteArray wav = toneWav(2);
        QVERIFY(!wav.isEmpty());
        DripWriter writer(path(QStringLiteral("kept.wav")), wav, 5000);
        const Mp3Job job = growingJob(QStringLiteral("kept"), QStringLiteral("missing/kept.mp3"),
                                      testwav::mp3Settings(16000, 32, false), &writer);
        const Mp3Result result = EncodeMp3(job);
        QCOMPARE(result.status, Mp3Status::Mp3CreateFailed);
        QVERIFY(!writer.abandoned);
        QVERIFY(readAll(job.wavPath) == wav);
    }
};

QTEST_GUILESS_MAIN(TestGrowingWav)
#include "tst_growingwav.moc"
