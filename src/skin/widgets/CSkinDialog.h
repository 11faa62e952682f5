#pragma once

#include "skin/core/WindowSkin.h"

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QRect>

#include <array>

class QWidget;
class QWindow;

namespace tw {

class SkinFrameEdge;

// The skinning of one of the program's dialogs. At its initialisation a
// dialog calls SkinMe with its name: the skin's translation of the dialog
// is applied and, when the skin has a window frame for it, the dialog
// loses the desktop's frame and gets the skin's, drawn in its margins,
// moved and resized when the frame is dragged. Without a skin file nothing changes.
class CSkinDialog : public QObject
{
    Q_OBJECT

public:
    // name: the dialog's name (empty: its class name). iconId: a command
    // whose picture becomes the window icon (0: none). True when a
    // translation applied or a window frame was found.
    static bool SkinMe(QWidget* dialog, const QString& name = QString(), int iconId = 0);
    // The skinning of a dialog, when it has a window frame.
    static CSkinDialog* Of(const QWidget* dialog);

    const skin::WindowSkin& skin() const { return *m_skin; }
    QWidget* dialog() const { return m_dialog; }

    // Frame mouse handling, in window coordinates (called by the edges).
    void OnFrameMouseMove(const QPoint& pos);
    void OnFramePress(const QPoint& pos);
    void OnFrameRelease(const QPoint& pos);
    void OnFrameDoubleClick(const QPoint& pos);
    void OnFrameLeave();
    bool IsActive() const;

    // The system button's menu: how long a second click may follow to
    // close the window.
    static constexpr int kDoubleClickMs = 300;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSkinDialog(QWidget* dialog, const skin::WindowSkin* skin);
    void Install();
    void PlaceEdges();
    void UpdateRegion();
    void RepaintFrame();
    int ButtonAt(const QPoint& pos) const;
    bool IsSizable() const;
    void RunSystemMenu();

    QWidget* m_dialog;
    // The skin lives as long as the skin tables (the program's life).
    skin::WindowSkin* m_skin;
    std::array<SkinFrameEdge*, 4> m_edges{};
    void FollowDrag();
    void WatchNativeWindow();

    // A move or resize by the frame in progress (Client: none).
    skin::HitTest m_drag = skin::HitTest::Client;
    QPoint m_dragStart;
    QRect m_dragGeometry;
    // The dialog's native window, watched for its exposure.
    QPointer<QWindow> m_window;
};

} // namespace tw
