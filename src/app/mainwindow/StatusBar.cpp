/*
 * Lays out four sunken label parts side by side at fixed right edges, with a progress bar over the
 * last part and a size grip in the bottom right corner. partRect derives each part's area from
 * kRightEdges and the current width. placeParts applies those areas at construction and again
 * after every resize. The progress bar is created after the labels, so it is painted above part
 * 3's label.
 */
#include "app/mainwindow/StatusBar.h"

#include "app/mainwindow/CommandIds.h"

#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSizeGrip>

namespace tw {

namespace {

// Right edges of the parts in pixels; the last part runs to the right edge.
constexpr int kRightEdges[StatusBar::kPartCount - 1] = {180, 340, 400};
constexpr int kHeight = 22;
constexpr int kGap = 2;

} // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusBar"));
    setFixedHeight(kHeight);
    for (int i = 0; i < kPartCount; ++i) {
        auto* part = new QLabel(this);
        part->setObjectName(QStringLiteral("statusPart%1").arg(i));
        part->setFrameShape(QFrame::Panel);
        part->setFrameShadow(QFrame::Sunken);
        part->setIndent(3);
        m_parts.append(part);
    }
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress%1").arg(IDC_PROGRESS));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_grip = new QSizeGrip(this);
    placeParts();
}

void StatusBar::SetText(int part, const QString& text)
{
    // A part number outside 0 to 3 is ignored.
    if (part < 0 || part >= kPartCount)
        return;
    // Unchanged texts are not set again: the idle refresh runs often and a
    // repaint request would wake the loop once more.
    if (m_parts[part]->text() != text)
        m_parts[part]->setText(text);
}

QString StatusBar::text(int part) const
{
    return part >= 0 && part < kPartCount ? m_parts[part]->text() : QString();
}

QRect StatusBar::partRect(int part) const
{
    if (part < 0 || part >= kPartCount)
        return QRect();
    // Each part after the first starts kGap past the previous right edge. For example, part 1
    // spans 182 to 340, which is 158 pixels wide.
    const int left = part == 0 ? 0 : kRightEdges[part - 1] + kGap;
    // The last part stops where the grip begins. With a 642-pixel bar and a 16-pixel grip, part 3
    // spans 402 to 626. qMax keeps the width at zero when the bar is narrower than that.
    const int right =
        part < kPartCount - 1 ? kRightEdges[part] : width() - m_grip->sizeHint().width();
    // The top is inset by kGap, so with the fixed height of 22 each part is 20 pixels tall.
    return QRect(left, kGap, qMax(0, right - left), height() - kGap);
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void StatusBar::placeParts()
{
    for (int i = 0; i < kPartCount; ++i)
        m_parts[i]->setGeometry(partRect(i));
    // The progress bar takes exactly part 3's rectangle, so it follows that part's width on
    // resize.
    m_progress->setGeometry(partRect(kProgressPart));
    const QSize grip = m_grip->sizeHint();
    m_grip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(),
                        grip.height());
}

} // namespace tw
