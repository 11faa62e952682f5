// A batch of 20 mixed documents (plain text, HTML, RTF; 2 to 12 KB each)
// rendered to MP3 by `tellwick render FILE... -o FOLDER/` with -j 8 (files
// side by side), next to the same batch with -j 1 (one file after another,
// each in one process): the peer. Both run as children of this program.
//
//   bench_batch [--repeat N] [--format mp3|ogg|opus|flac|wav] [--work DIR]
//
// Output: cores and load, the best wall seconds of each, their ratio
// (-j 8 / -j 1; on 8 idle cores about 0.2 is expected), and whether every
// output of both runs is a valid file of the format (ffprobe).

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tw::bench::ChildRun;
using tw::bench::ChildEnvironment;
using tw::bench::Local;
using tw::bench::RunChild;
using tw::bench::SpeechText;

// Number of documents written, and the count that each run's valid outputs must reach for an exit
// code of 0.
constexpr int kFiles = 20;


// Escapes the characters that would open a tag or an entity in the HTML page. '&' is replaced
// first, so the ampersands added for '<' and '>' are not escaped again. The argument is taken by
// value because replace changes it in place.
QByteArray escapedForMarkup(QByteArray text)
{
    return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// Escapes backslashes and braces so the prose cannot start an RTF control word or group; the
// backslash goes first for the same reason as '&' above.
QByteArray escapedForRtf(QByteArray text)
{
    return text.replace('\\', "\\\\").replace('{', "\\{").replace('}', "\\}");
}

// Twenty documents of three kinds and several sizes.
QStringList writeInputs(const QString& folder)
{
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        // Sizes cycle through 2 to 12 KB: (i * 7) % 11 gives 0, 7, 3, 10, 6, 2, 9, 5, 1, 8, 4 for
        // i = 0 to 10, so i = 0 is 2 KB and i = 3 is 12 KB.
        const QByteArray text = SpeechText(2 + (i * 7) % 11);
        QString path;
        QByteArray bytes;
        // i % 3 picks the kind, so the 20 files are 7 text (i = 0, 3, ... 18), 7 HTML (i = 1, 4,
        // ... 19) and 6 RTF.
        switch (i % 3) {
        case 0:
            path = QStringLiteral("%1/doc%2.txt").arg(folder).arg(i);
            bytes = text;
            break;
        case 1:
            path = QStringLiteral("%1/page%2.html").arg(folder).arg(i);
            bytes = "<html><body><p>" + escapedForMarkup(text) + "</p></body></html>";
            break;
        default:
            path = QStringLiteral("%1/letter%2.rtf").arg(folder).arg(i);
            bytes = "{\\rtf1\\ansi " + escapedForRtf(text) + "\\par}";
            break;
        }
        QFile file(path);
        // A failed open or a short write returns an empty list, which main treats as fatal, so no
        // run starts on a partial batch.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        paths << path;
    }
    return paths;
}

// Counts the files in folder for which ffprobe prints, after trimming, exactly codec as the stream
// codec name; a file ffprobe cannot read prints nothing and is not counted.
int validOutputs(const QString& folder, const QString& codec)
{
    int valid = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name"),
                                                QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                                QDir(folder).filePath(name)});
        // Waits up to 60 seconds per file before reading what ffprobe printed.
        probe.waitForFinished(60000);
        if (QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed() == codec)
            ++valid;
    }
    return valid;
}

// One-minute load average, or -1 when getloadavg cannot report it.
double load()
{
    double one = 0;
    return getloadavg(&one, 1) == 1 ? one : -1;
}

} // namespace

int main(int argc, char** argv)
{
    int repeat = 3;
    std::string format = "mp3";
    QString work;
    // Options come in name/value pairs: an unknown name is skipped along with its value, and a
    // final name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--repeat"))
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--format"))
            format = argv[i + 1];
        else if (!std::strcmp(argv[i], "--work"))
            work = QString::fromLocal8Bit(argv[i + 1]);
    }
    // The scratch directory holds the inputs, the private home and every output folder, and is
    // removed when scratch goes out of scope at the end of main.
    QTemporaryDir scratch(work.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_batch.XXXXXX")
                                         : work + QStringLiteral("/bench_batch.XXXXXX"));
    const QString root = scratch.path();
    const QStringList inputs = writeInputs(root);
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "cannot write the inputs in %s\n", Local(root).c_str());
        return 1;
    }
    const std::string tellwick = TW_BUILD_BIN_DIR "/tellwick";
    // The children get HOME and XDG_CONFIG_HOME under the scratch root, so the user's stored
    // settings cannot change the result.
    const std::vector<std::string> env = ChildEnvironment(root + QStringLiteral("/home"));
    // ffprobe reports the codec, not the container: ogg files show vorbis and wav files pcm_s16le,
    // while mp3, opus and flac show their own names.
    const QString codec = format == "ogg" ? QStringLiteral("vorbis")
                          : format == "wav" ? QStringLiteral("pcm_s16le")
                                            : QString::fromStdString(format);

    std::printf("cores %ld, load %.2f; %d files (txt, html, rtf), %s\n", sysconf(_SC_NPROCESSORS_ONLN),
                load(), kFiles, format.c_str());
    // Start far above any real run, so the first measured time always replaces it.
    double best[2] = {1e9, 1e9};
    int valid[2] = {0, 0};
    // Index 0 is the parallel run and index 1 the one-after-another peer; best, valid and jobs
    // share this order.
    const int jobs[2] = {8, 1};
    // Each repeat runs -j 8 and then -j 1, and each run writes to its own folder named by job
    // count and repeat, such as out-j8-0 and out-j1-0.
    for (int r = 0; r < repeat; ++r) {
        for (int k = 0; k < 2; ++k) {
            const QString out = QStringLiteral("%1/out-j%2-%3/").arg(root).arg(jobs[k]).arg(r);
            std::vector<std::string> args{tellwick, "render", "--voice", "English (America) (SAPI5)",
                                          "--format", format, "-j", std::to_string(jobs[k])};
            for (const QString& input : inputs)
                args.push_back(Local(input));
            args.push_back("-o");
            args.push_back(Local(out));
            const ChildRun run = RunChild(args, env);
            if (!run.ok) {
                std::fprintf(stderr, "the -j %d batch failed\n", jobs[k]);
                return 1;
            }
            best[k] = std::min(best[k], run.seconds);
            // valid holds only the latest repeat's count, since each pass overwrites it.
            valid[k] = validOutputs(out, codec);
            // Removing each batch's outputs after checking them keeps at most one batch on disk at
            // a time.
            QDir(out).removeRecursively();
        }
    }
    std::printf("-j 8: %.2f s   -j 1 (peer, one file after another): %.2f s   ratio %.3f\n", best[0], best[1],
                best[0] / best[1]);
    std::printf("valid outputs: %d/%d and %d/%d; load after %.2f\n", valid[0], kFiles, valid[1], kFiles,
                load());
    // Exit 0 only when both runs produced all 20 valid files; a failed batch has already returned
    // 1.
    return valid[0] == kFiles && valid[1] == kFiles ? 0 : 1;
}
