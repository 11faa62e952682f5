/*
 * Reads where the X server has a window and makes Qt agree with it. WindowSystemPosition
 * translates the window's origin to root coordinates in one blocking round trip and scales the
 * result to Qt's units. SyncWindowPosition applies that position only to exposed top-level windows
 * whose position in Qt differs.
 */
#include "skin/widgets/WindowSystemPosition.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace tw {

std::optional<QPoint> WindowSystemPosition(const QWindow* window)
{
#if QT_CONFIG(xcb)
    if (!window || !window->handle())
        return std::nullopt;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // The root window of the connection's first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_translate_coordinates_cookie_t cookie =
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window->winId()), root, 0, 0);
    xcb_translate_coordinates_reply_t* reply =
        xcb_translate_coordinates_reply(connection, cookie, nullptr);
    // A null reply means the request failed. A reply that does arrive must be freed by the caller.
    if (!reply)
        return std::nullopt;
    const QPoint native(reply->dst_x, reply->dst_y);
    std::free(reply);
    const qreal ratio = window->devicePixelRatio();
    // Converts native pixels to Qt's device-independent units. For example, (300, 200) at ratio 2
    // gives (150, 100).
    return ratio > 0 ? (QPointF(native) / ratio).toPoint() : native;
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

bool SyncWindowPosition(QWindow* window)
{
    if (!window || !window->isTopLevel() || !window->isExposed())
        return false;
    const std::optional<QPoint> actual = WindowSystemPosition(window);
    if (!actual || *actual == window->position())
        return false;
    // Asks for the place the window already has: the window manager has
    // nothing to do, and Qt takes the position as the window's.
    window->setPosition(*actual);
    return true;
}

} // namespace tw
