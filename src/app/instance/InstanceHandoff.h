#pragma once

#include "band/handoff/HandoffFrame.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a second start of voxdesk hands to the one already running, over
// the per-user hand-off socket: its files, and whether it asked to stay
// hidden ("/minimize"). A WM_COPYDATA frame with a payload code of its own.
namespace tw::instance {

// Beside the band's codes (0, 1, 2, 10), never sent by the band.
inline constexpr quint32 CD_OPEN_FILES = 100;

struct OpenRequest
{
    bool show = true;   // false after "/minimize": the window stays as it is
    QStringList files;  // absolute paths; may be empty
};

// Payload: "show" or "minimize", then each path, all UTF-8 and each ended
// by a zero byte (a path holds no zero byte; it may hold a line break).
handoff::Frame EncodeOpenRequest(const OpenRequest& request);
// Nothing when the frame is not an open request or its payload is broken.
std::optional<OpenRequest> DecodeOpenRequest(const handoff::Frame& frame);

// The request of a start: relative names are made absolute here, since the
// running program has another working folder.
OpenRequest MakeOpenRequest(bool show, const QStringList& files);

} // namespace tw::instance
