/*
 * Keeps temporary file paths in 256 fixed slots so that they are unlinked at normal exit and,
 * after RemoveTempFilesOnTermination, on SIGINT or SIGTERM. A handle is a slot index; -1 means an
 * empty or too long path, or a full table.
 */
#include "platform/shell/TempFileRegistry.h"

#include <QFile>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace tw {

namespace {

struct Slot
{
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};

// Fixed storage: the signal handler may neither allocate nor lock.
std::array<Slot, 256> g_slots;
std::mutex g_claim;

void removeAtExit()
{
    RemoveRegisteredTempFiles();
}

// Removes the files, then restores the default action and raises the signal again, so the process
// ends the way that signal would end it.
void onTermination(int signal)
{
    RemoveRegisteredTempFiles();
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

int RegisterTempFile(const QString& path)
{
    static const bool atExit = std::atexit(removeAtExit) == 0;
    Q_UNUSED(atExit);
    const QByteArray local = QFile::encodeName(path);
    if (local.isEmpty() || local.size() >= PATH_MAX)
        return -1;
    const std::lock_guard lock(g_claim);
    for (size_t i = 0; i < g_slots.size(); ++i) {
        Slot& slot = g_slots[i];
        if (slot.used.load())
            continue;
        // Copies the terminator too, and only after that marks the slot used, so the handler never
        // reads a half-written path.
        std::memcpy(slot.path, local.constData(), size_t(local.size()) + 1);
        slot.used.store(true);
        return int(i);
    }
    return -1;
}

void UnregisterTempFile(int handle)
{
    if (handle >= 0 && size_t(handle) < g_slots.size())
        g_slots[size_t(handle)].used.store(false);
}

void RemoveRegisteredTempFiles() noexcept
{
    for (Slot& slot : g_slots) {
        if (slot.used.exchange(false))
            ::unlink(slot.path);
    }
}

void RemoveTempFilesOnTermination()
{
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace tw
