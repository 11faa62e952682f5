/*
 * Exercises tw::AudioDevice and tw::PlaySoundFile in real time against SDL drivers. It covers
 * format and driver errors on open, marker reports timed against playback, pause and resume,
 * purge, reopening, two devices sharing one driver, and playing WAV files written with libsndfile.
 * Marker handlers append to a mutex-guarded MarkerLog, and the test thread waits on that log. The
 * disk-driver tests read back the raw file the driver wrote, drop its zero samples as silence and
 * compare the rest with the ramp that was fed in. Each write and marker carries the device's
 * current generation, so a purge can turn away producers still using the old one.
 */
#include "platform/audio/AudioDevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using tw::AudioDevice;
using tw::PcmFormat;

namespace {

// Mono 16-bit at 22050 Hz, so one second is 22050 frames and 2205 frames is a tenth of a second;
// the tests size their audio from this rate.
const PcmFormat kVoiceFormat{22050, 1, 16};

// What the device reported, with the time of each report.
struct MarkerLog
{
    // One report: the cookie and frame as the handler received them, plus the test clock time and
    // the device position read inside the handler.
    struct Entry
    {
        quint64 cookie;
        qint64 frame;
        qint64 ms;
        qint64 played;  // the device's played position at the report
    };

    // Guards entries, which the device's callback appends to while the test thread reads them.
    std::mutex mutex;
    // Notified after each append, so waitFor wakes as soon as a report arrives instead of polling.
    std::condition_variable changed;
    std::vector<Entry> entries;
    // Started in the constructor; tests only compare differences between entries, never absolute
    // times.
    QElapsedTimer clock;
    // When null, played is recorded as -1; only the ordering test sets it, because it is the only
    // test that checks played.
    const AudioDevice* device = nullptr;

    MarkerLog() { clock.start(); }

    // The callback captures this, so the log must outlive every device it is given to. Each test
    // therefore declares the log before the device, which destroys the device first. The lock is
    // needed because the callback runs on the device's notifier thread.
    AudioDevice::MarkerHandler handler()
    {
        return [this](quint64 cookie, qint64 frame) {
            std::lock_guard lock(mutex);
            entries.push_back({cookie, frame, clock.elapsed(), device ? device->playedPosition() : -1});
            changed.notify_all();
        };
    }
    // Returns false once timeoutMs passes without an entry for this cookie. The predicate is
    // checked before waiting, so a report that arrived before the call returns at once.
    bool waitFor(quint64 cookie, int timeoutMs)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const Entry& e : entries)
                if (e.cookie == cookie)
                    return true;
            return false;
        });
    }
    // Copies the entries under the lock, so the test can inspect them while the device may still
    // append.
    std::vector<Entry> snapshot()
    {
        std::lock_guard lock(mutex);
        return entries;
    }
};

// A ramp that never contains the silence value, so the samples that came out
// can be told apart from the silence the device plays in between.
std::vector<qint16> ramp(qint64 first, qint64 count)
{
    // Each value is (first + i) mod 30000 plus 1, which runs from 1 to 30000 and is never 0, and
    // always fits in qint16; e.g. ramp(7000, 3) gives 7001, 7002, 7003.
    std::vector<qint16> samples(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        samples[size_t(i)] = qint16((first + i) % 30000 + 1);
    return samples;
}

// Byte length for write(): two bytes per sample, so 2205 samples are 4410 bytes.
qsizetype bytesOf(const std::vector<qint16>& samples)
{
    return qsizetype(samples.size() * sizeof(qint16));
}

// Runs the SDL "disk" driver, which writes what it would play into a file at
// real-time pace, so a test can check every sample that came out.
class DiskDriver
{
public:
    // The old driver choice is kept for the destructor. The variables must be set before a device
    // opens, so each test constructs this first, in a scope that ends after its device is
    // destroyed.
    explicit DiskDriver(const QString& file)
        : m_oldDriver(qgetenv("SDL_AUDIODRIVER"))
    {
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
    }
    ~DiskDriver()
    {
        qputenv("SDL_AUDIODRIVER", m_oldDriver);
        qunsetenv("SDL_DISKAUDIOFILE");
    }

private:
    QByteArray m_oldDriver;
};

// Joins each byte pair low byte first (bytes 0x05, 0x00 give 5) and keeps only nonzero samples,
// dropping the silence played around and between writes. A trailing odd byte is ignored, and a
// file that cannot be opened gives an empty vector.
std::vector<qint16> nonSilentSamples(const QString& file)
{
    QFile raw(file);
    if (!raw.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = raw.readAll();
    std::vector<qint16> out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const qint16 s = qint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
        if (s != 0)
            out.push_back(s);
    }
    return out;
}

// Writes frames × channels interleaved ramp samples as 16-bit PCM WAV, e.g. 26460 samples for
// 13230 stereo frames; it returns false only when libsndfile cannot create the file.
bool writeWav(const QString& path, int rate, int channels, qint64 frames)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const std::vector<qint16> samples = ramp(0, frames * channels);
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return true;
}

} // namespace

class TestAudioDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a format open() must refuse: an unsupported bit depth, an unsupported channel
    // count, and a zero or negative rate.
    void openRejectsBadFormats_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::newRow("24-bit") << 22050 << 1 << 24;
        QTest::newRow("three channels") << 22050 << 3 << 16;
        QTest::newRow("zero rate") << 0 << 1 << 16;
        QTest::newRow("negative rate") << -8000 << 1 << 8;
    }
    void openRejectsBadFormats()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        AudioDevice device;
        QString error;
        QCOMPARE(device.open(PcmFormat{rate, channels, bits}, &error), int(tw::kAudioErrFormat));
        QVERIFY(!error.isEmpty());
        QVERIFY(!device.isOpen());
        // The failed open leaves the device closed, so a write is refused as not open rather than
        // as a format error.
        QCOMPARE(device.write("\0\0", 2, device.generation()), int(tw::kAudioErrNotOpen));
    }

    void missingDriverIsAnErrorNotACrash()
    {
        // The override is put back right after open and before any assertion, so a failing check
        // cannot leave later tests with a bogus driver.
        const QByteArray old = qgetenv("SDL_AUDIODRIVER");
        qputenv("SDL_AUDIODRIVER", "nonexistent");
        AudioDevice device;
        QString error;
        const int result = device.open(kVoiceFormat, &error);
        qputenv("SDL_AUDIODRIVER", old);
        QCOMPARE(result, int(tw::kAudioErrInit));
        // The error text must name the requested driver.
        QVERIFY2(error.contains(QStringLiteral("nonexistent")), qPrintable(error));
        QVERIFY(!device.isOpen());
        QCOMPARE(device.addMarker(0, 1, device.generation()), int(tw::kAudioErrNotOpen));
        // The layer recovers once a driver is there again.
        QCOMPARE(device.open(kVoiceFormat, &error), int(tw::kAudioOk));
    }

    void markersArriveInOrderWhenTheirFrameIsHeard()
    {
        MarkerLog log;
        AudioDevice device;
        log.device = &device;
        device.setMarkerHandler(log.handler());
        QCOMPARE(device.open(kVoiceFormat), int(tw::kAudioOk));
        // Every write and marker below carries this generation; later tests show it changes on
        // purge and on reopening with another format.
        const quint64 gen = device.generation();
        // Markers stamped ahead of the audio, at equal frames and at the end.
        const qint64 frames = kVoiceFormat.sampleRate; // one second
        // Markers may be added before their audio is written. Cookies 2 and 3 share frame 5512
        // (22050 / 4) to check that equal frames keep the order they were added in.
        QCOMPARE(device.addMarker(0, 1, gen), int(tw::kAudioOk));
        QCOMPARE(device.addMarker(frames / 4, 2, gen), int(tw::kAudioOk));
        QCOMPARE(device.addMarker(frames / 4, 3, gen), int(tw::kAudioOk));
        QCOMPARE(device.addMarker(frames / 2, 4, gen), int(tw::kAudioOk));
        const std::vector<qint16> audio = ramp(0, frames);
        QCOMPARE(device.write(audio.data(), bytesOf(audio), gen), int(tw::kAudioOk));
        // 44100 bytes of mono 16-bit audio count as 22050 written frames.
        QCOMPARE(device.writePosition(), frames);
        // A marker at the write position fires when the last frame plays, so waiting for cookie 5
        // waits out the whole second.
        QCOMPARE(device.addMarker(device.writePosition(), 5, gen), int(tw::kAudioOk));
        QVERIFY(log.waitFor(5, 5000));

        const auto entries = log.snapshot();
        // Exactly five reports, in cookie order 1 to 5; this includes 2 before 3 at the same
        // frame.
        QCOMPARE(entries.size(), size_t(5));
        for (size_t i = 0; i < entries.size(); ++i)
            QCOMPARE(entries[i].cookie, quint64(i + 1));
        QCOMPARE(entries[1].frame, frames / 4);
        QCOMPARE(entries[4].frame, frames);
        // Each report comes when playback reaches its frame: not before the
        // frame was handed to the device, and within two device buffers of it.
        for (const auto& e : entries) {
            // played is read inside the handler, so it is the device position at the moment of the
            // report; 512 frames is about 23 ms at 22050 Hz.
            QVERIFY2(e.played >= e.frame && e.played - e.frame <= 512,
                     qPrintable(QStringLiteral("frame %1 reported at %2").arg(e.frame).arg(e.played)));
        }
        // And in time with the audio (the dummy driver's clock runs up to 5%
        // fast: it sleeps whole milliseconds per buffer).
        const qint64 start = entries[0].ms;
        // Gaps are measured from the first report: index 1 (cookie 2, frame 5512) near 250 ms,
        // index 3 (cookie 4, frame 11025) near 500 ms, index 4 (cookie 5, frame 22050) near 1000
        // ms. The tolerance is 10% plus 30 ms, e.g. ±130 ms at 1000.
        for (const auto& [index, ms] : {std::pair{1, 250}, std::pair{3, 500}, std::pair{4, 1000}}) {
            const qint64 gap = entries[size_t(index)].ms - start;
            QVERIFY2(qAbs(gap - ms) <= ms / 10 + 30, qPrintable(QStringLiteral("%1 ms for %2").arg(gap).arg(ms)));
        }
        // The marker handler wakes this thread while the notifier thread may
        // still be finishing its delivery: wait for the state, not once.
        QTRY_VERIFY_WITH_TIMEOUT(device.isIdle(), 5000);
        // Once the end marker is out, the played position must settle at exactly the 22050 frames
        // written.
        QTRY_COMPARE_WITH_TIMEOUT(device.playedPosition(), frames, 5000);
    }

    void markerBehindPlaybackIsReportedAtOnce()
    {
        MarkerLog log;
        AudioDevice device;
        device.setMarkerHandler(log.handler());
        QCOMPARE(device.open(kVoiceFormat), int(tw::kAudioOk));
        const quint64 gen = device.generation();
        // A tenth of a second, played to its end before the marker is added.
        const std::vector<qint16> audio = ramp(0, 2205);
        QCOMPARE(device.write(audio.data(), bytesOf(audio), gen), int(tw::kAudioOk));
        QTRY_COMPARE_WITH_TIMEOUT(device.playedPosition(), qint64(2205), 2000);
        // Frame 10 is already behind playback, so the short 200 ms wait checks that the report is
        // delivered immediately, not at some later frame.
        QCOMPARE(device.addMarker(10, 7, gen), int(tw::kAudioOk));
        QVERIFY(log.waitFor(7, 200));
    }

    void pauseAndResumeLoseAndRepeatNothing()
    {
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("out.raw"));
        // Six tenths of a second: 13230 frames.
        const qint64 frames = kVoiceFormat.sampleRate * 6 / 10;
        {
            DiskDriver disk(raw);
            MarkerLog log;
            AudioDevice device;
            device.setMarkerHandler(log.handler());
            QCOMPARE(device.open(kVoiceFormat), int(tw::kAudioOk));
            const quint64 gen = device.generation();
            const std::vector<qint16> audio = ramp(0, frames);
            // write runs on its own thread, so the test thread can pause and resume while it is in
            // progress; the end marker is added only after write returns.
            std::thread producer([&] {
                device.write(audio.data(), bytesOf(audio), gen);
                device.addMarker(device.writePosition(), 99, gen);
            });
            // After 150 ms, roughly 3300 frames have played, so the pause splits the stream well
            // before its end.
            QTest::qWait(150);
            device.pause();
            QVERIFY(device.isPaused());
            // The first wait lets playback settle after the pause before the position is sampled;
            // the next wait checks that the position holds for 300 ms.
            QTest::qWait(60);
            const qint64 heldAt = device.playedPosition();
            QTest::qWait(300);
            QCOMPARE(device.playedPosition(), heldAt);
            // The pause must come before the end, or the check would prove nothing.
            QVERIFY(heldAt < frames);
            device.resume();
            producer.join();
            QVERIFY(log.waitFor(99, 5000));
            // After resuming, every frame has played.
            QCOMPARE(device.playedPosition(), frames);
        }
        // The scope has ended, so the device and driver are gone before the file is read. Since
        // the ramp has no zeros, matching the nonzero samples to it shows that no sample was lost
        // or repeated across the pause.
        const std::vector<qint16> heard = nonSilentSamples(raw);
        QCOMPARE(heard, ramp(0, frames));
    }

    void purgeDropsQueuedAudioMarkersAndWakesTheProducer()
    {
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("out.raw"));
        // 4410 frames (0.2 s) of queue against 66150 frames (3 s) of audio, so the producer's
        // write cannot queue everything and has to wait.
        const qint64 capacity = kVoiceFormat.sampleRate / 5;
        const qint64 frames = kVoiceFormat.sampleRate * 3;
        std::vector<qint16> heard;
        qint64 playedBeforePurge = 0;
        {
            DiskDriver disk(raw);
            MarkerLog log;
            AudioDevice device;
            device.setMarkerHandler(log.handler());
            device.setQueueCapacity(capacity);
            QCOMPARE(device.open(kVoiceFormat), int(tw::kAudioOk));
            const quint64 gen = device.generation();
            // A marker halfway through audio that is purged before it plays; the single entry
            // checked later shows it is never reported.
            QCOMPARE(device.addMarker(frames / 2, 1, gen), int(tw::kAudioOk));
            const std::vector<qint16> audio = ramp(0, frames);
            int writeResult = 0;
            std::thread producer([&] { writeResult = device.write(audio.data(), bytesOf(audio), gen); });
            // 300 ms is enough to fill the bounded queue and leave the producer waiting inside
            // write.
            QTest::qWait(300);
            // The queue is bounded: the producer is held back, not buffered.
            QVERIFY(device.writePosition() - device.playedPosition() <= capacity);
            device.purge();
            // Read right after the purge; it bounds how much of the first stream can be in the
            // output file.
            playedBeforePurge = device.playedPosition();
            producer.join();
            // The held write returns kAudioPurged instead of finishing, and any further write or
            // marker using the old generation is refused the same way.
            QCOMPARE(writeResult, int(tw::kAudioPurged));
            QCOMPARE(device.write(audio.data(), 2, gen), int(tw::kAudioPurged));
            QCOMPARE(device.addMarker(0, 2, gen), int(tw::kAudioPurged));

            // The next generation plays normally after the purge.
            const quint64 next = device.generation();
            // The purge started a new generation, and the following calls must use it.
            QVERIFY(next != gen);
            // Values 7001 to 9205, which the final check finds at the end of the output.
            const std::vector<qint16> tail = ramp(7000, 2205);
            QCOMPARE(device.write(tail.data(), bytesOf(tail), next), int(tw::kAudioOk));
            QCOMPARE(device.addMarker(device.writePosition(), 3, next), int(tw::kAudioOk));
            QVERIFY(log.waitFor(3, 3000));
            const auto entries = log.snapshot();
            // Only cookie 3 is reported; marker 1 went with the purged audio.
            QCOMPARE(entries.size(), size_t(1));
            QCOMPARE(entries[0].cookie, quint64(3));
            QTRY_VERIFY_WITH_TIMEOUT(device.isIdle(), 5000);
        }
        heard = nonSilentSamples(raw);
        // What was heard: the start of the first stream up to the purge (at
        // most one device buffer beyond it), then the whole second stream.
        QVERIFY(heard.size() >= size_t(2205));
        const std::vector<qint16> tail = ramp(7000, 2205);
        // The last 2205 nonzero samples must be exactly the second stream.
        QVERIFY(std::equal(tail.begin(), tail.end(), heard.end() - 2205));
        const qint64 fromFirst = qint64(heard.size()) - 2205;
        // Whatever precedes them came from the first stream, and its length must lie within 1024
        // frames of the position read just after the purge.
        QVERIFY(fromFirst >= playedBeforePurge - 1024 && fromFirst <= playedBeforePurge + 1024);
        const std::vector<qint16> head = ramp(0, fromFirst);
        // That part must be the start of the first ramp, with no gaps.
        QVERIFY(std::equal(head.begin(), head.end(), heard.begin()));
    }

    void writeRejectsPartialFrames()
    {
        AudioDevice device;
        // A stereo 16-bit frame is 4 bytes, so 3 bytes is a partial frame: it is refused and the
        // write position stays 0.
        QCOMPARE(device.open(PcmFormat{16000, 2, 16}), int(tw::kAudioOk));
        QCOMPARE(device.write("\1\2\3", 3, device.generation()), int(tw::kAudioErrFormat));
        QCOMPARE(device.writePosition(), qint64(0));
    }

    void reopeningWithAnotherFormatStartsAfresh()
    {
        AudioDevice device;
        QCOMPARE(device.open(kVoiceFormat), int(tw::kAudioOk));
        const quint64 first = device.generation();
        QCOMPARE(device.open(kVoiceFormat), int(tw::kAudioOk));
        // Reopening with the same format keeps the generation.
        QCOMPARE(device.generation(), first);
        QCOMPARE(device.open(PcmFormat{8000, 1, 8}), int(tw::kAudioOk));
        QCOMPARE(device.format(), (PcmFormat{8000, 1, 8}));
        // Another format starts a new generation.
        QVERIFY(device.generation() != first);
        // 800 frames of unsigned 8-bit mono, a tenth of a second at 8000 Hz; 0x80 is the midpoint
        // of that sample range.
        const QByteArray silence(800, char(0x80));
        QCOMPARE(device.write(silence.constData(), silence.size(), device.generation()),
                 int(tw::kAudioOk));
    }

    void idleDevicesLendTheDriverToEachOther()
    {
        // SDL's dummy driver, like ALSA without mixing, plays one device at a
        // time: a voice's idle device must not keep the alarm from playing.
        MarkerLog logA;
        MarkerLog logB;
        AudioDevice a;
        AudioDevice b;
        a.setMarkerHandler(logA.handler());
        b.setMarkerHandler(logB.handler());
        QCOMPARE(a.open(kVoiceFormat), int(tw::kAudioOk));
        QString error;
        // b opens at another rate while a is open, and a must still report itself open.
        QCOMPARE(b.open(PcmFormat{16000, 1, 16}, &error), int(tw::kAudioOk));
        QVERIFY(a.isOpen());

        // While b has audio to play, a cannot take the driver back...
        const std::vector<qint16> second = ramp(0, 16000);
        QCOMPARE(b.write(second.data(), bytesOf(second), b.generation()), int(tw::kAudioOk));
        QCOMPARE(b.addMarker(b.writePosition(), 1, b.generation()), int(tw::kAudioOk));
        const std::vector<qint16> tenth = ramp(0, 2205);
        // With a driver that plays one device at a time, a's write is turned away with
        // kAudioErrOpen while b holds the driver.
        const int refused = a.write(tenth.data(), bytesOf(tenth), a.generation());
        // ...unless the driver mixes devices (then both play at once).
        QVERIFY(refused == tw::kAudioOk || refused == tw::kAudioErrOpen);
        // Waiting for b's end marker lets b become idle.
        QVERIFY(logB.waitFor(1, 3000));

        // Once b is idle, a plays again, keeping its positions.
        const qint64 before = a.writePosition();
        QCOMPARE(a.write(tenth.data(), bytesOf(tenth), a.generation()), int(tw::kAudioOk));
        QCOMPARE(a.writePosition(), before + 2205);
        QCOMPARE(a.addMarker(a.writePosition(), 2, a.generation()), int(tw::kAudioOk));
        QVERIFY(logA.waitFor(2, 3000));
        // When a's end marker is reported, a has played everything it was given.
        QCOMPARE(a.playedPosition(), a.writePosition());
    }

    void playsASoundFileToItsEnd_data()
    {
        // Two layouts: 22050 Hz mono and 44100 Hz stereo.
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("22 kHz mono") << 22050 << 1;
        QTest::newRow("44.1 kHz stereo") << 44100 << 2;
    }
    void playsASoundFileToItsEnd()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ring out.wav"));
        // rate × 3 / 10 frames is 0.3 s at either rate: 6615 or 13230 frames.
        QVERIFY(writeWav(path, rate, channels, rate * 3 / 10));
        QElapsedTimer timer;
        timer.start();
        QString error;
        QCOMPARE(tw::PlaySoundFile(path, &error), int(tw::kAudioOk));
        // PlaySoundFile returns only after the file has played; 280 ms allows for the dummy
        // driver's fast clock against 300 ms.
        QVERIFY2(timer.elapsed() >= 280, qPrintable(QString::number(timer.elapsed())));
    }

    void soundFileErrors()
    {
        QTemporaryDir dir;
        QString error;
        const QString missing = dir.filePath(QStringLiteral("missing.wav"));
        // A missing file is a file error that names the path.
        QCOMPARE(tw::PlaySoundFile(missing, &error), int(tw::kAudioErrFile));
        QVERIFY2(error.contains(missing), qPrintable(error));

        const QString junk = dir.filePath(QStringLiteral("junk.wav"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A RIFF header followed by junk must also be refused as a file error.
        file.write("RIFF not really a wave file");
        file.close();
        QCOMPARE(tw::PlaySoundFile(junk, &error), int(tw::kAudioErrFile));

        const QString longFile = dir.filePath(QStringLiteral("long.wav"));
        // Five seconds of audio.
        QVERIFY(writeWav(longFile, 8000, 1, 8000 * 5));
        QElapsedTimer timer;
        timer.start();
        // With a limit of 300, the call must give up with kAudioErrTimeout long before the
        // five-second file ends.
        QCOMPARE(tw::PlaySoundFile(longFile, &error, 300), int(tw::kAudioErrTimeout));
        QVERIFY(timer.elapsed() < 1500);
    }
};

QTEST_GUILESS_MAIN(TestAudioDevice)
#include "tst_audiodevice.moc"
