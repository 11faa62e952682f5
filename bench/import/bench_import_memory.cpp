// Peak memory of `tellwick import` on the two hostile inputs that once took
// far more memory than their size: a .txt of NUL bytes printed as JSON, and
// an .eml whose header is millions of short lines. The peer is `cat` of the
// same file in the same process tree (the cost of merely reading it
// through); the figure that matters is the peak against the input size,
// which must stay at about 4 or below.
//   bench_import_memory [--quick]   (--quick: 16 MB inputs instead of 120 MB)

#include "../common/BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace tw::bench;

namespace {

bool writeNulText(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1 << 20, '\0');
    for (qint64 done = 0; done < bytes; done += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), bytes - done));
    return true;
}

bool writeShortHeaderLines(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    while (block.size() < (1 << 20))
        block += "X:y\r\n";
    for (qint64 done = 0; done < bytes; done += block.size())
        file.write(block);
    file.write("\r\nbody\r\n");
    return true;
}

void measure(const char* name, const QString& input, const std::vector<std::string>& importArgs)
{
    const double mb = double(QFile(input).size()) / (1024.0 * 1024.0);
    const ChildRun peer = RunChild({"cat", Local(input)});
    const ChildRun ours = RunChild(importArgs);
    std::printf("%-34s input %7.1f MB  peak %8.1f MB  %5.2fx input   (cat: %.1f MB)%s\n", name, mb,
                double(ours.peakKb) / 1024.0, double(ours.peakKb) / 1024.0 / mb,
                double(peer.peakKb) / 1024.0, ours.ok ? "" : "  [tellwick failed]");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const qint64 size = (quick ? 16 : 120) * qint64(1024 * 1024);
    const std::string tellwick = Local(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tellwick"));
    QTemporaryDir dir;
    const QString nul = dir.filePath(QStringLiteral("nul.txt"));
    const QString eml = dir.filePath(QStringLiteral("headers.eml"));
    if (!dir.isValid() || !writeNulText(nul, size) || !writeShortHeaderLines(eml, size)) {
        std::fprintf(stderr, "cannot write the inputs\n");
        return 1;
    }
    measure("import --json, NUL bytes (.txt)", nul, {tellwick, "import", "--json", Local(nul)});
    measure("import, short header lines (.eml)", eml, {tellwick, "import", Local(eml)});
    return 0;
}
