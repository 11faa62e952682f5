/*
 * Builds the main window's tool bar as a row of tool buttons in a horizontal layout, in the order
 * the constructor adds them. Sunken lines act as separators, and a final stretch keeps the buttons
 * left-aligned. Each button, and each speak-mode menu item, only emits commandTriggered with its
 * command id; the window routes it. Buttons are kept by id in m_buttons and in insertion order in
 * m_order, so they can be found again to enable them or change their text.
 */
#include "app/mainwindow/MainToolBar.h"

#include "skin/widgets/CCoolMenu.h"
#include "app/mainwindow/Artwork.h"
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/Shortcuts.h"
#include "app/mainwindow/StringTable.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace tw {

namespace {

QString image(const char* name)
{
    // For example, "open" gives ":/icons/toolbar/open.svg".
    return QStringLiteral(":/icons/toolbar/") + QLatin1String(name) + QStringLiteral(".svg");
}

} // namespace

MainToolBar::MainToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("toolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);

    // Each mnemonic is unique, so Alt and a letter always reach its button:
    // where two texts shared a letter, the later one took another.
    addButton(ID_OPEN, QStringLiteral("&Open"), image("open"));
    addButton(ID_SAVE_AS, QStringLiteral("&Save As"), image("saveas"));
    addButton(ID_CLOSE, QStringLiteral("&Close"), image("close"));
    addSeparator();
    addButton(ID_SPEAK, QStringLiteral("Spea&k"), image("speak"));
    addSpeakArrow();
    addButton(ID_TO_FILE, QStringLiteral("To &File"), image("tofile"));
    addButton(ID_PAUSE, QStringLiteral("&Pause"), image("pause"));
    addButton(ID_STOP, QStringLiteral("S&top"), image("stop"));
    addSeparator();
    addButton(ID_OPTIONS, QStringLiteral("Opt&ions"), image("options"));
    addButton(ID_HELP, QStringLiteral("&Help"), image("help"));
    addButton(ID_ABOUT, QStringLiteral("&About"), image("about"));
    addButton(ID_EXIT, QStringLiteral("&Exit"), image("exit"));
    layout->addStretch(1);
}

void MainToolBar::addButton(int commandId, const QString& text, const QString& resource)
{
    auto* button = new QToolButton(this);
    // Gives each button a distinct object name made from its id, for example "command32776" for
    // Open.
    button->setObjectName(QStringLiteral("command%1").arg(commandId));
    button->setText(text);
    button->setIcon(Artwork::ToolbarIcon(resource, QSize(kImageSide, kImageSide)));
    button->setIconSize(QSize(kImageSide, kImageSide));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedWidth(kButtonWidth);
    // No focus policy, so clicking a button does not move the keyboard focus to the tool bar.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(WithShortcut(ToolTipText(commandId), commandId));
    connect(button, &QToolButton::clicked, this,
            [this, commandId] { Q_EMIT commandTriggered(commandId); });
    layout()->addWidget(button);
    m_buttons.insert(commandId, button);
    m_order.append(commandId);
}

void MainToolBar::addSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setContentsMargins(3, 4, 3, 4);
    layout()->addWidget(line);
}

// The arrow is a button of its own so the speak mode can be chosen even
// while Speak itself is disabled.
void MainToolBar::addSpeakArrow()
{
    m_speakTypeMenu = new QMenu(this);
    m_speakTypeMenu->setObjectName(QStringLiteral("speakTypeMenu"));
    auto* group = new QActionGroup(m_speakTypeMenu);
    // Exclusive, so checking one mode unchecks the other two.
    group->setExclusive(true);
    const struct
    {
        int id;
        const char* text;
    } items[] = {
        {ID_SPEAKTYPE_ENTIRE, "Speak Entire Document"},
        {ID_SPEAKTYPE_CURSOR, "Speak From Current Cursor"},
        {ID_SPEAKTYPE_SELECTED, "Speak Selected Text"},
    };
    for (const auto& item : items) {
        QAction* action = m_speakTypeMenu->addAction(QLatin1String(item.text));
        action->setCheckable(true);
        action->setData(item.id);
        group->addAction(action);
        const int id = item.id;
        // The mode items report through the same signal as the buttons, using the ids 32790 to
        // 32792.
        connect(action, &QAction::triggered, this, [this, id] { Q_EMIT commandTriggered(id); });
    }
    connect(m_speakTypeMenu, &QMenu::aboutToShow, this,
            [this] { Q_EMIT speakTypeMenuAboutToShow(); });
    CCoolMenu::Apply(m_speakTypeMenu, CCoolMenu::Kind::SpeakDropDown);

    m_speakArrow = new QToolButton(this);
    m_speakArrow->setObjectName(QStringLiteral("speakArrow"));
    m_speakArrow->setArrowType(Qt::DownArrow);
    m_speakArrow->setAutoRaise(true);
    // InstantPopup opens the menu as soon as the arrow is pressed, since the arrow has no action
    // of its own.
    m_speakArrow->setPopupMode(QToolButton::InstantPopup);
    m_speakArrow->setMenu(m_speakTypeMenu);
    m_speakArrow->setFixedWidth(16);
    m_speakArrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_speakArrow->setFocusPolicy(Qt::NoFocus);
    m_speakArrow->setToolTip(QStringLiteral("Speak mode"));
    // Hides the style's menu indicator, because the arrow type already draws an arrow.
    m_speakArrow->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    layout()->addWidget(m_speakArrow);
}

void MainToolBar::EnableButton(int commandId, bool enabled)
{
    // Ids with no button, such as the speak-mode ids, get a null pointer from value and are
    // ignored; SetButtonText behaves the same way.
    if (QToolButton* b = m_buttons.value(commandId))
        b->setEnabled(enabled);
}

void MainToolBar::SetButtonText(int commandId, const QString& text)
{
    if (QToolButton* b = m_buttons.value(commandId))
        b->setText(text);
}

} // namespace tw
