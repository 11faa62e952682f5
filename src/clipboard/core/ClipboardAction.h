#pragma once

namespace tw {

// What happens to a clipboard text. The numbers are stored in
// Clipboard/Action and are the positions of the "Default action:" list.
enum ClipboardAction : int {
    kClipActionReadNow = 0,
    kClipActionNew = 1,
    kClipActionNewAndRead = 2,
    kClipActionAppend = 3,
    kClipActionCancel = 4,
};

} // namespace tw
