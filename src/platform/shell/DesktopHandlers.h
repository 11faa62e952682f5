#pragma once

#include <QString>

namespace tw {

// Whether this desktop has a program that opens files of `mimeType`
// (the user's $BROWSER for web pages, or a default the desktop's
// xdg-mime names). Without one, asking the desktop to open such a file
// silently does nothing.
bool DesktopHasHandlerFor(const QString& mimeType);

} // namespace tw
