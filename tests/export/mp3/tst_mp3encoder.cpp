/*
 * Tests EncodeMp3 from end to end. Each test writes a tone WAV into one temporary directory
 * through the testwav helpers and fills an Mp3Job, or lets the two-argument call read the stored
 * profile. After encoding it inspects the MP3 with the testwav probes for sample rate, channels,
 * bit rate, duration, frame-header flags, decode errors and RMS. On success the WAV is expected to
 * be deleted and replaced by a same-named .mp3 beside it, unless job.mp3Path names another target;
 * on failure the WAV must be kept byte for byte. StopAfter serves both as the progress sink and as
 * the stop switch.
 */
#include "TestWav.h"
#include "export/mp3/Mp3Encoder.h"
#include "platform/settings/Profile.h"
#include "platform/wav/WavFormats.h"
#include "platform/wav/WavWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

using namespace tw::mp3;
using testwav::Tone;

// Registers Mp3Status with the meta-type system so failures_data can use it as a column type.
Q_DECLARE_METATYPE(tw::mp3::Mp3Status)

namespace {

// Stops after a number of chunks, as a Stop button pressed mid-way would.
class StopAfter : public EncodeProgress
{
public:
    explicit StopAfter(int chunks) : m_left(chunks) {}
    // Post-decrement: with m_left 200, the first 200 polls see 200 down to 1 and return false, and
    // the 201st sees 0 and returns true. A start of 1 << 30 therefore never stops in practice.
    bool stopRequested() override { return m_left-- <= 0; }
    // Records each reported value in order, so tests can check that the values rise and what the
    // last one was.
    void progressChanged(int percent) override { percents << percent; }
    QList<int> percents;

private:
    int m_left;
};

} // namespace

class TestMp3Encoder : public QObject
{
    Q_OBJECT

private:
    // One directory serves the whole test object. Tests reuse names such as in.wav and in.mp3, so
    // a later test overwrites files left by an earlier one.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Returns an empty string when the helper cannot write the file; the first test checks for
    // this, and the others would see EncodeMp3 fail instead.
    QString makeWav(const Tone& tone, const QString& name = QStringLiteral("in.wav"))
    {
        const QString wav = path(name);
        if (!testwav::writeWav(wav, tone))
            return {};
        return wav;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Deletes the profile file before every test, so values written by
    // storedSettingsAreReadAtTheCall cannot reach the tests that run after it.
    void init() { QFile::remove(tw::Profile().fileName()); }

    // The wav columns describe the source, and freq, bitrate, stereo and vbr are the requested
    // settings. rate is the sample rate the MP3 must report: freq 0 keeps the WAV's rate, and a
    // freq above it resamples up, as in 22050 to 44100.
    void encodedFileMatchesSettings_data()
    {
        QTest::addColumn<int>("wavRate");
        QTest::addColumn<int>("wavBits");
        QTest::addColumn<int>("wavChannels");
        QTest::addColumn<int>("freq");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<bool>("stereo");
        QTest::addColumn<bool>("vbr");
        QTest::addColumn<int>("rate");
        QTest::newRow("22050 Hz WAV, Freq 16000, mono")
            << 22050 << 16 << 1 << 16000 << 32 << false << false << 16000;
        QTest::newRow("Freq equal to the WAV's rate keeps it")
            << 22050 << 16 << 1 << 22050 << 32 << false << false << 22050;
        // Left to itself LAME would halve 44 100 Hz at 32 kbit/s.
        QTest::newRow("Freq equal to the WAV's rate at a low bit rate")
            << 44100 << 16 << 1 << 44100 << 32 << false << false << 44100;
        QTest::newRow("Freq 0 keeps the WAV's rate")
            << 16000 << 16 << 1 << 0 << 48 << false << false << 16000;
        QTest::newRow("8-bit mono") << 8000 << 8 << 1 << 8000 << 16 << false << false << 8000;
        QTest::newRow("8-bit stereo to mono")
            << 11025 << 8 << 2 << 11025 << 32 << false << false << 11025;
        QTest::newRow("8-bit stereo") << 11025 << 8 << 2 << 11025 << 64 << true << false << 11025;
        QTest::newRow("8-bit mono to stereo")
            << 16000 << 8 << 1 << 16000 << 64 << true << false << 16000;
        QTest::newRow("16-bit stereo to mono")
            << 44100 << 16 << 2 << 44100 << 128 << false << false << 44100;
        QTest::newRow("16-bit mono to stereo, resampled up")
            << 22050 << 16 << 1 << 44100 << 128 << true << false << 44100;
        QTest::newRow("stereo at 320")
            << 48000 << 16 << 2 << 48000 << 320 << true << false << 48000;
        QTest::newRow("VBR mono") << 22050 << 16 << 1 << 22050 << 32 << false << true << 22050;
        QTest::newRow("VBR stereo") << 44100 << 16 << 2 << 44100 << 128 << true << true << 44100;
    }
    void encodedFileMatchesSettings()
    {
        QFETCH(int, wavRate);
        QFETCH(int, wavBits);
        QFETCH(int, wavChannels);
        QFETCH(int, freq);
        QFETCH(int, bitrate);
        QFETCH(bool, stereo);
        QFETCH(bool, vbr);
        QFETCH(int, rate);
        // Three seconds gives a duration check that can tell a doubled or halved length from
        // LAME's roughly 0.2 s of padding.
        const double seconds = 3.0;
        Tone tone;
        tone.rate = wavRate;
        tone.bits = wavBits;
        tone.channels = wavChannels;
        tone.seconds = seconds;
        const QString wav = makeWav(tone);
        QVERIFY(!wav.isEmpty());

        Mp3Job job;
        job.wavPath = wav;
        job.settings = testwav::mp3Settings(freq, bitrate, stereo, vbr);
        // With no mp3Path set, the output is expected beside the WAV with the extension changed,
        // and the WAV is expected to be removed on success.
        const Mp3Result result = EncodeMp3(job);
        QVERIFY2(result.succeeded(), qPrintable(result.message));
        QCOMPARE(result.status, Mp3Status::Encoded);
        QCOMPARE(result.mp3Path, path(QStringLiteral("in.mp3")));
        QVERIFY(!QFile::exists(wav));

        const testwav::Probe probe = testwav::probe(result.mp3Path);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.sampleRate, rate);
        QCOMPARE(probe.channels, stereo ? 2 : 1);
        // VBR frames vary in size, so only a floor is checked. CBR must report exactly bitrate *
        // 1000; for example, 32 kbit/s gives 32000.
        if (vbr)
            QVERIFY2(probe.bitRate >= bitrate * 1000, qPrintable(QString::number(probe.bitRate)));
        else
            QCOMPARE(probe.bitRate, qint64(bitrate) * 1000);
        // A wrong sample conversion shows as a wrong length (twice or half).
        // (LAME's delay and padding add up to about 0.2 s where no tag tells
        // the decoder to skip them.)
        QVERIFY2(qAbs(probe.duration - seconds) < 0.25,
                 qPrintable(QString::number(probe.duration)));
        // A VBR file must start with a Xing info frame, while a CBR file must not carry one.
        if (vbr)
            QCOMPARE(testwav::lameTag(result.mp3Path), QByteArray("Xing"));
        else
            QVERIFY(testwav::lameTag(result.mp3Path) != "Xing");
        // An empty string means the decoder reported no error anywhere in the stream.
        QCOMPARE(testwav::decodeErrors(result.mp3Path), QString());
        // The tone survives whatever the conversion (0.5 of full scale: RMS ~11585).
        const double rms = testwav::decodedRms(result.mp3Path);
        QVERIFY2(rms > 8000 && rms < 14000, qPrintable(QString::number(rms)));
    }

    // The right channel is the negation of the left, so a true average gives (L + -L) / 2 = 0 and
    // the mono MP3 decodes to near silence, with RMS under 50. Keeping only one channel would
    // leave the full tone.
    void stereoToMonoAveragesTheChannels()
    {
        Tone tone;
        tone.rate = 44100;
        tone.channels = 2;
        tone.rightInverted = true;
        const QString wav = makeWav(tone);
        Mp3Job job;
        job.wavPath = wav;
        job.settings = testwav::mp3Settings(44100, 128, false);
        const Mp3Result result = EncodeMp3(job);
        QVERIFY2(result.succeeded(), qPrintable(result.message));
        QCOMPARE(testwav::probe(result.mp3Path).channels, 1);
        QVERIFY2(testwav::decodedRms(result.mp3Path) < 50,
                 qPrintable(QString::number(testwav::decodedRms(result.mp3Path))));
    }

    void frameHeaderFlags_data()
    {
        QTest::addColumn<bool>("crc");
        QTest::addColumn<bool>("copyright");
        QTest::addColumn<bool>("original");
        QTest::addColumn<bool>("privateBit");
        QTest::newRow("all off but private") << false << false << false << true;
        QTest::newRow("CRC") << true << false << false << true;
        QTest::newRow("copyright and original") << false << true << true << true;
        QTest::newRow("band: private only") << false << false << false << true;
        QTest::newRow("no private bit") << false << false << false << false;
    }
    // Encodes half a second at 22050 Hz, 64 kbit/s, mono with each flag combination, and reads the
    // four bytes of the first frame header.
    void frameHeaderFlags()
    {
        QFETCH(bool, crc);
        QFETCH(bool, copyright);
        QFETCH(bool, original);
        QFETCH(bool, privateBit);
        Tone tone;
        tone.seconds = 0.5;
        Mp3Job job;
        job.wavPath = makeWav(tone);
        job.settings = testwav::mp3Settings(22050, 64, false);
        job.settings.crc = crc;
        job.settings.copyright = copyright;
        job.settings.original = original;
        job.settings.privateBit = privateBit;
        const Mp3Result result = EncodeMp3(job);
        QVERIFY2(result.succeeded(), qPrintable(result.message));
        const QByteArray header = testwav::firstFrameHeader(result.mp3Path);
        QCOMPARE(header.size(), 4);
        QCOMPARE((quint8(header[1]) & 0x01) == 0, crc); // protection bit is "absent"
        QCOMPARE((quint8(header[2]) & 0x01) != 0, privateBit);
        QCOMPARE((quint8(header[3]) & 0x08) != 0, copyright);
        QCOMPARE((quint8(header[3]) & 0x04) != 0, original);
    }

    void stopLeavesAShorterValidMp3()
    {
        Tone tone;
        tone.seconds = 20;
        const QString wav = makeWav(tone);
        StopAfter stop(200); // 200 chunks of 576 samples: about 5 of the 20 seconds
        Mp3Job job;
        job.wavPath = wav;
        job.settings = testwav::mp3Settings(22050, 32, false);
        job.progress = &stop;
        const Mp3Result result = EncodeMp3(job);
        // A stop counts as success: the status is Stopped, the message is empty, the WAV is still
        // removed and the partial MP3 is kept as a playable file.
        QCOMPARE(result.status, Mp3Status::Stopped);
        QVERIFY(result.succeeded());
        QVERIFY(result.message.isEmpty());
        QVERIFY(!QFile::exists(wav));
        const testwav::Probe probe = testwav::probe(result.mp3Path);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        // The window of 4.5 to 6 s brackets the audio read before the stop took effect, plus the
        // encoder's padding.
        QVERIFY2(probe.duration > 4.5 && probe.duration < 6,
                 qPrintable(QString::number(probe.duration)));
        QCOMPARE(testwav::decodeErrors(result.mp3Path), QString());
        QVERIFY(!stop.percents.isEmpty());
        // Stopping about a quarter of the way through 20 s means progress never passes 30.
        QVERIFY(stop.percents.last() < 30);
    }

    // Five seconds gives enough progress steps for more than 50 distinct values. They must be
    // sorted, contain no repeats, start at 0 or 1 and end at 99 or 100.
    void progressRisesToTheEnd()
    {
        Tone tone;
        tone.seconds = 5;
        StopAfter never(1 << 30);
        Mp3Job job;
        job.wavPath = makeWav(tone);
        job.settings = testwav::mp3Settings(16000, 32, false);
        job.progress = &never;
        QVERIFY(EncodeMp3(job).succeeded());
        QVERIFY(never.percents.size() > 50);
        QVERIFY(std::is_sorted(never.percents.begin(), never.percents.end()));
        QCOMPARE(QSet<int>(never.percents.begin(), never.percents.end()).size(),
                 never.percents.size()); // reported only on change
        QVERIFY(never.percents.first() <= 1);
        QVERIFY(never.percents.last() >= 99 && never.percents.last() <= 100);
    }

    // The two-argument EncodeMp3 takes its settings from the profile at the time of the call
    // rather than from an Mp3Job. The checks expect Channel 1 to give a two-channel MP3, and bCRC
    // 1 to clear the protection bit.
    void storedSettingsAreReadAtTheCall()
    {
        const tw::Profile profile;
        profile.WriteProfileInt(QStringLiteral("Output"), QStringLiteral("Freq"), 16000);
        profile.WriteProfileInt(QStringLiteral("Output"), QStringLiteral("Bitrate"), 48);
        profile.WriteProfileInt(QStringLiteral("Output"), QStringLiteral("Channel"), 1);
        profile.WriteProfileInt(QStringLiteral("Mp3 Option"), QStringLiteral("bCRC"), 1);
        Tone tone;
        const QString wav = makeWav(tone);
        const Mp3Result result = EncodeMp3(wav, nullptr);
        QVERIFY2(result.succeeded(), qPrintable(result.message));
        const testwav::Probe probe = testwav::probe(result.mp3Path);
        QCOMPARE(probe.sampleRate, 16000);
        QCOMPARE(probe.channels, 2);
        QCOMPARE(probe.bitRate, 48000);
        QCOMPARE(quint8(testwav::firstFrameHeader(result.mp3Path)[1]) & 0x01, 0);
    }

    // %W and %M are replaced in failures() by the real paths, so rows do not depend on the temp
    // directory. mp3Exists is true for samefile because the target is the WAV itself, and true for
    // full because /dev/full always exists.
    void failures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Mp3Status>("status");
        QTest::addColumn<QString>("message"); // %W: the WAV path, %M: the MP3 path
        QTest::addColumn<bool>("mp3Exists");
        QTest::newRow("library missing")
            << "nolib" << Mp3Status::LibraryMissing << "Load libmp3lame error! Install the libmp3lame0 package." << false;
        QTest::newRow("entry points missing") << "wronglib" << Mp3Status::InterfaceMissing
                                              << "Unable to get LAME interfaces!" << false;
        QTest::newRow("WAV missing")
            << "nowav" << Mp3Status::WavOpenFailed << "Error opening %W" << false;
        QTest::newRow("truncated WAV") << "truncated" << Mp3Status::WavUnreadable
                                       << "The file %W cannot be encoded to MP3: it is shorter "
                                          "than a WAV header."
                                       << false;
        QTest::newRow("WAV with another chunk")
            << "listchunk" << Mp3Status::WavUnreadable
            << "The file %W cannot be encoded to MP3: it is not a PCM WAV file with the plain "
               "44-byte header."
            << false;
        QTest::newRow("MP3 in a missing folder")
            << "nofolder" << Mp3Status::Mp3CreateFailed << "Error creating file %M" << false;
        QTest::newRow("MP3 would replace the WAV")
            << "samefile" << Mp3Status::SameFile
            << "The MP3 file would replace the WAV file it is made from: %M" << true;
        QTest::newRow("disk full")
            << "full" << Mp3Status::WriteFailed << "Output file write error" << true;
    }
    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(Mp3Status, status);
        QFETCH(QString, message);
        QFETCH(bool, mp3Exists);
        Tone tone;
        tone.seconds = 2;
        // Each row writes its own WAV named after the setup, for example samefile.wav, so the
        // samefile row can aim the MP3 at that exact file.
        QString wav = makeWav(tone, setup + QStringLiteral(".wav"));
        QByteArray original;
        Mp3Job job;
        job.wavPath = wav;
        job.settings = testwav::mp3Settings(16000, 32, false);
        // nolib names a library that cannot be loaded. wronglib loads zlib, which loads but lacks
        // the LAME entry points.
        if (setup == QLatin1String("nolib"))
            job.libraryName = QStringLiteral("libmp3lame-not-installed.so.0");
        if (setup == QLatin1String("wronglib"))
            job.libraryName = QStringLiteral("libz.so.1");
        if (setup == QLatin1String("nowav")) {
            QFile::remove(wav);
        }
        if (setup == QLatin1String("truncated") || setup == QLatin1String("listchunk")) {
            QFile file(wav);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (setup == QLatin1String("truncated"))
                file.resize(30);
            else {
                // In a 44-byte header, offset 36 holds the data chunk id. Overwriting it with LIST
                // makes the file look like one with another chunk before data.
                file.seek(36);
                file.write("LIST");
            }
        }
        if (setup == QLatin1String("nofolder"))
            job.mp3Path = path(QStringLiteral("missing/out.mp3"));
        // The /./ spells the WAV's path differently, so the encoder has to detect the clash by the
        // resolved file and not by comparing strings.
        if (setup == QLatin1String("samefile"))
            job.mp3Path = m_dir.path() + QStringLiteral("/./samefile.wav");
        if (setup == QLatin1String("full")) {
            // A device that takes no byte: every write reports a full disk.
            if (!QFileInfo(QStringLiteral("/dev/full")).exists())
                QSKIP("no /dev/full");
            job.mp3Path = QStringLiteral("/dev/full");
        }
        // Snapshots the WAV's bytes before encoding. For nowav the open fails and original stays
        // empty, but that row skips the later comparison.
        QFile in(wav);
        if (in.open(QIODevice::ReadOnly))
            original = in.readAll();
        in.close();

        const Mp3Result result = EncodeMp3(job);
        // Without an explicit target, the expected MP3 is the setup name with .mp3 in the temp
        // directory.
        const QString mp3Path =
            job.mp3Path.isEmpty() ? path(setup + QStringLiteral(".mp3")) : job.mp3Path;
        QCOMPARE(result.status, status);
        QVERIFY(!result.succeeded());
        QCOMPARE(result.message, QString(message)
                                     .replace(QLatin1String("%W"), wav)
                                     .replace(QLatin1String("%M"), mp3Path));
        QCOMPARE(QFile::exists(mp3Path), mp3Exists);
        if (setup != QLatin1String("nowav")) {
            QFile kept(wav);
            QVERIFY2(kept.open(QIODevice::ReadOnly), "the WAV is kept");
            QCOMPARE(kept.readAll(), original);
        }
        if (setup == QLatin1String("full"))
            QVERIFY(!result.detail.isEmpty());
        // Removes only files inside the temp directory, so /dev/full is never touched.
        if (mp3Path.startsWith(m_dir.path()))
            QFile::remove(mp3Path);
    }

    // What the voices write goes through the platform's WAV writer: every one
    // of its 36 formats must encode at its own rate and channels.
    void filesOfTheWavWriter_data()
    {
        QTest::addColumn<int>("index");
        // One row per writer format, named by WavFormatName.
        for (int index = 0; index < tw::kWavFormatCount; ++index)
            QTest::newRow(qPrintable(tw::WavFormatName(index))) << index;
    }
    void filesOfTheWavWriter()
    {
        QFETCH(int, index);
        const tw::PcmFormat format = tw::WavFormatAt(index);
        const QString wav = path(QStringLiteral("writer.wav"));
        // 0.5 s of the voice's own output, an odd frame count on purpose.
        std::vector<qint16> voice(11025 + 1);
        for (size_t i = 0; i < voice.size(); ++i)
            voice[i] = qint16(12000 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / 22050));
        tw::WavWriter writer;
        QCOMPARE(writer.open(wav, format), int(tw::kWavOk));
        QCOMPARE(writer.write(voice.data(), qint64(voice.size())), int(tw::kWavOk));
        QCOMPARE(writer.finish(), int(tw::kWavOk));

        Mp3Job job;
        job.wavPath = wav;
        // Freq 0 keeps the WAV's own rate, and stereo follows the format's channel count, so the
        // MP3 must match the file exactly.
        job.settings = testwav::mp3Settings(0, 64, format.channels == 2);
        const Mp3Result result = EncodeMp3(job);
        QVERIFY2(result.succeeded(), qPrintable(result.message));
        const testwav::Probe probe = testwav::probe(result.mp3Path);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.sampleRate, format.sampleRate);
        QCOMPARE(probe.channels, format.channels);
        // The 0.5 s duration must hold for every format's rate, so the 11026 samples keep their
        // half-second length whatever rate the writer stores.
        QVERIFY2(qAbs(probe.duration - 0.5) < 0.25, qPrintable(QString::number(probe.duration)));
        QCOMPARE(testwav::decodeErrors(result.mp3Path), QString());
    }

    // Puts a 1 MiB junk file at the output path first. Output under 20000 bytes that probes
    // cleanly shows the old file was truncated and replaced, not appended to.
    void existingMp3IsReplaced()
    {
        const QString mp3Path = path(QStringLiteral("in.mp3"));
        QFile old(mp3Path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1 << 20, 'x'));
        old.close();
        Tone tone;
        Mp3Job job;
        job.wavPath = makeWav(tone);
        job.settings = testwav::mp3Settings(22050, 32, false);
        QVERIFY(EncodeMp3(job).succeeded());
        QVERIFY(QFileInfo(mp3Path).size() < 20000);
        QVERIFY(testwav::probe(mp3Path).ok);
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestMp3Encoder)
#include "tst_mp3encoder.moc"
