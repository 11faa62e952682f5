// Prints, for a large file of each format generated at run time, the time
// our import takes and the time of its peer run in this same process tree:
// a plain read of the same bytes for the formats we parse ourselves, the
// bare converter (same arguments, straight to a file) for PDF and .doc.
#include "documents/import/DocumentImporter.h"
#include "platform/converters/PdfToText.h"
#include "platform/converters/WordToText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Each sentence carries its own number and some non-ASCII bytes, so the importers do more than
// copy plain ASCII.
QByteArray Sentence(int i)
{
    return "Sentence number " + QByteArray::number(i) +
           " tells of caf\xC3\xA9s, quiet rivers and the long road home.";
}

// True only when the file opens and every byte is written.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Appends whole sentences until the size is reached, so the text overshoots bytes by up to one
// sentence; the 200 extra reserved bytes cover that. Every fifth sentence (i % 5 == 4) ends with a
// blank CRLF line, giving paragraphs of five sentences.
QByteArray MakeText(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i)
        text += Sentence(i) + (i % 5 == 4 ? "\r\n\r\n" : " ");
    return text;
}

// Like MakeText, stops at the first paragraph that reaches the size and then adds the closing
// tags. Each paragraph mixes bold, italic and two entities, so the HTML reader must parse markup
// and not just strip it.
QByteArray MakeHtml(qsizetype bytes)
{
    QByteArray html = "<html><head><title>Bench</title><style>p{margin:0}</style></head><body>\n";
    for (int i = 0; html.size() < bytes; ++i)
        html += "<p>" + Sentence(i) + " <b>Bold</b> &amp; <i>italic</i>&nbsp;text.</p>\n";
    return html + "</body></html>\n";
}

QByteArray MakeRtf(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\n";
    for (int i = 0; rtf.size() < bytes; ++i)
        rtf += "\\pard\\f0\\fs24 Sentence " + QByteArray::number(i) + " caf\\'e9 \\u8364? {\\b bold} text.\\par\n";
    return rtf + "}";
}

// A multipart message: about 200 000 bytes of plain text, then base64 attachment parts until the
// size is reached, then a short HTML part and the closing boundary. The attachment is encoded and
// folded into 76-character lines once and reused for every part, so building 30 MiB costs a single
// encoding.
QByteArray MakeEmail(qsizetype bytes)
{
    QByteArray mail = "From: a@example.org\r\nSubject: Bench\r\nContent-Type: multipart/mixed; boundary=\"bench-b\"\r\n\r\n"
                      "--bench-b\r\nContent-Type: text/plain\r\n\r\n" +
                      MakeText(200000) + "\r\n";
    // 3 MiB of one repeated byte; base64 makes it four thirds as long, about 4 MiB per attachment
    // part.
    const QByteArray attachment = QByteArray(3 * 1024 * 1024, '\x5A').toBase64();
    QByteArray folded;
    for (qsizetype i = 0; i < attachment.size(); i += 76)
        folded += attachment.mid(i, 76) + "\r\n";
    while (mail.size() < bytes) {
        mail += "--bench-b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        mail += folded;
    }
    mail += "--bench-b\r\nContent-Type: text/html\r\n\r\n<html><body><p>" + Sentence(1) + "</p></body></html>\r\n--bench-b--\r\n";
    return mail;
}

// Runs work the given number of times and returns the fastest run in milliseconds, so one slow run
// on a cold cache or a busy machine does not count; for example, 12 500 000 ns becomes 12.5 ms.
double BestMs(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The peer for formats parsed in this process: the same bytes read whole and discarded.
void PlainRead(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        (void)file.readAll();
}

// True only if the program finishes within 600 seconds with exit code 0; its output goes to the
// null device, so no pipe fills up while it runs.
bool RunToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// Size is the file on disk in MiB; a ratio above 1 means our import took longer than the peer, for
// example 30 ms against 10 ms prints 3.00.
void Report(const char* format, const QString& path, double oursMs, const char* peer, double peerMs)
{
    std::printf("%-6s %9.1f MB  ours %9.1f ms  %-18s %9.1f ms  ratio %6.2f\n", format,
                double(QFileInfo(path).size()) / (1024.0 * 1024.0), oursMs, peer, peerMs,
                oursMs / peerMs);
    // Flushing after each line shows results before the slow LibreOffice steps begin.
    std::fflush(stdout);
}

// The result is dropped when the call returns, so each timed run also includes freeing it; only
// failures are printed.
void ImportOnce(const QString& path)
{
    const tw::ImportResult result = tw::ImportDocumentFile(path);
    if (!result.ok)
        std::fprintf(stderr, "import failed: %s\n", qPrintable(result.message));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    // --quick divides every generated size by 4, so the text file goes from 20 MiB to 5 MiB and
    // the email from 30 MiB to 7.5 MiB.
    const qsizetype scale = quick ? 4 : 1;
    QTemporaryDir dir;
    // Every generated file lives in one temporary directory, which is removed when main returns.
    const auto file = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    std::printf("Import of large files: ours vs a plain read or the bare converter (best of runs)\n");

    const QString txt = file("large.txt");
    WriteFile(txt, MakeText(20 * 1024 * 1024 / scale));
    Report("txt", txt, BestMs(3, [&] { ImportOnce(txt); }), "plain read", BestMs(3, [&] { PlainRead(txt); }));

    const QString html = file("large.html");
    WriteFile(html, MakeHtml(20 * 1024 * 1024 / scale));
    Report("html", html, BestMs(3, [&] { ImportOnce(html); }), "plain read", BestMs(3, [&] { PlainRead(html); }));

    const QString rtf = file("large.rtf");
    WriteFile(rtf, MakeRtf(20 * 1024 * 1024 / scale));
    Report("rtf", rtf, BestMs(3, [&] { ImportOnce(rtf); }), "plain read", BestMs(3, [&] { PlainRead(rtf); }));

    const QString eml = file("large.eml");
    WriteFile(eml, MakeEmail(30 * 1024 * 1024 / scale));
    Report("eml", eml, BestMs(3, [&] { ImportOnce(eml); }), "plain read", BestMs(3, [&] { PlainRead(eml); }));

    // A document of about 300 pages, made by LibreOffice, as .pdf and .doc.
    const QString soffice = tw::FindLibreOffice();
    const QString pdftotext = tw::FindPdfToText();
    // Without either tool, the pdf and doc lines are skipped and the program still exits with 0.
    if (soffice.isEmpty() || pdftotext.isEmpty()) {
        std::printf("pdf, doc: skipped (LibreOffice or pdftotext missing)\n");
        return 0;
    }
    const QString source = file("pages.txt");
    // --quick uses 150 KiB of text for the LibreOffice conversions instead of 1150 KiB.
    WriteFile(source, MakeText((quick ? 150 : 1150) * 1024));
    // UserInstallation points LibreOffice at a profile inside the temporary directory, given as a
    // file URL, so the user's own profile stays out of these runs.
    const QString profile = QUrl::fromLocalFile(file("profile")).toString();
    const QStringList common = {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                QStringLiteral("-env:UserInstallation=") + profile};
    // LibreOffice names each output after the source, which is why the files read below are
    // pages.pdf and pages.doc in the same folder.
    RunToEnd(soffice, common + QStringList{QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                           QStringLiteral("--outdir"), dir.path(), source});
    RunToEnd(soffice, common + QStringList{QStringLiteral("--convert-to"), QStringLiteral("doc"),
                                           QStringLiteral("--outdir"), dir.path(), source});
    const QString pdf = file("pages.pdf");
    const QString doc = file("pages.doc");
    // pdfinfo is looked for in the same folder as pdftotext; the lambda returns the simplified
    // Pages line, or "? pages" when no such line is printed.
    std::printf("(pdf has %s)\n", qPrintable(QString::fromUtf8([&] {
                    QProcess info;
                    info.start(QFileInfo(pdftotext).absolutePath() + QStringLiteral("/pdfinfo"), {pdf});
                    info.waitForFinished();
                    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
                        if (line.startsWith("Pages:"))
                            return line.simplified();
                    return QByteArray("? pages");
                }())));

    ImportOnce(pdf); // warm the disk cache alike for both
    Report("pdf", pdf, BestMs(3, [&] { ImportOnce(pdf); }), "bare pdftotext",
           BestMs(3, [&] { RunToEnd(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                file("bare.txt")}); }));

    ImportOnce(doc); // the private profile of each side exists before timing
    RunToEnd(soffice, common + QStringList{QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                           QStringLiteral("--outdir"), file("bare"), doc});
    // The doc side gets 2 runs instead of 3, because each bare run starts a whole LibreOffice
    // process.
    Report("doc", doc, BestMs(2, [&] { ImportOnce(doc); }), "bare soffice",
           BestMs(2, [&] { RunToEnd(soffice, common + QStringList{QStringLiteral("--convert-to"),
                                                                 QStringLiteral("txt:Text (encoded):UTF8"),
                                                                 QStringLiteral("--outdir"), file("bare"), doc}); }));
    return 0;
}
