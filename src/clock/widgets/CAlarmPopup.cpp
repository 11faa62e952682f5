/*
 * Runs one sliding alarm pop-up as a small state machine. PlacementFor picks the corner and the
 * slide step from the primary screen's work area, and the constructor shows a sliver at once. The
 * slide timer then grows the window a step per tick to full height, the stay timer holds it, and
 * the slide timer shrinks it again until close() deletes it. paintEvent redraws the gradient, icon
 * and sentence after each step, shifted so the content moves with the window's moving edge.
 */
#include "clock/widgets/CAlarmPopup.h"

#include "clock/widgets/AlarmIcon.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

namespace tw {

namespace {

const QRect kTextRect(QPoint(30, 30), QPoint(130, 90));
const QPoint kIconPos(3, 3);

} // namespace

CAlarmPopup::Placement CAlarmPopup::PlacementFor(const QRect& screen, const QRect& work)
{
    Placement p;
    // A work area that starts lower than the screen but ends with it means a task bar at the top.
    // QRect's right() and bottom() are inclusive, hence the +1 that puts the pop-up flush against
    // the edge: for a 1040-high work area starting at 0, bottom() is 1039 and the bottom case puts
    // the top at 940.
    if (work.top() > screen.top() && work.bottom() == screen.bottom()) {
        p.edge = Edge::Top;
        p.step = 1;
        p.full = QRect(work.right() + 1 - kWidthAlongEdge, work.top(), kWidthAlongEdge, kHeight);
    } else if (work.left() > screen.left() && work.bottom() == screen.bottom()) {
        p.edge = Edge::Left;
        p.step = 1;
        // Beside a left task bar the pop-up sits 10 px in from it and 5 px above the bottom.
        p.full = QRect(work.left() + 10, work.bottom() + 1 - 5 - kHeight, kWidthBeside, kHeight);
    } else {
        p.edge = Edge::Bottom;
        p.step = 2;
        p.full = QRect(work.right() + 1 - kWidthAlongEdge, work.bottom() + 1 - kHeight,
                       kWidthAlongEdge, kHeight);
    }
    return p;
}

CAlarmPopup::CAlarmPopup(const QString& sentence)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_sentence(sentence)
{
    setObjectName(QStringLiteral("CAlarmPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
    // Without a primary screen the default Placement stays: Bottom edge, step 2 and an empty
    // rectangle.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_placement = PlacementFor(screen->geometry(), screen->availableGeometry());
    // The window starts one step high, and applyHeight never lets it reach zero.
    applyHeight(m_placement.step);
    show();
    m_slide.start(kStepMs, this);
}

// The pop-up grows out of its edge: at the bottom (and beside a left task
// bar) its lower edge stays put, at the top its upper edge does.
void CAlarmPopup::applyHeight(int height)
{
    // Clamped to 1..kHeight, so a step past either end lands on the limit; with the full
    // rectangle's bottom at 1039 and height 2, the window's top is 1038.
    m_height = std::clamp(height, 1, kHeight);
    const QRect& full = m_placement.full;
    if (m_placement.edge == Edge::Top)
        setGeometry(full.left(), full.top(), full.width(), m_height);
    else
        setGeometry(full.left(), full.bottom() + 1 - m_height, full.width(), m_height);
}

void CAlarmPopup::slideStep()
{
    if (m_phase == Phase::Growing) {
        applyHeight(m_height + m_placement.step);
        // With step 2 growth takes 49 ticks from 2 to 100, and with step 1 it takes 99 ticks from
        // 1; after that the stay timer takes over.
        if (m_height >= kHeight) {
            m_slide.stop();
            m_phase = Phase::Staying;
            m_stay.start(kStayMs, this);
        }
    } else if (m_phase == Phase::Shrinking) {
        // Closes instead of shrinking to the clamped 1 px. With WA_DeleteOnClose the close
        // schedules the widget's deletion, and the return skips the repaint.
        if (m_height <= m_placement.step) {
            m_slide.stop();
            m_phase = Phase::Done;
            close();
            return;
        }
        applyHeight(m_height - m_placement.step);
    }
    update();
}

void CAlarmPopup::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_slide.timerId()) {
        slideStep();
    } else if (event->timerId() == m_stay.timerId()) {
        // Stopped at once, so the stay timer fires only once.
        m_stay.stop();
        m_phase = Phase::Shrinking;
        m_slide.start(kStepMs, this);
    } else {
        QWidget::timerEvent(event);
    }
}

void CAlarmPopup::paintEvent(QPaintEvent*)
{
    // At the top edge the offset is m_height − kHeight: at 40 px high it is −60, showing the
    // content's last 40 rows against the window's lower edge.
    QPainter p(this);
    // The content is laid out for the full height and travels with the
    // window's moving edge, so it slides out rather than unrolls.
    if (m_placement.edge == Edge::Top)
        p.translate(0, m_height - kHeight);
    QLinearGradient gradient(0, 0, 0, kHeight);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::gray);
    p.fillRect(QRect(0, 0, width(), kHeight), gradient);
    p.drawPixmap(kIconPos, AlarmIconPixmap(32));

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setBold(true);
    // The text is underlined only while the mouse is over the pop-up, as set by enterEvent and
    // leaveEvent.
    font.setUnderline(m_hovered);
    p.setFont(font);
    p.setPen(Qt::blue);
    p.drawText(kTextRect, Qt::AlignCenter | Qt::TextWordWrap, m_sentence);
}

void CAlarmPopup::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CAlarmPopup::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace tw
