#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

namespace tw {

// The start-up picture. It counts down whole seconds once it may close and
// goes at once on a click on it or a key pressed anywhere in the program.
class CSplashWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSeconds = 3;
    static constexpr int kTickMs = 1000;

    // While enabled the splash does not close by itself.
    static void EnableSplashScreen(bool enable);
    // Shows the splash unless one is shown already or the picture is missing.
    static void ShowSplashScreen(QWidget* parent = nullptr);
    static CSplashWindow* instance() { return c_pSplashWnd; }

    void HideSplashScreen();
    int countdown() const { return m_nCountdown; }
    // One tick of the splash timer.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSplashWindow(QPixmap picture, QWidget* parent);
    ~CSplashWindow() override;

    static CSplashWindow* c_pSplashWnd;
    static bool c_bShowSplashWnd;

    QPixmap m_bitmap;
    int m_nCountdown = kSeconds;
    QBasicTimer m_timer;
};

} // namespace tw
