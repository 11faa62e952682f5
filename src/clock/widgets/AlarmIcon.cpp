/*
 * Paints the alarm clock icon into a transparent square pixmap, drawing in a fixed 32 by 32 space
 * that the painter's scale maps onto the requested size.
 */
#include "clock/widgets/AlarmIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace tw {

QPixmap AlarmIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 every coordinate and pen width is halved.
    p.scale(size / 32.0, size / 32.0);

    // Bells and feet.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc0, 0x39, 0x2b));
    // Angles are in sixteenths of a degree; each bell is a half disc turned 30 degrees outward.
    p.drawPie(QRectF(2, 2, 11, 11), 30 * 16, 180 * 16);
    p.drawPie(QRectF(19, 2, 11, 11), -30 * 16, 180 * 16);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 26), QPointF(6, 30));
    p.drawLine(QPointF(23, 26), QPointF(26, 30));

    // Face.
    p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 17), 11, 11);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    for (int i = 0; i < 12; ++i) {
        // Save and restore undo each rotation, so the twelve ticks sit 30 degrees apart around the
        // face centre.
        p.save();
        p.translate(16, 17);
        p.rotate(i * 30.0);
        p.drawLine(QPointF(0, -9), QPointF(0, -7.5));
        p.restore();
    }

    // Hands.
    p.setPen(QPen(QColor(0x22, 0x22, 0x22), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 17), QPointF(11.5, 13));
    p.drawLine(QPointF(16, 17), QPointF(22, 11));
    return pixmap;
}

} // namespace tw
