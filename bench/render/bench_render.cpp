// Rendering a text to MP3 the way voxdesk's To File does it (`tellwick
// render`: eSpeak NG into a WAV file, then EncodeMp3), next to the
// command-line pipeline `espeak-ng -w` followed by `lame` with the same
// voice and MP3 settings. Both run as child processes of this program, so
// their wall times are measured the same way.
//
//   bench_render [--text-kb N] [--repeat N] [--jobs N] [--work DIR] [--flite-only 1]
//
// Output: the number of cores and the load before and after; one line per
// setting with the best seconds for ours and for the pipeline, their ratio
// (ours / pipeline), the median of the ratios of runs made back to back
// (steadier on a machine whose speed drifts over minutes), our peak memory
// (tellwick itself and its largest worker), and what ffprobe says of both
// files. Targets on 8 cores: 16 kHz mono at most 0.25, 44.1 kHz stereo at
// most 0.15 (0.5 and 0.3 on 4 cores), peak memory at most 64 MB. Then
// Flite's file render next to `flite -voice kal16 -f FILE -o OUT.wav`
// (target: at most 1.3).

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
#include <sched.h>
#include <sys/resource.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tw::bench::kMp3Settings;
using tw::bench::Mp3Setting;
using tw::bench::ChildRun;
using tw::bench::ChildEnvironment;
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

int coreCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

// The largest resident size of any process this one has waited for, the
// workers of our renders (reaped by tellwick) included.
long descendantsPeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// Best time and median pair ratio of `ours` against `peer`, run back to back.
struct Comparison
{
    ChildRun best{true, 1e30, 0};
    ChildRun bestPeer{true, 1e30, 0};
    double median = 0;
    bool ok = true;
};

Comparison compare(const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                   const std::vector<std::string>& env, int repeat)
{
    Comparison c;
    std::vector<double> ratios;
    for (int r = 0; r < repeat; ++r) {
        const ChildRun run = RunChild(ours, env);
        const ChildRun other = RunChild(peer, env);
        c.ok &= run.ok && other.ok;
        ratios.push_back(run.seconds / other.seconds);
        if (run.seconds < c.best.seconds)
            c.best = run;
        if (other.seconds < c.bestPeer.seconds)
            c.bestPeer = other;
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    c.median = (ratios[(n - 1) / 2] + ratios[n / 2]) / 2;
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    int textKb = 100;
    int repeat = 1;
    int jobs = 0;
    QString workDir;
    bool fliteOnly = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--text-kb") == 0)
            textKb = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--jobs") == 0)
            jobs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--work") == 0)
            workDir = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--flite-only") == 0)
            fliteOnly = std::atoi(argv[i + 1]) != 0;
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
    const std::vector<std::string> env = ChildEnvironment(dir + QStringLiteral("/home"));
    const std::string tellwick = TW_BUILD_BIN_DIR "/tellwick";

    const int cores = coreCount();
    std::printf("%d KB of English text, voice English (America), 22 050 Hz 16-bit mono WAV, "
                "best of %d, %d cores, -j %d\n",
                textKb, repeat, cores, jobs > 0 ? jobs : cores);
    std::printf("load average before: %s\n", loadAverage().c_str());
    std::printf("%-28s %10s %12s %8s %8s %10s %10s\n", "setting", "ours s", "pipeline s", "ratio",
                "median", "ours KB", "worker KB");
    bool allOk = true;
    const std::string jobsArg = std::to_string(jobs > 0 ? jobs : cores);
    bool firstRun = true;
    for (const Mp3Setting& s : kMp3Settings) {
        if (fliteOnly)
            break;
        const QString ours = dir + QStringLiteral("/ours.mp3");
        const std::vector<std::string> command{
            tellwick, "render", "--voice", "English (America) (SAPI5)", "--quality", "18",
            "--freq", std::to_string(s.frequency), "--bitrate", std::to_string(s.bitrate),
            "--channel", s.stereo ? "1" : "0", "-j", jobsArg,
            Local(dir + QStringLiteral("/text.txt")), "-o", Local(ours)};
        // Before any peer has run: the largest process so far is one of ours.
        long workerKb = 0;
        if (firstRun) {
            allOk &= RunChild(command, env).ok;
            workerKb = descendantsPeakKb();
            firstRun = false;
        }
        const Comparison c =
            compare(command, {"sh", "-c", pipelineScript(s), "sh", Local(dir)}, env, repeat);
        allOk &= c.ok;
        std::printf("%-28s %10.2f %12.2f %8.2f %8.2f %10ld %10s\n", s.name, c.best.seconds,
                    c.bestPeer.seconds, c.best.seconds / c.bestPeer.seconds, c.median,
                    c.best.peakKb, workerKb > 0 ? std::to_string(workerKb).c_str() : "-");
        std::printf("  ffprobe (rate,channels,bit rate,duration) ours: %s   pipeline: %s\n",
                    qPrintable(probeLine(ours)),
                    qPrintable(probeLine(dir + QStringLiteral("/peer.mp3"))));
    }
    const QString textPath = dir + QStringLiteral("/text.txt");
    const Comparison flite =
        compare({tellwick, "render", "--voice", "Kal (SAPI4)", "--speed", "8", Local(textPath),
                 "-o", Local(dir + QStringLiteral("/flite-ours.wav"))},
                {"flite", "-voice", "kal16", "-f", Local(textPath), "-o",
                 Local(dir + QStringLiteral("/flite-peer.wav"))},
                env, repeat);
    allOk &= flite.ok;
    std::printf("%-28s %10.2f %12.2f %8.2f %8.2f %10ld\n", "Flite Kal, WAV (vs flite -o)",
                flite.best.seconds, flite.bestPeer.seconds,
                flite.best.seconds / flite.bestPeer.seconds, flite.median, flite.best.peakKb);
    std::printf("load average after: %s\n", loadAverage().c_str());
    std::printf("ratio is ours / peer (lower is faster)\n");
    return allOk ? 0 : 1;
}
