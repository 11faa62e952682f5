/*
 * Paints each frame edge by drawing the dialog's whole frame shifted to the edge's position, so
 * only the part under the edge shows. Mouse input is turned into window coordinates before it is
 * passed to the owning CSkinDialog.
 */
#include "skin/widgets/SkinFrameEdge.h"

#include "skin/widgets/CSkinDialog.h"
#include "skin/widgets/SkinFramePainter.h"

#include <QMouseEvent>
#include <QPainter>

namespace tw {

SkinFrameEdge::SkinFrameEdge(CSkinDialog* owner, QWidget* dialog) : QWidget(dialog), m_owner(owner)
{
    setObjectName(QStringLiteral("skinFrameEdge"));
    // Mouse tracking delivers moves without a pressed button, so the owner sees the pointer hover
    // over the frame.
    setMouseTracking(true);
    // Tells Qt the widget paints all its pixels, so no background is cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkinFrameEdge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Shifting by -pos() lets the frame painter work in dialog coordinates.
    painter.translate(-pos());
    QWidget* dialog = m_owner->dialog();
    skin::FrameLook look;
    look.window = dialog->size();
    look.active = m_owner->IsActive();
    look.icon = dialog->windowIcon();
    look.title = dialog->windowTitle();
    skin::PaintWindowFrame(painter, m_owner->skin(), look);
}

void SkinFrameEdge::mouseMoveEvent(QMouseEvent* event)
{
    m_owner->OnFrameMouseMove(toWindow(event->position()));
}

void SkinFrameEdge::mousePressEvent(QMouseEvent* event)
{
    // Only the left button is passed on for press, release and double-click. Moves are passed on
    // whatever the buttons.
    if (event->button() == Qt::LeftButton)
        m_owner->OnFramePress(toWindow(event->position()));
}

void SkinFrameEdge::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_owner->OnFrameRelease(toWindow(event->position()));
}

void SkinFrameEdge::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_owner->OnFrameDoubleClick(toWindow(event->position()));
}

void SkinFrameEdge::leaveEvent(QEvent*)
{
    m_owner->OnFrameLeave();
}

} // namespace tw
