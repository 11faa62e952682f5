#include "platform/converters/ConverterProcess.h"

#include "platform/shell/ProgramPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <vector>
#include <sys/types.h>
#include <unistd.h>

namespace tw {

namespace {

constexpr qsizetype kKeptErrorOutput = 4096;

void KillProcessGroup(const QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

// The process groups of the converters running now (conversions run on the
// UI thread, so no lock is needed; a nested conversion is not expected but
// costs nothing here).
std::vector<pid_t>& RunningGroups()
{
    static std::vector<pid_t> groups;
    return groups;
}

class RunningGroup
{
public:
    explicit RunningGroup(pid_t group) : m_group(group) { RunningGroups().push_back(group); }
    ~RunningGroup()
    {
        auto& groups = RunningGroups();
        groups.erase(std::remove(groups.begin(), groups.end(), m_group), groups.end());
    }
    RunningGroup(const RunningGroup&) = delete;
    RunningGroup& operator=(const RunningGroup&) = delete;

private:
    pid_t m_group;
};

// Whether a process of `group` still runs. Killed members stay zombies
// until their parent reaps them, which for the leader happens only when
// the event loop runs again: a zombie writes nothing, so it counts as gone.
bool GroupHasLiveMember(pid_t group)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(entry) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid pgrp ...": the command may hold spaces
        // and parentheses, so fields are counted from the last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toInt() == group && fields.at(0) != "Z")
            return true;
    }
    return false;
}

// A converter's own temporary files (LibreOffice's "lu*.tmp" folders) go
// into the program's private folder: a converter ended by a signal cannot
// remove them, and the program removes that folder as it ends.
void KeepTemporaryFilesPrivate(QProcess& process)
{
    const QString folder = ProgramPaths::privateTempFolder();
    if (folder.isEmpty())
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder);
    process.setProcessEnvironment(environment);
}

} // namespace

void EndRunningConverters()
{
    for (const pid_t group : RunningGroups())
        ::kill(-group, SIGKILL);
    const QDeadlineTimer deadline(2000);
    for (const pid_t group : RunningGroups()) {
        while (GroupHasLiveMember(group) && !deadline.hasExpired())
            QThread::msleep(10);
    }
}

QString MainComplaint(const QString& text)
{
    // Converters often warn before they fail: the first error says more.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Error"), Qt::CaseInsensitive))
            return line.trimmed();
    }
    return FirstLine(text);
}

QString FirstLine(const QString& text)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

QString DescribeFailedRun(const QString& converter, const ConverterRun& run, int timeLimitMs)
{
    switch (run.status) {
    case ConverterRun::FailedToStart:
        return QStringLiteral("%1 could not be started (%2)").arg(converter, run.errorOutput);
    case ConverterRun::TimedOut:
        return QStringLiteral("%1 did not finish within %2 seconds")
            .arg(converter, QString::number(timeLimitMs / 1000.0, 'g', 3));
    case ConverterRun::Crashed:
        return QStringLiteral("%1 crashed").arg(converter);
    case ConverterRun::Finished:
        break;
    }
    const QString complaint = MainComplaint(run.errorOutput);
    if (complaint.isEmpty())
        return QStringLiteral("%1 failed (exit status %2)").arg(converter).arg(run.exitCode);
    return QStringLiteral("%1 failed: %2").arg(converter, complaint);
}

ConverterRun RunConverter(const QString& program, const QStringList& arguments, int timeLimitMs)
{
    ConverterRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    KeepTemporaryFilesPrivate(process);

    QByteArray errorOutput;
    QObject::connect(&process, &QProcess::readyReadStandardError, &process, [&] {
        errorOutput += process.readAllStandardError();
        if (errorOutput.size() > kKeptErrorOutput)
            errorOutput = errorOutput.right(kKeptErrorOutput);
    });

    process.start();
    if (!process.waitForStarted(30000)) {
        run.status = ConverterRun::FailedToStart;
        run.errorOutput = process.errorString();
        return run;
    }

    const RunningGroup running(static_cast<pid_t>(process.processId()));
    QEventLoop loop;
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        KillProcessGroup(process);
        loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    limit.start(timeLimitMs);
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(5000);

    errorOutput += process.readAllStandardError();
    run.errorOutput = QString::fromUtf8(errorOutput.right(kKeptErrorOutput));
    if (timedOut)
        run.status = ConverterRun::TimedOut;
    else if (process.exitStatus() == QProcess::CrashExit)
        run.status = ConverterRun::Crashed;
    else
        run.status = ConverterRun::Finished;
    run.exitCode = process.exitCode();
    return run;
}

} // namespace tw
