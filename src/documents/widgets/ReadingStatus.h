#pragma once

#include <functional>

namespace tw {

// What the documents need to know about the reading in progress; the main
// window owns these flags and answers through a callback.
struct ReadingStatus
{
    bool speaking = false; // m_bSpeaking
    bool paused = false;   // m_bPaused
    bool toFile = false;   // m_bToFile
};
using ReadingStatusFn = std::function<ReadingStatus()>;

} // namespace tw
