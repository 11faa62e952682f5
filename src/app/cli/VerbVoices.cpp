/*
 * Prints the label of each installed voice, one per line on standard output, in catalogue order.
 * Any argument is a usage error. A fatal initialisation message or an empty catalogue gives exit
 * status 1.
 */
#include "app/cli/CliOutput.h"
#include "app/cli/Verbs.h"
#include "speech/engine/CSpeechEngine.h"

namespace tw::cli {

// tellwick voices: the catalogue's labels in catalogue order.
int RunVoicesVerb(const QStringList& args)
{
    if (!args.isEmpty()) {
        printErr(QStringLiteral("Usage: tellwick voices\n"));
        return ExitUsage;
    }
    CSpeechEngine engine;
    const CSpeechEngine::InitResult init = engine.Initialise();
    if (!init.fatal.isEmpty()) {
        printErr(init.fatal + QLatin1Char('\n'));
        return ExitFailure;
    }
    // Warnings are shown, but the listing still goes ahead.
    for (const QString& warning : init.warnings)
        printErr(warning + QLatin1Char('\n'));
    if (engine.catalogue().isEmpty()) {
        printErr(QStringLiteral("No voice is installed (install espeak-ng-data).\n"));
        return ExitFailure;
    }
    // The whole list is built first and printed with one call.
    QString out;
    for (const VoiceEntry& entry : engine.catalogue())
        out += entry.label + QLatin1Char('\n');
    printOut(out);
    return ExitOk;
}

} // namespace tw::cli
