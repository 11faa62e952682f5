#pragma once

#include <functional>

class QSocketNotifier;

namespace tw {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so the
// program can end in order (speech stopped, converters ended, temporary
// files removed) instead of dying mid-way. Installed after the audio
// library, it replaces the handlers that library sets, which catch the
// signals and do nothing with them.
class TerminationSignals
{
public:
    TerminationSignals() = default;
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the signals could not be caught (they keep their default).
    // `onSignal` receives the signal's number.
    bool Install(std::function<void(int)> onSignal);

    // The exit status a shell expects of a program ended by `signalNumber`.
    static int ExitStatusFor(int signalNumber) { return 128 + signalNumber; }

private:
    QSocketNotifier* m_notifier = nullptr;
    std::function<void(int)> m_onSignal;
};

} // namespace tw
