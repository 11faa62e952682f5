// Run through scripts/with-pulse: proves that speech comes out of a real
// sound server by recording the null sink's monitor while the voice speaks.

#include "VoiceProbe.h"

#include "platform/speech5/EspeakVoice.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>

namespace {

// The loudest 50 ms window of a recording, as RMS.
double loudestWindow(const QString& path)
{
    SF_INFO info{};
    // Reads every sample as 16-bit integers through libsndfile. The result is -1 if the file
    // cannot be opened, which is below the 500 threshold, so the test fails instead of crashing.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    std::vector<short> samples(size_t(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    // A window is one twentieth of a second, counted in interleaved samples. For the 22050 Hz mono
    // recording that is 22050 / 20 = 1102 samples after integer division.
    const size_t window = size_t(info.samplerate / 20 * info.channels);
    double loudest = 0;
    // Only whole windows are measured, so a trailing partial window is ignored. A recording
    // shorter than one window returns 0.
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i)
            sum += double(samples[i]) * samples[i];
        loudest = std::max(loudest, std::sqrt(sum / double(window)));
    }
    return loudest;
}

} // namespace

class TestEspeakVoicePulse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speechReachesTheSoundServer()
    {
        // Both skips keep the test from failing on machines that lack the private server or the
        // recorder tool.
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the private sound server of scripts/with-pulse");
        if (QStandardPaths::findExecutable(QStringLiteral("parecord")).isEmpty())
            QSKIP("parecord (pulseaudio-utils) is not installed");

        QTemporaryDir dir;
        const QString recording = dir.filePath(QStringLiteral("monitor.wav"));
        QProcess recorder;
        // The recorder starts, then waits 300 ms before the voice is created, so the start of
        // speech is not missed.
        recorder.start(QStringLiteral("parecord"),
                       {QStringLiteral("--device=null.monitor"), QStringLiteral("--file-format=wav"),
                        QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"), recording});
        QVERIFY(recorder.waitForStarted());
        QTest::qWait(300);

        tw::EspeakVoice voice;
        VoiceProbe probe(voice);
        QString error;
        QCOMPARE(voice.create(&error), int(tw::kVoiceOk));
        voice.setInterest(tw::kAllTtsEvents, tw::kAllTtsEvents);
        quint32 stream = 0;
        QCOMPARE(voice.speak(QStringLiteral("Hello from Tellwick. These words must be heard."),
                             tw::EspeakVoice::SpeakAsync, &stream),
                 int(tw::kVoiceOk));
        QVERIFY(probe.waitForEnd(stream, 20000));
        // The sentence has eight words (Hello, from, Tellwick, These, words, must, be, heard), so
        // each one must have produced a word event.
        QVERIFY(probe.words(stream).size() >= 8);
        // The pause lets the last audio reach the monitor. terminate() asks parecord to stop with
        // SIGTERM rather than killing it.
        QTest::qWait(500);
        recorder.terminate();
        QVERIFY(recorder.waitForFinished(5000));

        const double loudest = loudestWindow(recording);
        qInfo("loudest 50 ms window of the monitor recording: RMS %.0f", loudest);
        QVERIFY2(loudest > 500, qPrintable(QStringLiteral("loudest window RMS %1").arg(loudest)));
    }
};

QTEST_GUILESS_MAIN(TestEspeakVoicePulse)
#include "tst_espeakvoice_pulse.moc"
