/*
 * Renders many input files into one folder by starting a child render of this same program for
 * each file, a bounded number at a time, inside a local event loop. RunRenderBatch validates the
 * options, creates the folder, splits the cores between files and per-file jobs, and names each
 * output. Batch then starts children and records each outcome. It starts the next file as each one
 * ends and leaves the loop when none is running. An interruption terminates the children and
 * returns the signal's status instead of a summary.
 */
#include "app/cli/RenderBatch.h"

#include "app/cli/CliOutput.h"
#include "app/cli/Interruption.h"
#include "app/cli/VerbParser.h"
#include "app/cli/Verbs.h"
#include "export/parallel/ParallelRender.h"
#include "export/settings/OutputRules.h"
#include "export/settings/OutputSettings.h"
#include "platform/settings/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <climits>
#include <memory>
#include <vector>

namespace tw::cli {

namespace {

// Options handed on to each file's render as they were given.
const char* const kPassedOptions[] = {"voice",   "rate",    "volume", "quality",
                                      "speed",   "freq",    "bitrate", "channel",
                                      "vbr",     "codec-quality", "subtitles"};

// Limit in encoded bytes for an output stem; characters are chopped from its end until it fits.
constexpr int kMaxNameBytes = 200;

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// One input's state. Its process pointer is set from start until the file is finished, done keeps
// the file from being counted twice, and ok records success.
struct BatchFile
{
    QString input;
    QString output;
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
    bool done = false;
    bool ok = false;
};

class Batch
{
public:
    Batch(QStringList passed, int filesAtOnce, int jobsPerFile)
        : m_passed(std::move(passed)), m_filesAtOnce(filesAtOnce), m_jobsPerFile(jobsPerFile),
          m_showProgress(stderrIsTerminal())
    {
    }

    void add(const QString& input, const QString& output)
    {
        m_files.push_back(BatchFile{input, output, nullptr, {}, false, false});
    }

    int run()
    {
        // The step captures this, so it is cleared again before run returns.
        SetInterruptionStep([this](int status) { interrupt(status); });
        QElapsedTimer total;
        total.start();
        startMore();
        if (m_running > 0)
            m_loop.exec();
        SetInterruptionStep(nullptr);
        if (m_interruptStatus != 0)
            return m_interruptStatus;
        int failed = 0;
        for (const BatchFile& file : m_files)
            failed += file.ok ? 0 : 1;
        // Example: 5 files with 1 failure in 12345 ms print "4 of 5 files rendered, 1 failed (12.3
        // s)."
        printErr(QStringLiteral("%1 of %2 files rendered, %3 failed (%4 s).\n")
                     .arg(int(m_files.size()) - failed)
                     .arg(m_files.size())
                     .arg(failed)
                     .arg(double(total.elapsed()) / 1000.0, 0, 'f', 1));
        return failed == 0 ? ExitOk : ExitFailure;
    }

private:
    void startMore()
    {
        while (m_running < m_filesAtOnce && m_next < m_files.size())
            start(m_files[m_next++]);
        if (m_running == 0)
            m_loop.quit();
    }

    void start(BatchFile& file)
    {
        file.process = std::make_unique<QProcess>();
        // Standard error is kept separate so a failure's reason can be read from it; standard
        // input is the null device, so a child that reads it gets end of file at once.
        file.process->setProcessChannelMode(QProcess::SeparateChannels);
        file.process->setStandardInputFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("render")};
        // "--" ends the options: an input named like an option stays a file.
        args << m_passed << QStringLiteral("-j") << QString::number(m_jobsPerFile)
             << QStringLiteral("-o") << file.output << QStringLiteral("--") << file.input;
        QProcess* process = file.process.get();
        // The lambdas hold references into m_files. In the code shown, the vector is filled before
        // run and not resized afterwards, so those references stay valid.
        QObject::connect(process, &QProcess::finished, process, [this, &file] { finished(file); });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [this, &file](QProcess::ProcessError error) {
                             // FailedToStart is treated as the end of the file, since no process
                             // ran; other errors are left to the finished signal.
                             if (error == QProcess::FailedToStart)
                                 finished(file);
                         });
        file.clock.start();
        ++m_running;
        process->start(QCoreApplication::applicationFilePath(), args);
    }

    void finished(BatchFile& file)
    {
        if (file.done)
            return;
        file.done = true;
        --m_running;
        ++m_finished;
        QProcess& process = *file.process;
        file.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                  process.error() != QProcess::FailedToStart;
        const QString seconds = QString::number(double(file.clock.elapsed()) / 1000.0, 'f', 1);
        const QString counter = QStringLiteral("[%1/%2]").arg(m_finished).arg(m_files.size());
        if (file.ok) {
            if (m_showProgress)
                printErr(QStringLiteral("%1 %2 -> %3 (%4 s)\n")
                             .arg(counter, displayPath(file.input), displayPath(file.output), seconds));
        } else {
            QString reason = QString::fromUtf8(process.readAllStandardError()).trimmed();
            if (reason.isEmpty())
                reason = process.error() == QProcess::FailedToStart ? process.errorString()
                                                                     : QStringLiteral("the render failed");
            // The child's progress lines end with carriage returns.
            reason = reason.section(QLatin1Char('\r'), -1).trimmed();
            printErr(QStringLiteral("%1 %2 failed: %3\n").arg(counter, displayPath(file.input), reason));
        }
        // This runs inside one of the process's own signals, so it is disconnected and deleted
        // later; release drops ownership so the unique_ptr does not delete it a second time.
        process.disconnect();
        process.deleteLater();
        file.process.release();
        startMore();
    }

    void interrupt(int status)
    {
        m_interruptStatus = status;
        m_next = m_files.size();
        for (BatchFile& file : m_files) {
            if (file.process && !file.done) {
                // Disconnecting first keeps finished from running for these children while each is
                // terminated and waited on for up to five seconds.
                file.process->disconnect();
                file.process->terminate();
                file.process->waitForFinished(5000);
            }
        }
        m_loop.quit();
    }

    QStringList m_passed;
    int m_filesAtOnce;
    int m_jobsPerFile;
    bool m_showProgress;
    std::vector<BatchFile> m_files;
    size_t m_next = 0;
    int m_running = 0;
    int m_finished = 0;
    int m_interruptStatus = 0;
    QEventLoop m_loop;
};

// A character kept in a generated name: anything but slash, backslash, colon, a control or format
// character, or null.
bool isNameCharacter(QChar c)
{
    return c != u'/' && c != u'\\' && c != u':' && c.category() != QChar::Other_Control &&
           c.category() != QChar::Other_Format && !c.isNull();
}

} // namespace

std::optional<int> SubtitleKindsOf(const QString& text)
{
    // Example: " SRT, lrc " sets both bits, while "srt,,lrc" gives nullopt because the empty
    // middle part matches neither kind; an empty text also gives nullopt.
    int kinds = 0;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString kind = part.trimmed().toLower();
        if (kind == QLatin1String("lrc"))
            kinds |= output::kLrcSubtitles;
        else if (kind == QLatin1String("srt"))
            kinds |= output::kSrtSubtitles;
        else
            return std::nullopt;
    }
    return kinds;
}

bool IsBatchRender(const QString& output)
{
    // A trailing slash means a folder even when it does not exist yet; otherwise the path must be
    // an existing directory.
    return output.endsWith(QLatin1Char('/')) || (!output.isEmpty() && QFileInfo(output).isDir());
}

QString BatchOutputName(const QString& input, const QString& extension, const QStringList& taken)
{
    // completeBaseName drops only the last extension, so "a.tar.gz" gives "a.tar". For ".txt" the
    // base is empty, so the whole name is used and its leading dot is stripped below.
    QString stem = QFileInfo(input).completeBaseName();
    if (stem.isEmpty())
        stem = QFileInfo(input).fileName();
    for (QChar& c : stem) {
        if (!isNameCharacter(c))
            c = u'_';
    }
    stem = stem.trimmed();
    // A name of dots alone would be the folder itself or its parent; a
    // leading dot would hide the file.
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    while (QFile::encodeName(stem).size() > kMaxNameBytes)
        stem.chop(1);
    if (stem.isEmpty())
        stem = QStringLiteral("untitled");
    QString name = stem + extension;
    // Example: with "a.mp3" and "a (2).mp3" taken, input a.txt gets "a (3).mp3"; the comparison is
    // case-sensitive.
    for (int n = 2; taken.contains(name, Qt::CaseSensitive); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
    return name;
}

int RunRenderBatch(const VerbParser& parser, const QStringList& inputs, const QString& folder,
                   const QString& usage)
{
    if (folder.isEmpty() || inputs.isEmpty() || inputs.contains(QStringLiteral("-"))) {
        printErr(QStringLiteral("several files render into a folder (-o FOLDER/); standard input "
                                "cannot be one of them\n") +
                 usage);
        return ExitUsage;
    }
    // The format comes from the saved output settings unless --format names an extension, which is
    // checked by the same lookup an output path uses.
    output::OutputFormat format = output::readOutputSettings(Profile()).format;
    if (parser.isSet(QStringLiteral("format"))) {
        const std::optional<output::OutputFormat> chosen =
            output::formatOfPath(QLatin1Char('.') + parser.value(QStringLiteral("format")));
        if (!chosen) {
            printErr(QStringLiteral("--format does not accept '%1'\n").arg(parser.value(QStringLiteral("format"))) +
                     usage);
            return ExitUsage;
        }
        format = *chosen;
    }
    std::optional<int> jobs;
    if (parser.isSet(QStringLiteral("jobs"))) {
        bool ok = false;
        const int n = parser.value(QStringLiteral("jobs")).toInt(&ok);
        if (!ok || n < 1) {
            printErr(QStringLiteral("--jobs does not accept '%1'\n").arg(parser.value(QStringLiteral("jobs"))) +
                     usage);
            return ExitUsage;
        }
        jobs = n;
    }
    const QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        printErr(QStringLiteral("The folder %1 cannot be created.\n").arg(displayPath(folder)));
        return ExitFailure;
    }
    InstallInterruption();

    // Files at a time, and each file's workers: files in parallel first;
    // a lone file (or fewer files than cores) shares the cores among pieces.
    const int cores = parallel::CoreCount();
    const int slots = jobs.value_or(cores);
    // Example: 8 cores and 3 inputs give 3 files at once with 2 jobs each (8/3 rounded down); one
    // input gives 1 file with 8 jobs; --jobs 2 with 5 inputs gives 2 files with 1 job each.
    const int filesAtOnce = std::max(1, std::min<int>(slots, int(inputs.size())));
    const int jobsPerFile = std::max(1, slots / filesAtOnce);

    QStringList passed;
    for (const char* name : kPassedOptions) {
        const QString option = QString::fromLatin1(name);
        if (parser.isSet(option))
            passed << QStringLiteral("--") + option << parser.value(option);
    }
    Batch batch(passed, filesAtOnce, jobsPerFile);
    const QString extension = output::extensionFor(int(format));
    QStringList taken;
    // Names are checked only against names chosen earlier in this batch, not against files already
    // in the folder.
    for (const QString& input : inputs) {
        const QString name = BatchOutputName(input, extension, taken);
        taken << name;
        batch.add(input, dir.absoluteFilePath(name));
    }
    return batch.run();
}

} // namespace tw::cli
