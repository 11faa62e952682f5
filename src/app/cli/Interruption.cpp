/*
 * Routes termination signals to one handler. A step set by the running verb receives the exit
 * status. Without one, running converters are ended and the program exits with that status.
 */
#include "app/cli/Interruption.h"

#include "platform/converters/ConverterProcess.h"
#include "platform/shell/TerminationSignals.h"

#include <cstdlib>

namespace tw::cli {

namespace {

std::function<void(int)>& verbStep()
{
    static std::function<void(int)> step;
    return step;
}

} // namespace

void InstallInterruption()
{
    // Static so the installed object outlives this call and keeps its handler.
    static TerminationSignals signals;
    signals.Install([](int signalNumber) {
        const int status = TerminationSignals::ExitStatusFor(signalNumber);
        if (verbStep()) {
            verbStep()(status);
            return;
        }
        EndRunningConverters();
        // Static destructors remove the private temporary folder.
        std::exit(status);
    });
}

void SetInterruptionStep(std::function<void(int exitStatus)> step)
{
    verbStep() = std::move(step);
}

} // namespace tw::cli
