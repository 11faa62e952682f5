/*
 * Converts text to UTF-8 and writes it straight to standard output or standard error, flushing
 * after each write, and reports whether standard error is a terminal.
 */
#include "app/cli/CliOutput.h"

#include <cstdio>
#include <unistd.h>

namespace tw::cli {

void printOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void printErr(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

bool stderrIsTerminal()
{
    return isatty(fileno(stderr)) != 0;
}

} // namespace tw::cli
