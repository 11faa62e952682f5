#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tw::test {

// What a finished program left behind.
struct ProgramRun
{
    int exitCode = -1;
    bool crashed = false; // ended by a signal, or did not end in time
    QByteArray out;
    QString err;
};

// Runs `program` with `args`, feeding `input` on its standard input (then
// closing it), and waits up to `timeoutMs` for it to end.
ProgramRun runProgram(const QString& program, const QStringList& args,
                      const QByteArray& input = {}, int timeoutMs = 120000);

// The tellwick of this build.
QString tellwickPath();
ProgramRun runTellwick(const QStringList& args, const QByteArray& input = {},
                       int timeoutMs = 120000);

// A list of Latin-1 literals, for tables of command lines.
QStringList L(std::initializer_list<const char*> items);

} // namespace tw::test
