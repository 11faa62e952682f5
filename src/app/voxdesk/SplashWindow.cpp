/*
 * Shows one start-up picture window at a time, tracked by the static c_pSplashWnd, which
 * ShowSplashScreen checks and HideSplashScreen and the destructor clear. A one-second QBasicTimer
 * counts down from kSeconds. The window closes on the first tick where the count is zero and
 * EnableSplashScreen(false) has been called. An application-wide event filter closes it on any key
 * press or a mouse press on the splash itself. Every close goes through HideSplashScreen, which
 * stops the timer, removes the filter and defers deletion.
 */
#include "app/voxdesk/SplashWindow.h"

#include "app/mainwindow/Artwork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>

namespace tw {

CSplashWindow* CSplashWindow::c_pSplashWnd = nullptr;
bool CSplashWindow::c_bShowSplashWnd = false;

namespace {

constexpr QSize kPictureSize(420, 260);

} // namespace

void CSplashWindow::EnableSplashScreen(bool enable)
{
    c_bShowSplashWnd = enable;
}

void CSplashWindow::ShowSplashScreen(QWidget* parent)
{
    if (c_pSplashWnd)
        return;
    QPixmap picture = Artwork::Render(QStringLiteral(":/icons/splash.svg"), kPictureSize);
    if (picture.isNull())
        return;
    // The window deletes itself later through deleteLater in HideSplashScreen.
    c_pSplashWnd = new CSplashWindow(std::move(picture), parent);
}

CSplashWindow::CSplashWindow(QPixmap picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(std::move(picture))
{
    setObjectName(QStringLiteral("CSplashWindow"));
    // Without a title of its own the window would carry the program's name,
    // which belongs to the main window.
    setWindowTitle(QStringLiteral("Tellwick starting"));
    setFixedSize(m_bitmap.deviceIndependentSize().toSize());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    qApp->installEventFilter(this);
    show();
    // Painted at once, so the picture shows even before the event loop gets to run.
    repaint();
    m_nCountdown = kSeconds;
    m_timer.start(kTickMs, this);
}

CSplashWindow::~CSplashWindow()
{
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashWindow::HideSplashScreen()
{
    m_timer.stop();
    qApp->removeEventFilter(this);
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
    hide();
    deleteLater();
}

void CSplashWindow::OnTimer()
{
    // Example with kSeconds 3: ticks take the count from 3 to 2, 1 and 0. From then on each tick
    // closes the window if closing is no longer held off; otherwise the count stays at 0.
    if (!c_bShowSplashWnd && m_nCountdown == 0) {
        HideSplashScreen();
        return;
    }
    if (m_nCountdown > 0)
        --m_nCountdown;
}

void CSplashWindow::closeEvent(QCloseEvent* event)
{
    // The close itself is ignored and goes through HideSplashScreen, so the timer and the filter
    // are removed as well.
    event->ignore();
    HideSplashScreen();
}

void CSplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}

void CSplashWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        OnTimer();
    else
        QWidget::timerEvent(event);
}

bool CSplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        HideSplashScreen();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // Presses on other windows leave the splash up; the splash's own QWindow is compared too,
        // not only the widget.
        if (watched == this || watched == static_cast<QObject*>(windowHandle()))
            HideSplashScreen();
        break;
    default:
        break;
    }
    // Always false, so the key or click still reaches its target.
    return false;
}

} // namespace tw
