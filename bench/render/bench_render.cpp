// Rendering a text to MP3 the way voxdesk's To File does it (`tellwick
// render`: eSpeak NG into a WAV file, then EncodeMp3), next to the
// command-line pipeline `espeak-ng -w` followed by `lame` with the same
// voice and MP3 settings. Both run as child processes of this program, so
// their wall times are measured the same way.
//
//   bench_render [--text-kb N] [--repeat N] [--work DIR]
//
// Output: one line per setting with the best seconds for ours and for the
// pipeline, their ratio (ours / pipeline; target: at most 1.00), the median
// of the ratios of runs made back to back (steadier on a machine whose
// speed drifts over minutes), our peak memory, and what ffprobe says of
// both files.

#include "BenchSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tw::bench::kMp3Settings;
using tw::bench::Mp3Setting;
using tw::bench::ChildRun;
using tw::bench::Local;
using tw::bench::RunChild;
using tw::bench::SpeechText;

QString probeLine(const QString& mp3)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=sample_rate,channels,bit_rate:format=duration"),
                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), mp3});
    probe.waitForFinished(60000);
    return QString::fromLocal8Bit(probe.readAllStandardOutput()).simplified();
}

// The children see a private home: no stored settings of the user's are
// read, and SDL never looks for a sound device.
std::vector<std::string> childEnvironment(const QString& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("HOME=" + Local(home));
    env.push_back("XDG_CONFIG_HOME=" + Local(home + QStringLiteral("/.config")));
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}

// espeak-ng writes a 22 050 Hz mono WAV, as our voice does; lame cannot
// make two channels of one, so for stereo sox duplicates the channel on the
// way (a pipe, no second file).
std::string pipelineScript(const Mp3Setting& s)
{
    const std::string lame = "lame -S --noreplaygain -o -q 2 -m " +
                             std::string(s.stereo ? "s" : "m") + " -b " +
                             std::to_string(s.bitrate) + " --resample " +
                             (s.frequency == 44100 ? "44.1" : "16");
    const std::string speak = "espeak-ng -v en-us -w \"$1/peer.wav\" -f \"$1/text.txt\"";
    if (s.stereo)
        return speak + " && sox \"$1/peer.wav\" -t wav -c 2 - | " + lame + " - \"$1/peer.mp3\"";
    return speak + " && " + lame + " \"$1/peer.wav\" \"$1/peer.mp3\"";
}

} // namespace

int main(int argc, char** argv)
{
    int textKb = 100;
    int repeat = 1;
    QString workDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--text-kb") == 0)
            textKb = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--work") == 0)
            workDir = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir temporary((workDir.isEmpty() ? QDir::tempPath() : workDir) +
                            QStringLiteral("/bench-render-XXXXXX"));
    if (!temporary.isValid())
        return 1;
    const QString dir = temporary.path();
    QDir().mkpath(dir + QStringLiteral("/home/.config"));
    QFile text(dir + QStringLiteral("/text.txt"));
    if (!text.open(QIODevice::WriteOnly) || text.write(SpeechText(textKb)) < 0)
        return 1;
    text.close();
    const std::vector<std::string> env = childEnvironment(dir + QStringLiteral("/home"));
    const std::string tellwick = TW_BUILD_BIN_DIR "/tellwick";

    std::printf("%d KB of English text, voice English (America), 22 050 Hz 16-bit mono WAV, "
                "best of %d\n",
                textKb, repeat);
    std::printf("%-28s %10s %12s %8s %8s %10s\n", "setting", "ours s", "pipeline s", "ratio",
                "median", "ours KB");
    bool allOk = true;
    for (const Mp3Setting& s : kMp3Settings) {
        ChildRun best{true, 1e30, 0};
        ChildRun bestPeer{true, 1e30, 0};
        const QString ours = dir + QStringLiteral("/ours.mp3");
        std::vector<double> pairRatios;
        for (int r = 0; r < repeat; ++r) {
            const ChildRun run = RunChild(
                {tellwick, "render", "--voice", "English (America) (SAPI5)", "--quality", "18",
                 "--freq", std::to_string(s.frequency), "--bitrate", std::to_string(s.bitrate),
                 "--channel", s.stereo ? "1" : "0", Local(dir + QStringLiteral("/text.txt")),
                 "-o", Local(ours)},
                env);
            const ChildRun peer = RunChild({"sh", "-c", pipelineScript(s), "sh", Local(dir)}, env);
            allOk &= run.ok && peer.ok;
            pairRatios.push_back(run.seconds / peer.seconds);
            if (run.seconds < best.seconds)
                best = run;
            if (peer.seconds < bestPeer.seconds)
                bestPeer = peer;
        }
        std::sort(pairRatios.begin(), pairRatios.end());
        const size_t n = pairRatios.size();
        const double median = (pairRatios[(n - 1) / 2] + pairRatios[n / 2]) / 2;
        std::printf("%-28s %10.2f %12.2f %8.2f %8.2f %10ld\n", s.name, best.seconds,
                    bestPeer.seconds, best.seconds / bestPeer.seconds, median, best.peakKb);
        std::printf("  ffprobe (rate,channels,bit rate,duration) ours: %s   pipeline: %s\n",
                    qPrintable(probeLine(ours)),
                    qPrintable(probeLine(dir + QStringLiteral("/peer.mp3"))));
    }
    std::printf("ratio is ours / pipeline: 1.00 or below meets the target\n");
    return allOk ? 0 : 1;
}
