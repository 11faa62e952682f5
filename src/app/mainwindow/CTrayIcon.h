#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace tw {

// The notification-area icon of the main window: a left click shows or hides
// the window, the menu offers the reading and clipboard commands without it.
class CTrayIcon : public QObject
{
    Q_OBJECT

public:
    // What the menu's item states depend on, asked when it opens and again
    // whenever RefreshMenu says the reading changed.
    struct MenuState
    {
        bool paused = false;
        bool speaking = false;
        bool toFile = false;
        bool watchClipboard = false;
    };

    struct Callbacks
    {
        std::function<MenuState()> menuState;
        // Routes a chosen menu command (0 when dismissed: ignored).
        std::function<void(int commandId)> sendCommand;
        // The hidden-start flag: cleared by the first left click, which then
        // brings the window to the front.
        std::function<bool()> startHidden;
        std::function<void()> revealWindow;
    };

    CTrayIcon(QWidget* window, Callbacks callbacks, QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Shows the icon with its tip; false when there is no notification area.
    bool Add(const QString& tip);
    void Remove();
    bool isAdded() const { return m_added; }

    // Slot 1: show the window, or hide it when it is visible.
    void OnLeftButtonDown();
    // Takes the window off the screen until the icon brings it back (also
    // the close box's way while it resides in the tray).
    static void HideWindow(QWidget* window);
    // Slot 3: the tray menu at `screenPos`.
    void OnRightButtonDown(const QPoint& screenPos);

    // Builds the menu with the states of this moment (the caller owns it).
    std::unique_ptr<QMenu> CreateMenu() const;
    // The reading changed: an open menu takes the new item states.
    void RefreshMenu();

private:
    void ApplyMenuState(QMenu& menu) const;

    QWidget* m_window;
    Callbacks m_callbacks;
    QSystemTrayIcon* m_icon = nullptr;
    bool m_added = false;
    QMenu* m_openMenu = nullptr;
};

} // namespace tw
