#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tw {

struct ConverterRun
{
    enum Status {
        Finished,      // ran to its end; see exitCode
        FailedToStart, // could not be executed
        Crashed,       // ended by a signal
        TimedOut,      // killed after the time limit
    };
    Status status = FailedToStart;
    int exitCode = -1;
    QString errorOutput; // the end of what it wrote to standard error
};

// Runs an external converter and waits for it while the event loop keeps
// running (windows keep painting; user input waits until it is over). The
// converter and everything it starts form a process group of their own, so
// a time-out ends all of them. Standard input is empty, standard output is
// discarded.
ConverterRun RunConverter(const QString& program, const QStringList& arguments, int timeLimitMs);

// Ends every converter that is running now, with everything it started
// (their groups do not receive the terminal's signals), and waits briefly
// until they are gone, so their temporary folders can be removed. For the
// program's signal handling; a running RunConverter then returns Crashed.
void EndRunningConverters();

// Why a run that did not finish with status 0 failed, e.g. "pdftotext
// failed: Syntax Error: Couldn't find trailer dictionary".
QString DescribeFailedRun(const QString& converter, const ConverterRun& run, int timeLimitMs);

// The first line of a converter's complaint, for a message.
QString FirstLine(const QString& text);
// The first line that reports an error, else the first line.
QString MainComplaint(const QString& text);

} // namespace tw
