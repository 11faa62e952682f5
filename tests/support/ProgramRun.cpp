/*
 * Starts a program with given arguments and input, waits for it with a timeout, and returns its
 * exit state and both output streams.
 */
#include "ProgramRun.h"

#include <QProcess>

namespace tw::test {

ProgramRun runProgram(const QString& program, const QStringList& args, const QByteArray& input,
                      int timeoutMs)
{
    QProcess process;
    process.start(program, args);
    // The result is ignored; if the start fails, waitForFinished returns false and the run is
    // reported as crashed.
    process.waitForStarted();
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended) {
        // A run that overran is killed and waited for, so its output can still be read.
        process.kill();
        process.waitForFinished();
    }
    ProgramRun run;
    run.crashed = !ended || process.exitStatus() == QProcess::CrashExit;
    // An exit code means nothing after a crash or kill, so -1 is stored.
    run.exitCode = run.crashed ? -1 : process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString tellwickPath()
{
    return QStringLiteral(TW_BUILD_BIN_DIR "/tellwick");
}

ProgramRun runTellwick(const QStringList& args, const QByteArray& input, int timeoutMs)
{
    return runProgram(tellwickPath(), args, input, timeoutMs);
}

QStringList L(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

} // namespace tw::test
