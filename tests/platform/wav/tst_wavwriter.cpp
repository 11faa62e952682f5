/*
 * Tests WavWriter, the table of output formats and the canonical header reader. Every test feeds
 * 22050 Hz mono 16-bit samples made by sine, usually through writeInChunks, which uses an
 * irregular chunk pattern. Each test then opens, writes and finishes, and inspects the file with
 * ReadCanonicalWavHeader and libsndfile (readBack). risingZeroCrossings counts cycles per channel
 * to show the tone survives conversion. soxr_oneshot serves as the reference for chunked
 * resampling. The last tests check refusals: the size limit, create and write failures, use
 * without open, and headers that are not the canonical 44-byte layout.
 */
#include "platform/wav/WavFormats.h"
#include "platform/wav/WavHeader.h"
#include "platform/wav/WavWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>
#include <sys/resource.h>

#include <csignal>
#include <soxr.h>

#include <cmath>
#include <vector>

using tw::PcmFormat;
using tw::WavWriter;

namespace {

// Amplitude 12000 stays below the 16-bit limit of 32767, so no sample clips. Sample i is
// sin(2π·hertz·i/rate).
std::vector<qint16> sine(double hertz, int rate, qint64 frames)
{
    std::vector<qint16> samples(static_cast<size_t>(frames));
    for (qint64 i = 0; i < frames; ++i)
        samples[size_t(i)] = qint16(12000.0 * std::sin(2.0 * M_PI * hertz * double(i) / rate));
    return samples;
}

// Writes in uneven chunks, the way synthesis hands its audio over.
int writeInChunks(WavWriter& wav, const std::vector<qint16>& mono)
{
    // The sizes 1, 511, 4096, 333 and 2000 repeat (6941 frames a round), and the last chunk is cut
    // to what remains. The first negative result is returned at once.
    const qint64 chunks[] = {1, 511, 4096, 333, 2000};
    qint64 at = 0;
    for (int i = 0; at < qint64(mono.size()); ++i) {
        const qint64 n = std::min(chunks[i % 5], qint64(mono.size()) - at);
        const int result = wav.write(mono.data() + at, n);
        if (result < 0)
            return result;
        at += n;
    }
    return tw::kWavOk;
}

struct ReadBack
{
    SF_INFO info{};
    std::vector<short> samples;
};

// If the file cannot be opened, info stays zeroed and samples stays empty, so later channel and
// size comparisons fail instead of reading garbage.
ReadBack readBack(const QString& path)
{
    ReadBack r;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &r.info);
    if (!f)
        return r;
    r.samples.resize(size_t(r.info.frames * r.info.channels));
    sf_readf_short(f, r.samples.data(), r.info.frames);
    sf_close(f);
    return r;
}

// Starts at the second frame of the chosen channel and counts steps from negative to non-negative,
// about one per cycle of the tone.
int risingZeroCrossings(const std::vector<short>& samples, int channels, int channel)
{
    int count = 0;
    for (size_t i = size_t(channels + channel); i < samples.size(); i += size_t(channels))
        if (samples[i - size_t(channels)] < 0 && samples[i] >= 0)
            ++count;
    return count;
}

// Rounds to the nearest frame. For example, 22051 frames from 22050 Hz to 8000 Hz gives 8000.36,
// which rounds to 8000.
qint64 expectedFrames(qint64 inputFrames, int inputRate, int outputRate)
{
    return qint64(std::llround(double(inputFrames) * outputRate / inputRate));
}

} // namespace

class TestWavWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("name");
        // Rows pick both ends of the table (0 and 35) and points in between. Each row also checks
        // the name, in which 11025 and 22050 appear as "11kHz" and "22kHz".
        QTest::newRow("first") << 0 << 8000 << 8 << 1 << "8kHz 8 Bit Mono";
        QTest::newRow("stereo bit") << 1 << 8000 << 8 << 2 << "8kHz 8 Bit Stereo";
        QTest::newRow("16-bit bit") << 2 << 8000 << 16 << 1 << "8kHz 16 Bit Mono";
        QTest::newRow("11 kHz") << 7 << 11025 << 16 << 2 << "11kHz 16 Bit Stereo";
        QTest::newRow("voice's own") << 18 << 22050 << 16 << 1 << "22kHz 16 Bit Mono";
        QTest::newRow("44 kHz") << 29 << 44100 << 8 << 2 << "44kHz 8 Bit Stereo";
        QTest::newRow("last") << 35 << 48000 << 16 << 2 << "48kHz 16 Bit Stereo";
    }
    void formatTable()
    {
        QFETCH(int, index);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(QString, name);
        const PcmFormat format = tw::WavFormatAt(index);
        QCOMPARE(format, (PcmFormat{rate, channels, bits}));
        QCOMPARE(tw::WavFormatName(index), name);
        // IndexOf must invert At, so a format found by value maps back to the same index.
        QCOMPARE(tw::WavFormatIndexOf(format), index);
    }

    void formatTableRejectsOutsiders()
    {
        QVERIFY(!tw::WavFormatAt(-1).isValid());
        QVERIFY(!tw::WavFormatAt(36).isValid());
        QVERIFY(tw::WavFormatName(36).isEmpty());
        // A 96 kHz rate and 24-bit samples are not in the table, so their lookups give -1.
        QCOMPARE(tw::WavFormatIndexOf(PcmFormat{96000, 1, 16}), -1);
        QCOMPARE(tw::WavFormatIndexOf(PcmFormat{22050, 1, 24}), -1);
    }

    void everyFormatGivesACanonicalFile_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("inputFrames");
        // One row per table entry, named after the format, all with the same odd input length.
        for (int i = 0; i < tw::kWavFormatCount; ++i) {
            // An odd count of input frames, so that the 8-bit mono formats
            // meet the pad-byte case at least at the voice's own rate.
            QTest::addRow("%s", qPrintable(tw::WavFormatName(i))) << i << qint64(22051);
        }
    }
    void everyFormatGivesACanonicalFile()
    {
        QFETCH(int, index);
        QFETCH(qint64, inputFrames);
        const PcmFormat format = tw::WavFormatAt(index);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.WAV"));
        WavWriter wav;
        QCOMPARE(wav.open(path, format), int(tw::kWavOk));
        QCOMPARE(writeInChunks(wav, sine(440, 22050, inputFrames)), int(tw::kWavOk));
        QCOMPARE(wav.finish(), int(tw::kWavOk));

        tw::CanonicalWavHeader header;
        QVERIFY(tw::ReadCanonicalWavHeader(path, &header));
        QCOMPARE(header.format, format);
        const qint64 fileSize = QFileInfo(path).size();
        // A canonical file is exactly a 44-byte header followed by the data. The RIFF size counts
        // everything after the first 8 bytes.
        QCOMPARE(qint64(header.dataBytes), fileSize - 44);
        QCOMPARE(qint64(header.riffSize), fileSize - 8);
        QCOMPARE(qint64(header.dataBytes), wav.dataBytes());

        // 8-bit mono with an odd frame count would give an odd data size. The writer pads it, and
        // that pad is counted as a frame. At 22050 Hz 8-bit mono, 22051 frames become 22052.
        qint64 frames = expectedFrames(inputFrames, 22050, format.sampleRate);
        if (format.bitsPerSample == 8 && format.channels == 1 && frames % 2)
            ++frames;
        QCOMPARE(wav.framesWritten(), frames);
        QCOMPARE(qint64(header.dataBytes), frames * format.bytesPerFrame());

        // The tone survives conversion: one second of 440 Hz in every channel.
        const ReadBack back = readBack(path);
        QCOMPARE(back.info.channels, format.channels);
        // 22051 frames at 22050 Hz is just over one second of 440 Hz. So each channel should show
        // about 440 rising crossings, and ±2 allows for the edges.
        for (int channel = 0; channel < format.channels; ++channel) {
            const int crossings = risingZeroCrossings(back.samples, format.channels, channel);
            QVERIFY2(qAbs(crossings - 440) <= 2, qPrintable(QString::number(crossings)));
        }
    }

    void streamingMatchesOneShotConversion()
    {
        // Chunked conversion must neither drop nor repeat samples at chunk
        // edges: compare with the whole signal converted in one go.
        const std::vector<qint16> input = sine(300, 22050, 30011);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chunks.wav"));
        WavWriter wav;
        QCOMPARE(wav.open(path, PcmFormat{16000, 1, 16}), int(tw::kWavOk));
        QCOMPARE(writeInChunks(wav, input), int(tw::kWavOk));
        QCOMPARE(wav.finish(), int(tw::kWavOk));

        // The reference conversion uses interleaved 16-bit in and out, high quality and no dither.
        // Because the comparison below is bit-exact, the writer's chunked output must match what
        // these settings give in one pass.
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        // 30011 frames give 30011 × 16000 / 22050 ≈ 21777 frames. Sixteen spare frames leave room
        // for rounding, and the buffer is then cut to what soxr produced. A null result from
        // soxr_oneshot means success.
        std::vector<qint16> expected(size_t(expectedFrames(30011, 22050, 16000)) + 16);
        size_t produced = 0;
        QVERIFY(!soxr_oneshot(22050, 16000, 1, input.data(), input.size(), nullptr, expected.data(),
                              expected.size(), &produced, &io, &quality, nullptr));
        expected.resize(produced);

        const ReadBack back = readBack(path);
        QCOMPARE(back.samples.size(), expected.size());
        // The sizes are compared first, so the three-iterator std::equal cannot read past the end
        // of back.samples.
        QVERIFY(std::equal(expected.begin(), expected.end(), back.samples.begin()));
    }

    void ownFormatIsCopiedUnchanged()
    {
        const std::vector<qint16> input = sine(1000, 22050, 5001);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("same.wav"));
        WavWriter wav;
        // Index 18 is 22050 Hz 16-bit mono, the input's own format, so samples must pass through
        // unchanged. The four-iterator std::equal also requires equal lengths.
        QCOMPARE(wav.open(path, tw::WavFormatAt(18)), int(tw::kWavOk));
        QCOMPARE(writeInChunks(wav, input), int(tw::kWavOk));
        QCOMPARE(wav.finish(), int(tw::kWavOk));
        const ReadBack back = readBack(path);
        QVERIFY(std::equal(input.begin(), input.end(), back.samples.begin(), back.samples.end()));
    }

    void emptyOutputIsAValidFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.wav"));
        WavWriter wav;
        QCOMPARE(wav.open(path, tw::WavFormatAt(0)), int(tw::kWavOk));
        QCOMPARE(wav.finish(), int(tw::kWavOk));
        // With nothing written, the file is only the 44-byte header, and the data size is 0.
        QCOMPARE(QFileInfo(path).size(), qint64(44));
        tw::CanonicalWavHeader header;
        QVERIFY(tw::ReadCanonicalWavHeader(path, &header));
        QCOMPARE(header.dataBytes, quint32(0));
    }

    // Audio past what the 32-bit sizes can say is refused before it is
    // written, so the header stays true (it would wrap otherwise). The
    // limit is lowered to reach it without writing gigabytes; the format's
    // own limit is checked against the header's arithmetic.
    void audioPastTheSizeLimitIsRefused_data()
    {
        QTest::addColumn<int>("formatIndex");
        QTest::addColumn<int>("bytesPerFrame");
        QTest::newRow("22 kHz 16-bit mono") << 18 << 2;
        QTest::newRow("48 kHz 16-bit stereo") << 35 << 4;
    }
    void audioPastTheSizeLimitIsRefused()
    {
        QFETCH(int, formatIndex);
        QFETCH(int, bytesPerFrame);
        // Since riffSize = file size - 8 and dataBytes = file size - 44, riffSize = dataBytes +
        // 36. The largest allowed data size makes riffSize exactly 0xFFFFFFFF.
        QCOMPARE(tw::kMaxWavDataBytes + 44 - 8, qint64(0xFFFFFFFF));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("limit.wav"));
        const std::vector<qint16> input = sine(440, 22050, 22050);
        WavWriter wav;
        QCOMPARE(wav.open(path, tw::WavFormatAt(formatIndex)), int(tw::kWavOk));
        // The lowered limit is 20000 bytes. In the mono row each write of 2000 frames is 4000
        // bytes, so five writes reach 20000. The loop stops at the first result that is not OK,
        // and ten writes are enough to cross the limit in both rows.
        wav.setMaxDataBytes(20000);
        int result = tw::kWavOk;
        for (int i = 0; i < 10 && result == tw::kWavOk; ++i)
            result = wav.write(input.data(), 2000);
        QCOMPARE(result, int(tw::kWavErrTooLarge));
        QVERIFY2(wav.errorText().contains(QLatin1String("4 GB")), qPrintable(wav.errorText()));
        // After the refusal, finish keeps reporting the same error. The header on disk must still
        // match the data that got in, never exceed the limit, and hold whole frames only.
        QCOMPARE(wav.finish(), int(tw::kWavErrTooLarge));
        tw::CanonicalWavHeader header;
        QVERIFY(tw::ReadCanonicalWavHeader(path, &header));
        QVERIFY(header.dataBytes <= 20000);
        QCOMPARE(QFileInfo(path).size(), qint64(44) + header.dataBytes);
        QCOMPARE(qint64(header.dataBytes) % bytesPerFrame, qint64(0));
    }

    void existingFileIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.wav"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is 100000 bytes. The new one must be exactly 44 + 100 frames × 2 bytes =
        // 244, which proves the old contents were cut away rather than overwritten in place.
        old.write(QByteArray(100000, 'x'));
        old.close();
        WavWriter wav;
        QCOMPARE(wav.open(path, tw::WavFormatAt(18)), int(tw::kWavOk));
        QCOMPARE(writeInChunks(wav, sine(440, 22050, 100)), int(tw::kWavOk));
        QCOMPARE(wav.finish(), int(tw::kWavOk));
        QCOMPARE(QFileInfo(path).size(), qint64(44 + 200));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected");
        // "%1" is replaced by the temporary folder. All three targets must fail with the create
        // error, as the first step that fails.
        QTest::newRow("missing folder") << "%1/no/such/folder/out.wav" << int(tw::kWavErrCreate);
        QTest::newRow("a folder") << "%1" << int(tw::kWavErrCreate);
        QTest::newRow("full device") << "/dev/full" << int(tw::kWavErrCreate);
    }
    void failuresAreReported()
    {
        QFETCH(QString, path);
        QFETCH(int, expected);
        QTemporaryDir dir;
        if (path.contains(QStringLiteral("%1")))
            path = path.arg(dir.path());
        WavWriter wav;
        int result = wav.open(path, tw::WavFormatAt(35));
        // Each step runs only if the previous one succeeded, so result holds the first failure.
        if (result == tw::kWavOk)
            result = writeInChunks(wav, sine(440, 22050, 22050));
        if (result == tw::kWavOk)
            result = wav.finish();
        QCOMPARE(result, expected);
        // The error message must name the path that failed.
        QVERIFY2(wav.errorText().contains(path), qPrintable(wav.errorText()));
        // A failed writer keeps saying so instead of pretending to work.
        const qint16 one = 1;
        QVERIFY(wav.write(&one, 1) < 0);
        QVERIFY(wav.finish() < 0);
    }

    void diskFillingUpMidWayIsAWriteError()
    {
        // A file size limit makes writes fail part-way through, as a full
        // disk does.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.wav"));
        // A 20000-byte file size limit stands in for a full disk. SIGXFSZ is ignored so an
        // oversized write returns an error instead of ending the process.
        struct rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        struct rlimit limited = old;
        limited.rlim_cur = 20000;
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        WavWriter wav;
        int result = wav.open(path, tw::WavFormatAt(18));
        if (result == tw::kWavOk)
            result = writeInChunks(wav, sine(440, 22050, 22050));
        if (result == tw::kWavOk)
            result = wav.finish();
        // The old limit and handler are restored before any QCOMPARE, because a failing check
        // returns from the function and would leave them in force.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        // Opening succeeds while the file is still small, so the failure must surface as a write
        // error, not a create error.
        QCOMPARE(result, int(tw::kWavErrWrite));
        QVERIFY2(wav.errorText().contains(path), qPrintable(wav.errorText()));
        QVERIFY(wav.finish() < 0);
    }

    void writingWithoutAFileIsRefused()
    {
        WavWriter wav;
        const qint16 one = 1;
        // A write with no open file is refused. A 24-bit format, which is not in the table, is
        // refused when opening.
        QCOMPARE(wav.write(&one, 1), int(tw::kWavErrNotOpen));
        QCOMPARE(wav.open(QStringLiteral("/tmp/x.wav"), PcmFormat{22050, 1, 24}), int(tw::kWavErrFormat));
    }

    void headerParserRejectsOtherLayouts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // good is a 44-byte header that the parser accepts (checked below). Each bad row changes
        // one part of a copy, as its row name says.
        QByteArray good("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                        "\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00" "data\x00\x00\x00\x00",
                        44);
        // One byte short of the 44 a canonical header needs.
        QTest::newRow("short") << good.left(43);
        QByteArray list = good;
        list.replace(36, 4, "LIST");
        QTest::newRow("another chunk before data") << list;
        QByteArray adpcm = good;
        adpcm[20] = 2;
        QTest::newRow("compressed") << adpcm;
        QByteArray align = good;
        align[32] = 4;
        QTest::newRow("wrong block align") << align;
        tw::CanonicalWavHeader header;
        // Checking good itself shows that each rejection comes from the changed bytes, not from a
        // broken base header.
        QVERIFY(tw::ParseCanonicalWavHeader(good, &header));
        QCOMPARE(header.format, (PcmFormat{22050, 1, 16}));
    }
    void headerParserRejectsOtherLayouts()
    {
        QFETCH(QByteArray, bytes);
        tw::CanonicalWavHeader header;
        QVERIFY(!tw::ParseCanonicalWavHeader(bytes, &header));
    }
};

QTEST_GUILESS_MAIN(TestWavWriter)
#include "tst_wavwriter.moc"
