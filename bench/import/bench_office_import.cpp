// Prints how much faster our own DOCX and ODT readers are than the
// LibreOffice route (the converter used for .doc, run as the importer runs
// it: headless, private profile, to text) on the same document of some 300
// pages, both run in this process tree. The target is 20 times.
#include "documents/import/DocumentImporter.h"
#include "platform/converters/WordToText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Compare returns true only when the LibreOffice time divided by the native time reaches this
// value; for example, 4000 ms against 150 ms is 26.7 and meets it.
constexpr double kTargetSpeedUp = 20.0;

// Prose in paragraphs of five sentences; a few lists and tables, so the
// readers meet more than paragraphs. Written as HTML for LibreOffice.
QByteArray MakeHtml(qsizetype bytes)
{
    // The charset declaration makes LibreOffice read the non-ASCII bytes as UTF-8.
    QByteArray html = "<html><head><meta charset=\"utf-8\"><title>Bench</title></head><body>\n";
    for (int i = 0; html.size() < bytes; ++i) {
        html += "<p>";
        for (int s = 0; s < 5; ++s)
            html += "Sentence number " + QByteArray::number(i * 5 + s) +
                    " tells of caf\xC3\xA9s, quiet rivers and the long road home. ";
        html += "</p>\n";
        // After every 40th paragraph (i = 39, 79, ...) comes a two-item list and a two-row table.
        if (i % 40 == 39)
            html += "<ol><li>First point</li><li>Second point</li></ol>\n"
                    "<table><tr><td>Name</td><td>Value</td></tr><tr><td>Row</td><td>" +
                    QByteArray::number(i) + "</td></tr></table>\n";
    }
    return html + "</body></html>\n";
}

// Unlike a plain best-of timer, stops at the first run that returns false and returns -1, which
// Compare catches with its <= 0 check.
double BestMs(int runs, const std::function<bool()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!work())
            return -1;
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

bool Convert(const QString& soffice, const QString& profile, const QString& format,
             const QString& outDir, const QString& source)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The HTML (StarWriter) import filter is named so the source opens as a text document; the
    // output takes the source's name, giving pages.docx and pages.odt.
    process.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                            QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                            format, QStringLiteral("--outdir"), outDir, source});
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// The page count LibreOffice stored in an ODT's metadata (its DOCX files
// carry none).
QString Pages(const QString& odtPath)
{
    QProcess unzip;
    // unzip -p writes meta.xml from the archive to its standard output without extracting files.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), odtPath, QStringLiteral("meta.xml")});
    unzip.waitForFinished();
    // Only the first page-count attribute is used; "?" is returned when unzip prints nothing or no
    // attribute matches.
    const QRegularExpression pages(QStringLiteral("page-count=\"(\\d+)\""));
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(unzip.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("?");
}

bool Compare(const char* format, const QString& path, int runs)
{
    int chars = 0;
    // The native reader gets five times as many runs as the LibreOffice route, and chars keeps the
    // first document's text length from the last run.
    const double native = BestMs(runs * 5, [&] {
        const tw::ImportResult result = tw::ImportDocumentFile(path);
        chars = result.documents.isEmpty() ? 0 : int(result.documents.front().text.size());
        return result.ok;
    });
    const double libreOffice = BestMs(runs, [&] { return tw::WordToText(path).ok; });
    if (native <= 0 || libreOffice <= 0) {
        std::printf("%-5s failed to read %s\n", format, qPrintable(path));
        return false;
    }
    // Both times are best-of values, so the ratio compares each side's fastest run.
    const double speedUp = libreOffice / native;
    std::printf("%-5s %.2f MB, %d characters  native %8.1f ms  LibreOffice route %8.1f ms  "
                "ratio %.1fx faster (target %.0fx: %s)\n",
                format, double(QFileInfo(path).size()) / (1024.0 * 1024.0), chars,
                native, libreOffice, speedUp, kTargetSpeedUp, speedUp >= kTargetSpeedUp ? "met" : "NOT MET");
    std::fflush(stdout);
    return speedUp >= kTargetSpeedUp;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const QString soffice = tw::FindLibreOffice();
    if (soffice.isEmpty()) {
        std::printf("skipped: LibreOffice is not installed\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("pages.html"));
    QFile file(source);
    // About 4700 KiB of HTML, or 400 KiB with --quick, which LibreOffice then converts to both
    // formats.
    if (!file.open(QIODevice::WriteOnly) || file.write(MakeHtml((quick ? 400 : 4700) * 1024)) < 0)
        return 1;
    file.close();
    const QString profile = dir.filePath(QStringLiteral("profile"));
    // Both conversions share one profile folder; if either fails, the program exits with 1 before
    // any timing.
    for (const char* format : {"docx", "odt"}) {
        if (!Convert(soffice, profile, QString::fromLatin1(format), dir.path(), source)) {
            std::printf("LibreOffice could not write the %s file\n", format);
            return 1;
        }
    }
    std::printf("DOCX and ODT of one document of %s pages: native import vs the LibreOffice route "
                "(best of runs)\n",
                qPrintable(Pages(dir.filePath(QStringLiteral("pages.odt")))));
    // The LibreOffice route's private profile exists before it is timed.
    (void)tw::WordToText(dir.filePath(QStringLiteral("pages.odt")));
    bool met = Compare("docx", dir.filePath(QStringLiteral("pages.docx")), quick ? 1 : 3);
    // Compare comes first in the && so the odt line prints even when docx missed the target.
    met = Compare("odt", dir.filePath(QStringLiteral("pages.odt")), quick ? 1 : 3) && met;
    // Exit 2 marks a missed target, apart from 1, which means the inputs could not be made.
    return met ? 0 : 2;
}
