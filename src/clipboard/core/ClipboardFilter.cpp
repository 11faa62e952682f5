/*
 * Decides whether a clipboard change should be handled, in two stages. CheckClipboardChange looks
 * only at the window state, the watch setting and the own-copy marker. CheckClipboardText then
 * checks the text's length and compares it with the last accepted text. FilterClipboardChange runs
 * them in that order, fetches the text only when the first stage accepts, and returns the first
 * verdict that is not Accepted.
 */
#include "clipboard/core/ClipboardFilter.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

namespace tw {

ClipboardVerdict CheckClipboardChange(const ClipboardChange& change, const Profile& profile)
{
    using namespace keys;
    if (change.firstShowPending || change.toFile)
        return ClipboardVerdict::NotReady;
    if (profile.Read(setting::clipboard::Watch) == 0)
        return ClipboardVerdict::WatchOff;
    // The marker callback runs only after the earlier checks pass, and it clears the marker, so a
    // change refused as NotReady or WatchOff leaves the marker in place. An unset callback counts
    // as no own copy.
    if (change.takeOwnCopyMarker && change.takeOwnCopyMarker())
        return ClipboardVerdict::OwnCopy;
    return ClipboardVerdict::Accepted;
}

ClipboardVerdict CheckClipboardText(const QString& text, const QString& lastText,
                                    const Profile& profile)
{
    using namespace keys;
    if (text.isEmpty())
        return ClipboardVerdict::NoText;
    // The limit counts bytes of the text in the system code page (UTF-8).
    // A text of at least that many UTF-16 units has at least as many bytes,
    // so only short texts need converting.
    const int minimum = profile.Read(setting::clipboard::IgnoreText);
    // Example with a minimum of 6: "naïve" is 5 UTF-16 units but 6 UTF-8 bytes, so it passes,
    // while "naive" has 5 bytes and is TooShort. A minimum of 0 or less turns the check off.
    if (minimum > 0 && text.size() < minimum && text.toUtf8().size() < minimum)
        return ClipboardVerdict::TooShort;
    // Any nonzero IgnoreChanged turns the check on, so "Hello" after "hello" counts as Unchanged.
    if (profile.Read(setting::clipboard::IgnoreChanged) != 0 &&
        text.compare(lastText, Qt::CaseInsensitive) == 0)
        return ClipboardVerdict::Unchanged;
    return ClipboardVerdict::Accepted;
}

ClipboardVerdict FilterClipboardChange(const ClipboardChange& change, const QString& lastText,
                                       const Profile& profile, QString* text)
{
    const ClipboardVerdict first = CheckClipboardChange(change, profile);
    if (first != ClipboardVerdict::Accepted)
        return first;
    // An unset readText callback is treated as an empty clipboard, which CheckClipboardText
    // reports as NoText.
    const QString current = change.readText ? change.readText() : QString();
    const ClipboardVerdict second = CheckClipboardText(current, lastText, profile);
    // `text` may be null, and it is written only on Accepted, so a refused change leaves the
    // caller's string as it was.
    if (second == ClipboardVerdict::Accepted && text)
        *text = current;
    return second;
}

} // namespace tw
