#pragma once

#include <functional>

class QSocketNotifier;

namespace tw {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so the
// program can end as it does on Exit instead of dying mid-way.
class TerminationSignals
{
public:
    TerminationSignals() = default;
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the signals could not be caught (they keep their default).
    bool Install(std::function<void()> onSignal);

private:
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_onSignal;
};

} // namespace tw
