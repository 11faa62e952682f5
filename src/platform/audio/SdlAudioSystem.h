#pragma once

#include <QString>

namespace tw {

// SDL's audio subsystem, started on first use and stopped when its last user
// lets go. SDL's own start and stop are not thread-safe; these are.
class SdlAudioSystem
{
public:
    static bool acquire(QString* reason);
    static void release();
};

} // namespace tw
