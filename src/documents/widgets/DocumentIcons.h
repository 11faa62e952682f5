#pragma once

#include <QIcon>
#include <QString>

namespace tw {

// Our generic document icon, for documents that came from no file and for
// files whose type has no icon in the desktop's theme. Every call returns
// the same icon, so tabs can be compared by QIcon::cacheKey().
QIcon GenericDocumentIcon();

// The icon the desktop theme shows for the type of the file at `path`, or
// the generic document icon when the theme has none.
QIcon FileTypeIcon(const QString& path);

// Icons of the reading items of the editor's context menu.
QIcon SpeakIcon();
QIcon PauseIcon();
QIcon StopIcon();
QIcon SpeakToFileIcon();

} // namespace tw
