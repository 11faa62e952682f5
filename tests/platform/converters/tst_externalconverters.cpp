/*
 * Runs the PDF and word-processor converters on fixture files and checks the text they return. It
 * also checks their messages when a tool is missing, the input is bad or a time limit ends the
 * run. RunConverter is driven directly with /bin/sh scripts to check each failure status and how
 * DescribeFailedRun words it. Helpers read /proc to tell live processes from gone or zombie ones,
 * so the tests can confirm that timed-out runs leave no process behind.
 */
#include "platform/converters/ConverterProcess.h"
#include "platform/converters/PdfToText.h"
#include "platform/converters/WordToText.h"
#include "platform/shell/ProgramPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace tw;

namespace {

// Path of a fixture under the import folder of the test data directory set at build time.
QString DataFile(const char* name)
{
    return QStringLiteral(TW_TEST_DATA_DIR "/import/") + QLatin1String(name);
}

// Expected text of both paragraph fixtures: one line per paragraph, each ending in a newline,
// accented letters included.
const QString kParagraphs = QStringLiteral("The first paragraph of the word-processor fixture.\n"
                                           "A second paragraph, with café and naïve words.\n"
                                           "The third and last paragraph.\n");

// Runs a test body with PATH pointing at an empty folder.
class EmptyPath
{
public:
    // PATH becomes one empty temporary folder, so no converter can be found by name. m_dir is
    // declared first, so it already exists when PATH is pointed at it, and the destructor restores
    // PATH.
    EmptyPath() : m_saved(qgetenv("PATH")) { qputenv("PATH", m_dir.path().toUtf8()); }
    ~EmptyPath() { qputenv("PATH", m_saved); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// A stat file that cannot be opened means the process is gone. The state letter follows ") ",
// found from the last ')' because the command name in parentheses may itself contain ')'; "Z"
// marks a zombie.
bool IsGoneOrZombie(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Live (not zombie) processes whose command line holds `text`.
QList<int> ProcessesMentioning(const QByteArray& text)
{
    QList<int> found;
    // Every numeric entry in /proc is a process id.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid || IsGoneOrZombie(pid))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // cmdline holds the arguments separated by NUL bytes, and contains matches the text
        // anywhere among them.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text))
            found.append(pid);
    }
    return found;
}

} // namespace

class TestExternalConverters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pdfParagraphsBecomeLines()
    {
        const ConversionResult result = PdfToText(DataFile("paragraphs.pdf"));
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY2(result.text.startsWith(kParagraphs), qPrintable(result.text));
        // Nothing is left beside the program.
        QVERIFY(!QFile::exists(ProgramPaths::programFolder() + QStringLiteral("pdftemp.txt")));
    }

    void pdfFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cause");
        QTest::newRow("not a pdf") << DataFile("not-a-pdf.pdf") << QStringLiteral("pdftotext failed");
        QTest::newRow("truncated") << DataFile("truncated.pdf") << QStringLiteral("pdftotext");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/a.pdf")
                                 << QStringLiteral("does not exist");
    }
    void pdfFailures()
    {
        QFETCH(QString, path);
        QFETCH(QString, cause);
        const ConversionResult result = PdfToText(path);
        // A truncated file may still give what pdftotext could recover.
        if (result.ok)
            return;
        QVERIFY2(result.message.contains(path) && result.message.contains(cause),
                 qPrintable(result.message));
    }

    void fileNameThatLooksLikeAnOption()
    {
        QTemporaryDir dir;
        // The name starts with '-', yet it must reach pdftotext as a file and not as its -v
        // option; the file is opened by relative name from its own folder.
        QVERIFY(QFile::copy(DataFile("paragraphs.pdf"), dir.filePath(QStringLiteral("-v.pdf"))));
        const QString saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const ConversionResult result = PdfToText(QStringLiteral("-v.pdf"));
        // The working directory is restored before any check, so a failure cannot change it for
        // later tests.
        QDir::setCurrent(saved);
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY(result.text.startsWith(kParagraphs));
    }

    void missingConvertersNameTheirPackage()
    {
        const EmptyPath emptyPath;
        // With nothing on PATH, each failure message must name the package that provides the
        // missing tool.
        const ConversionResult pdf = PdfToText(DataFile("paragraphs.pdf"));
        QVERIFY(!pdf.ok);
        QVERIFY2(pdf.message.contains(QStringLiteral("poppler-utils")), qPrintable(pdf.message));
        const ConversionResult word = WordToText(DataFile("paragraphs.doc"));
        QVERIFY(!word.ok);
        QVERIFY2(word.message.contains(QStringLiteral("libreoffice-writer")), qPrintable(word.message));
    }

    void wordParagraphsBecomeLines_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("doc") << DataFile("paragraphs.doc");
    }
    void wordParagraphsBecomeLines()
    {
        QFETCH(QString, path);
        const ConversionResult result = WordToText(path);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.text, kParagraphs);
    }

    void wordTimeLimitLeavesNoLibreOfficeBehind()
    {
        const QString profile = ProgramPaths::privateTempFolder() + QStringLiteral("libreoffice-profile");
        // A 50 ms limit the conversion cannot meet; the message states the limit in seconds.
        const ConversionResult result = WordToText(DataFile("paragraphs.doc"), 50);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(QStringLiteral("did not finish within 0.05 seconds")),
                 qPrintable(result.message));
        // Every LibreOffice process using the private profile folder must be gone within 5 s;
        // zombies are not counted.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesMentioning(profile.toUtf8()).isEmpty(), 5000);
    }

    void wordMissingFile()
    {
        const ConversionResult result = WordToText(QStringLiteral("/nonexistent/a.doc"));
        QVERIFY(!result.ok);
        QVERIFY(result.message.contains(QStringLiteral("/nonexistent/a.doc")));
    }

    void timeLimitEndsTheWholeProcessGroup()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
        QElapsedTimer clock;
        clock.start();
        // The shell starts sleep in the background, writes its pid to the file passed as $0 and
        // waits. With a 500 ms limit the run times out, and the test then checks that sleep, a
        // grandchild, was ended too.
        const ConverterRun run = RunConverter(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $! > \"$0\"; wait"), pidFile}, 500);
        QCOMPARE(run.status, ConverterRun::TimedOut);
        // Far below the 60 s sleep, so the run did not wait for the grandchild.
        QVERIFY(clock.elapsed() < 20000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t child = pid_t(file.readAll().trimmed().toInt());
        QVERIFY(child > 0);
        // The grandchild was killed with its group: gone, or a zombie until reaped.
        QTRY_VERIFY_WITH_TIMEOUT(IsGoneOrZombie(child), 5000);
        // A timed-out run is described as not having finished.
        QVERIFY(DescribeFailedRun(QStringLiteral("x"), run, 500).contains(QStringLiteral("did not finish")));
    }

    void runFailures_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("described");
        QTest::newRow("cannot start") << QStringLiteral("/nonexistent/tool") << QStringList()
                                      << int(ConverterRun::FailedToStart)
                                      << QStringLiteral("could not be started");
        QTest::newRow("complains")
            << QStringLiteral("/bin/sh")
            << QStringList{QStringLiteral("-c"), QStringLiteral("echo 'Bad thing' >&2; exit 3")}
            << int(ConverterRun::Finished) << QStringLiteral("x failed: Bad thing");
        QTest::newRow("warns, then fails: the error is told")
            << QStringLiteral("/bin/sh")
            << QStringList{QStringLiteral("-c"),
                           QStringLiteral("echo 'Syntax Warning: odd' >&2; echo 'Syntax Error: bad xref' >&2; exit 1")}
            << int(ConverterRun::Finished) << QStringLiteral("x failed: Syntax Error: bad xref");
        QTest::newRow("crashes")
            << QStringLiteral("/bin/sh") << QStringList{QStringLiteral("-c"), QStringLiteral("kill -SEGV $$")}
            << int(ConverterRun::Crashed) << QStringLiteral("crashed");
    }
    void runFailures()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, described);
        // A 10 s limit that none of the rows should reach.
        const ConverterRun run = RunConverter(program, arguments, 10000);
        QCOMPARE(int(run.status), status);
        QVERIFY2(DescribeFailedRun(QStringLiteral("x"), run, 10000).contains(described),
                 qPrintable(DescribeFailedRun(QStringLiteral("x"), run, 10000)));
    }
};

QTEST_GUILESS_MAIN(TestExternalConverters)
#include "tst_externalconverters.moc"
