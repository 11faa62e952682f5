#pragma once

#include <QPoint>

#include <optional>

class QWindow;

namespace tw {

// Where the window system has a top-level window's client area on the
// screen right now, asked of the X server; nullopt where there is no X11
// connection (offscreen, Wayland) or the window has no native window yet.
std::optional<QPoint> WindowSystemPosition(const QWindow* window);

// Makes Qt's idea of a frameless top-level window's place match the window
// system's, and says whether it had to. Used once the window is exposed:
// see CSkinDialog.
bool SyncWindowPosition(QWindow* window);

} // namespace tw
