#pragma once

#include <QString>
#include <functional>

namespace tw {

class Profile;

// Why a clipboard change was let through or not, in the order the checks
// run: the first that applies decides.
enum class ClipboardVerdict {
    NotReady,  // the window has not been shown yet, or a conversion runs
    WatchOff,  // Clipboard/Watch is 0
    OwnCopy,   // one of our editors put the text there
    NoText,    // no text on the clipboard, or an empty one
    TooShort,  // fewer bytes than Clipboard/IgnoreText
    Unchanged, // equal to the last accepted text, ignoring case
    Accepted,
};

// One clipboard change as the watcher sees it. The marker and the text are
// fetched only when the checks before them have passed, so an ignored
// change neither clears a marker nor transfers a large text.
struct ClipboardChange
{
    bool firstShowPending = false;
    bool toFile = false;
    std::function<bool()> takeOwnCopyMarker; // clears the marker it reports
    std::function<QString()> readText;       // empty when there is no text
};

// The checks that need no clipboard contents: not ready, watch off, own copy.
ClipboardVerdict CheckClipboardChange(const ClipboardChange& change, const Profile& profile);

// The checks of the text itself: empty, too short, unchanged. `lastText` is
// the last accepted text (m_strClipText).
ClipboardVerdict CheckClipboardText(const QString& text, const QString& lastText,
                                    const Profile& profile);

// Both in order; on Accepted `text` receives the clipboard text.
ClipboardVerdict FilterClipboardChange(const ClipboardChange& change, const QString& lastText,
                                       const Profile& profile, QString* text);

} // namespace tw
