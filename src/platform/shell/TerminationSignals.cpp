/*
 * Installs handlers that write the signal's number as one byte into a socket pair. A
 * QSocketNotifier on the other end reads that byte on the event loop and calls the stored callback
 * there. The destructor restores the default dispositions before it closes the pair.
 */
#include "platform/shell/TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tw {

namespace {

// [0] written by the handler, [1] read by the event loop.
int g_signalPipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // Signal numbers fit in one byte; the reader widens it back through unsigned char.
    const char byte = static_cast<char>(signalNumber);
    // Only async-signal-safe calls here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The defaults go back before the sockets close, so a late signal cannot write to a closed or
    // reused descriptor.
    struct sigaction dflt = {};
    dflt.sa_handler = SIG_DFL;
    for (const int s : kSignals)
        ::sigaction(s, &dflt, nullptr);
    delete m_notifier;
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

bool TerminationSignals::Install(std::function<void(int)> callback)
{
    // A second Install fails while the first is in place.
    if (m_notifier || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    ::fcntl(g_signalPipe[0], F_SETFL, O_NONBLOCK);
    m_onSignal = std::move(callback);
    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        if (m_onSignal)
            m_onSignal(static_cast<unsigned char>(byte));
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by one of these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
    return true;
}

} // namespace tw
