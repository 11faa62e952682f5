#pragma once

#include <QWidget>

namespace tw {

class CSkinDialog;

// One side of a skinned dialog's frame: paints its part of the frame and
// passes the mouse to the dialog's skinning in window coordinates.
class SkinFrameEdge : public QWidget
{
    Q_OBJECT

public:
    SkinFrameEdge(CSkinDialog* owner, QWidget* dialog);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPoint toWindow(const QPointF& local) const { return pos() + local.toPoint(); }
    CSkinDialog* m_owner;
};

} // namespace tw
