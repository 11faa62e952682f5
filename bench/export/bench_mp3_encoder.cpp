// Encoding a long speech WAV to MP3 with EncodeMp3, next to the `lame`
// command-line encoder with the same settings on the same audio. Both run
// as child processes of this program, so wall time and peak memory (the
// children's maximum resident set) are measured the same way.
//
//   bench_mp3_encoder [--text-kb N] [--repeat N] [--work DIR]
//
// The WAV is 22 050 Hz 16-bit mono speech from `espeak-ng -w` of N KB of
// English text (default 100). Output: one line per setting with seconds,
// megabytes per second of WAV, peak memory, and the ratio ours / lame
// (below 1: faster than lame).

#include "export/mp3/Mp3Encoder.h"

#include "BenchSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using tw::bench::kMp3Settings;
using tw::bench::Mp3Setting;
using tw::bench::ChildRun;
using tw::bench::Local;
using tw::bench::RunChild;
using tw::bench::SpeechText;


// Child mode: encode one WAV with EncodeMp3.
int encodeChild(int argc, char** argv)
{
    if (argc < 7)
        return 2;
    tw::mp3::Mp3Job job;
    job.wavPath = QString::fromLocal8Bit(argv[2]);
    job.mp3Path = QString::fromLocal8Bit(argv[3]);
    job.settings.frequency = std::atoi(argv[4]);
    job.settings.bitrate = std::atoi(argv[5]);
    job.settings.stereo = std::atoi(argv[6]) != 0;
    const tw::mp3::Mp3Result result = tw::mp3::EncodeMp3(job);
    if (!result.succeeded()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
        return 1;
    }
    return 0;
}

bool makeSpeechWav(const QString& dir, int kilobytes, QString* wav)
{
    const QString textPath = dir + QStringLiteral("/text.txt");
    QFile text(textPath);
    if (!text.open(QIODevice::WriteOnly) || text.write(SpeechText(kilobytes)) < 0)
        return false;
    text.close();
    *wav = dir + QStringLiteral("/speech.wav");
    return QProcess::execute(QStringLiteral("espeak-ng"),
                             {QStringLiteral("-w"), *wav, QStringLiteral("-f"), textPath}) == 0;
}

bool makeStereoCopy(const QString& mono, const QString& stereo)
{
    return QProcess::execute(QStringLiteral("sox"),
                             {mono, QStringLiteral("-c"), QStringLiteral("2"), stereo}) == 0;
}

QString probeLine(const QString& mp3)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=sample_rate,channels,bit_rate"), QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), mp3});
    probe.waitForFinished(60000);
    return QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--encode") == 0)
        return encodeChild(argc, argv);

    int textKb = 100;
    int repeat = 1;
    QString workDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--text-kb") == 0)
            textKb = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--work") == 0)
            workDir = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir temporary(workDir.isEmpty()
                                ? QDir::tempPath() + QStringLiteral("/bench-mp3-XXXXXX")
                                : workDir + QStringLiteral("/bench-mp3-XXXXXX"));
    if (!temporary.isValid())
        return 1;
    const QString dir = temporary.path();

    QString mono;
    if (!makeSpeechWav(dir, textKb, &mono)) {
        std::fprintf(stderr, "espeak-ng could not make the WAV\n");
        return 1;
    }
    const QString stereo = dir + QStringLiteral("/speech-stereo.wav");
    if (!makeStereoCopy(mono, stereo)) {
        std::fprintf(stderr, "sox could not make the stereo copy\n");
        return 1;
    }
    const double wavMb = double(QFileInfo(mono).size()) / 1e6;
    std::printf("WAV: %d KB of text -> %.1f MB, 22050 Hz 16-bit mono (%.0f s of speech)\n", textKb,
                wavMb, wavMb * 1e6 / 44100.0);
    std::printf("%-28s %10s %10s %10s %10s %10s %10s %8s %8s\n", "setting", "ours s", "lame s",
                "ours MB/s", "lame MB/s", "ours KB", "lame KB", "time", "memory");

    const std::string self = Local(QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath());
    bool allOk = true;
    for (const Mp3Setting& setting : kMp3Settings) {
        ChildRun best{true, 1e30, 0};
        ChildRun bestPeer{true, 1e30, 0};
        const QString ours = dir + QStringLiteral("/ours.mp3");
        const QString theirs = dir + QStringLiteral("/lame.mp3");
        for (int r = 0; r < repeat; ++r) {
            // EncodeMp3 deletes its WAV on success: give it a second name.
            const QString input = dir + QStringLiteral("/input.wav");
            QFile::remove(input);
            if (::link(QFile::encodeName(mono).constData(), QFile::encodeName(input).constData()))
                return 1;
            const ChildRun run = RunChild({self, "--encode", Local(input), Local(ours),
                                      std::to_string(setting.frequency),
                                      std::to_string(setting.bitrate), setting.stereo ? "1" : "0"});
            // lame cannot turn mono into two channels: it gets the same speech
            // as a stereo WAV, made beforehand. Its ReplayGain analysis is
            // not part of the encoding and is left out; -o clears the
            // original bit as EncodeMp3 does by default.
            const ChildRun peer =
                RunChild({"lame", "-S", "--noreplaygain", "-o", "-q", "2", "-m",
                          setting.stereo ? "s" : "m", "-b", std::to_string(setting.bitrate),
                          "--resample", setting.frequency == 44100 ? "44.1" : "16",
                          Local(setting.stereo ? stereo : mono), Local(theirs)});
            allOk &= run.ok && peer.ok;
            if (run.seconds < best.seconds)
                best = run;
            if (peer.seconds < bestPeer.seconds)
                bestPeer = peer;
        }
        std::printf("%-28s %10.2f %10.2f %10.1f %10.1f %10ld %10ld %8.2f %8.2f\n", setting.name,
                    best.seconds, bestPeer.seconds, wavMb / best.seconds, wavMb / bestPeer.seconds,
                    best.peakKb, bestPeer.peakKb, best.seconds / bestPeer.seconds,
                    double(best.peakKb) / double(bestPeer.peakKb));
        std::printf("  ffprobe ours: %s   lame: %s\n", qPrintable(probeLine(ours)),
                    qPrintable(probeLine(theirs)));
    }
    std::printf("ratios are ours / lame: below 1.00 is faster or smaller than lame\n");
    return allOk ? 0 : 1;
}
