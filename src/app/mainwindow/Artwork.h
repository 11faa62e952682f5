#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tw {

// Our artwork, compiled in as resources under ":/icons/".
namespace Artwork {

// Makes the resources available; safe to call more than once.
void EnsureLoaded();

// An SVG resource drawn at `size` pixels; a null pixmap when it is missing.
QPixmap Render(const QString& resource, QSize size);

// The program icon (window, task bar, minimised window).
QIcon ProgramIcon();

// The three states a tool bar image is drawn in. The hot image is the
// normal one brightened; the disabled one is a faded grey copy.
QImage HotVersion(const QImage& normal);
QImage DisabledVersion(const QImage& normal);

// A tool bar icon with its normal, hot (mouse over) and disabled images.
QIcon ToolbarIcon(const QString& resource, QSize size);

} // namespace Artwork
} // namespace tw
