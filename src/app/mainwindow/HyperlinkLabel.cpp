/*
 * A clickable link label. The constructor styles it as a link, a left-button release inside it
 * calls Open, and Open falls back to a warning box when the desktop has no handler for the
 * address.
 */
#include "app/mainwindow/HyperlinkLabel.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QMouseEvent>

namespace tw {

HyperlinkLabel::HyperlinkLabel(const QString& text, QUrl address, QWidget* parent)
    : QLabel(text, parent), m_address(std::move(address))
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_address.toString());
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 0xCC));
    setPalette(p);
}

bool HyperlinkLabel::Open()
{
    if (QDesktopServices::openUrl(m_address))
        return true;
    QMessageBox::warning(this, QStringLiteral("Tellwick"),
                         QStringLiteral("Could not open \"%1\".\nNo program is set up for it.")
                             .arg(m_address.toString()));
    return false;
}

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Requiring the release inside the label lets a user cancel by dragging off before letting go;
    // the base handler still runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Open();
    QLabel::mouseReleaseEvent(event);
}

} // namespace tw
