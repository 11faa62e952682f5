/*
 * Turns the SVG resources compiled into the program into pixmaps and icons. Render loads the
 * resources on first use and draws one SVG into a transparent image of the asked size. ProgramIcon
 * and ToolbarIcon build on Render. ToolbarIcon derives its mouse-over and disabled images from the
 * normal one by changing each pixel.
 */
#include "app/mainwindow/Artwork.h"

#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace: the macro declares a global function.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace tw::Artwork {

void EnsureLoaded()
{
    // The lambda runs only on the first call; later calls find the static already set.
    static const bool loaded = [] {
        initIconResources();
        return true;
    }();
    Q_UNUSED(loaded);
}

QPixmap Render(const QString& resource, QSize size)
{
    EnsureLoaded();
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return QPixmap();
    // Filled transparent, so whatever the SVG leaves undrawn stays see-through.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(Render(QStringLiteral(":/icons/tellwick.svg"), QSize(side, side)));
    return icon;
}

QImage HotVersion(const QImage& normal)
{
    // A non-premultiplied format, so the colour channels can be changed without regard to alpha.
    QImage hot = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < hot.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(hot.scanLine(y));
        for (int x = 0; x < hot.width(); ++x) {
            const QRgb p = line[x];
            // A third of the way towards white, alpha kept.
            auto lift = [](int c) { return c + (255 - c) / 3; };
            line[x] = qRgba(lift(qRed(p)), lift(qGreen(p)), lift(qBlue(p)), qAlpha(p));
        }
    }
    return hot;
}

QImage DisabledVersion(const QImage& normal)
{
    QImage grey = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            // The grey lands between 128 and 213, so opaque black becomes 128; alpha is halved, so
            // 255 becomes 127.
            const int g = 128 + qGray(p) / 3;
            line[x] = qRgba(g, g, g, qAlpha(p) / 2);
        }
    }
    return grey;
}

QIcon ToolbarIcon(const QString& resource, QSize size)
{
    const QImage normal = Render(resource, size).toImage();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(HotVersion(normal)), QIcon::Active);
    icon.addPixmap(QPixmap::fromImage(DisabledVersion(normal)), QIcon::Disabled);
    return icon;
}

} // namespace tw::Artwork
