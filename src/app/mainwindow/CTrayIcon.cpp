/*
 * Owns the notification-area icon and its pop-up menu for one main window. Add creates the icon
 * once, wires its activation to the left-click and right-click handlers, and shows it. The menu is
 * rebuilt from kTrayMenu each time it opens. Its enabled, checked and text states come from the
 * menuState callback, both at opening and on RefreshMenu while the menu is open. A chosen item is
 * passed back as its command id through sendCommand; the icon itself runs no commands.
 */
#include "app/mainwindow/CTrayIcon.h"

#include "app/mainwindow/Artwork.h"
#include "app/mainwindow/CommandIds.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tw {

namespace {

struct TrayItem
{
    int command; // 0 for a separator
    const char* text;
    const char* image; // tool bar image shown beside the item, or null
};

// Menu 131, in order.
const TrayItem kTrayMenu[] = {
    {ID_SHOW_MAIN_WINDOW, "Show Main Window", nullptr},
    {0, nullptr, nullptr},
    {ID_SPEAK, "Speak Entire Document", "speak"},
    {ID_EDIT_SPEAK_CURSOR, "Speak from Current Cursor", nullptr},
    {ID_EDIT_SPEAK_SELECTED, "Speak Selected Text", nullptr},
    {ID_PAUSE, "Pause", "pause"},
    {ID_STOP, "Stop", "stop"},
    {0, nullptr, nullptr},
    {ID_TO_FILE, "Convert to audio file", "tofile"},
    {0, nullptr, nullptr},
    {ID_WATCH_CLIPBOARD, "Watch clipboard", nullptr},
    {ID_READ_CLIPBOARD, "Read clipboard", nullptr},
    {0, nullptr, nullptr},
    {ID_OPTIONS, "Options", "options"},
    {0, nullptr, nullptr},
    {ID_QUIT, "Quit", "exit"},
};

// These commands start a reading or a file conversion, and they are disabled while either one is
// already running.
bool greyedWhileBusy(int command)
{
    return command == ID_SPEAK || command == ID_EDIT_SPEAK_CURSOR ||
           command == ID_EDIT_SPEAK_SELECTED || command == ID_TO_FILE ||
           command == ID_READ_CLIPBOARD;
}

} // namespace

CTrayIcon::CTrayIcon(QWidget* window, Callbacks callbacks, QObject* parent)
    : QObject(parent), m_window(window), m_callbacks(std::move(callbacks))
{
}

CTrayIcon::~CTrayIcon()
{
    Remove();
}

bool CTrayIcon::Add(const QString& tip)
{
    // A second Add keeps the existing icon and leaves its old tip unchanged.
    if (m_added)
        return true;
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(Artwork::ProgramIcon(), this);
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger)
                        OnLeftButtonDown();
                    else if (reason == QSystemTrayIcon::Context)
                        OnRightButtonDown(QCursor::pos());
                });
    }
    m_icon->setToolTip(tip.left(63));
    m_icon->show();
    // Counted as added only when the icon actually became visible, which is how a missing
    // notification area shows up as false.
    m_added = m_icon->isVisible();
    return m_added;
}

void CTrayIcon::Remove()
{
    if (m_icon && m_added)
        m_icon->hide();
    m_added = false;
}

// Only hidden, not minimised first: under X11 the request to minimise
// reaches the window manager after the window has gone, and the manager
// then iconifies it again the next time it is shown, so every other click
// on the icon left the window invisible. A hidden window is withdrawn from
// the desktop either way.
void CTrayIcon::HideWindow(QWidget* window)
{
    window->hide();
}

void CTrayIcon::OnLeftButtonDown()
{
    if (m_window->isVisible()) {
        HideWindow(m_window);
        return;
    }
    // With no startHidden callback the window is simply shown. When the callback returns true,
    // bringing the window up is left to revealWindow.
    if (m_callbacks.startHidden && m_callbacks.startHidden()) {
        m_callbacks.revealWindow();
        return;
    }
    m_window->showNormal();
}

std::unique_ptr<QMenu> CTrayIcon::CreateMenu() const
{
    auto menu = std::make_unique<QMenu>();
    for (const TrayItem& item : kTrayMenu) {
        // Separators carry command 0 and get no data, so ApplyMenuState reads 0 for them and no
        // rule matches.
        if (!item.command) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setData(item.command);
        if (item.image)
            action->setIcon(Artwork::ToolbarIcon(QStringLiteral(":/icons/toolbar/%1.svg")
                                            .arg(QLatin1String(item.image)),
                                        QSize(16, 16)));
        if (item.command == ID_WATCH_CLIPBOARD)
            action->setCheckable(true);
    }
    ApplyMenuState(*menu);
    return menu;
}

void CTrayIcon::ApplyMenuState(QMenu& menu) const
{
    // Without a menuState callback every flag is false: all items are enabled, Pause reads "Pause"
    // and Watch clipboard is unchecked.
    const MenuState state = m_callbacks.menuState ? m_callbacks.menuState() : MenuState{};
    for (QAction* action : menu.actions()) {
        const int command = action->data().toInt();
        if (command == ID_PAUSE)
            action->setText(state.paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        if (greyedWhileBusy(command))
            action->setEnabled(!state.speaking && !state.toFile);
        // Options is greyed out only during a conversion to file, not during plain speaking.
        if (command == ID_OPTIONS)
            action->setEnabled(!state.toFile);
        if (command == ID_WATCH_CLIPBOARD)
            action->setChecked(state.watchClipboard);
    }
}

void CTrayIcon::RefreshMenu()
{
    // m_openMenu is set only while OnRightButtonDown's exec is running, so at any other time this
    // does nothing.
    if (m_openMenu)
        ApplyMenuState(*m_openMenu);
}

void CTrayIcon::OnRightButtonDown(const QPoint& screenPos)
{
    const std::unique_ptr<QMenu> menu = CreateMenu();
    m_openMenu = menu.get();
    // exec blocks in its own event loop until the menu closes, which is why RefreshMenu can still
    // reach the menu meanwhile.
    const QAction* chosen = menu->exec(screenPos);
    m_openMenu = nullptr;
    // A dismissed menu gives no action and so command 0, which is not sent; the menu is deleted
    // when this function returns.
    const int command = chosen ? chosen->data().toInt() : 0;
    if (command && m_callbacks.sendCommand)
        m_callbacks.sendCommand(command);
}

} // namespace tw
