/*
 * Counts the users of SDL's audio subsystem under one mutex: the first acquire starts it and the
 * last release stops it. A failed start leaves the count at zero, and a release with no users does
 * nothing.
 */
#include "platform/audio/SdlAudioSystem.h"

#include <SDL.h>

#include <mutex>

namespace tw {

namespace {
std::mutex g_mutex;
int g_users = 0;
} // namespace

bool SdlAudioSystem::acquire(QString* reason)
{
    std::lock_guard lock(g_mutex);
    if (g_users == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (reason)
            *reason = QString::fromUtf8(SDL_GetError());
        return false;
    }
    ++g_users;
    return true;
}

void SdlAudioSystem::release()
{
    std::lock_guard lock(g_mutex);
    if (g_users > 0 && --g_users == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace tw
