#pragma once

#include <functional>

namespace tw::cli {

// Ctrl-C, SIGTERM and SIGHUP end tellwick promptly with the status a shell
// expects (128 + the signal's number). By default the program ends at once,
// after ending any document converter still running (they run in their own
// process group, out of the terminal's reach) and removing the private
// temporary folder. A verb that runs the event loop sets its own step to
// stop its work and leave the loop with the status it is given.
void InstallInterruption();
void SetInterruptionStep(std::function<void(int exitStatus)> step);

} // namespace tw::cli
