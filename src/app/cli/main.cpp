/*
 * Entry point of the command-line program. With no arguments it prints the usage to standard error
 * and exits with 2. "--help", "-h" or "help" print the usage to standard output and exit with 0.
 * Any other first word must name a verb in verbTable, whose function gets the remaining words and
 * returns the exit status. An unknown verb gets a message plus the usage.
 */
#include "app/cli/CliOutput.h"
#include "app/cli/Verbs.h"
#include "platform/shell/ProgramPaths.h"

#include <QCoreApplication>

#include <csignal>

using namespace tw::cli;

namespace {

QString usage()
{
    QString text = QStringLiteral("Usage: tellwick VERB [OPTIONS] [ARGS]\n\n"
                                  "A command-line text-to-speech reader and renderer.\n\n"
                                  "Verbs:\n");
    int count = 0;
    const Verb* verbs = verbTable(&count);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("  %1\n").arg(QString::fromUtf8(verbs[i].synopsis));
    text += QStringLiteral("\nExit status: 0 success, 1 failure (message on standard error), "
                           "2 usage error.\n");
    text += QStringLiteral("\nThe manual: %1 (and 'man tellwick').\n")
                .arg(tw::ProgramPaths::dataFile(QStringLiteral("help/index.html")));
    // Appended only when the program's data files report a problem.
    const QString missing = tw::ProgramPaths::missingDataMessage();
    if (!missing.isEmpty())
        text += missing + QLatin1Char('\n');
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    // Ignoring SIGPIPE makes a write to a closed pipe fail instead of ending the process, e.g.
    // when the output is piped into head.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // Qt uses these names for per-application locations such as settings.
    QCoreApplication::setOrganizationName(QStringLiteral("Varrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Tellwick"));

    // mid(1) drops the program name.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        printErr(usage());
        return ExitUsage;
    }
    const QString verbName = args.takeFirst();
    if (verbName == QLatin1String("--help") || verbName == QLatin1String("-h") ||
        verbName == QLatin1String("help")) {
        printOut(usage());
        return ExitOk;
    }
    int count = 0;
    const Verb* verbs = verbTable(&count);
    for (int i = 0; i < count; ++i) {
        if (verbName == QLatin1String(verbs[i].name))
            return verbs[i].run(args);
    }
    printErr(QStringLiteral("tellwick: unknown verb '%1'\n\n").arg(verbName) + usage());
    return ExitUsage;
}
