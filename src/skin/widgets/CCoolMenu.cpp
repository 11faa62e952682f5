#include "skin/widgets/CCoolMenu.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"
#include "skin/core/SkinManager.h"
#include "skin/widgets/CoolMenuStyle.h"

#include <QAction>
#include <QMenu>

namespace tw {

namespace {

bool g_programWide = false;

} // namespace

bool CCoolMenu::EnableRule()
{
    return Profile().GetProfileInt(keys::section::Root, keys::root::CoolMenuEnable, 1) != 0;
}

void CCoolMenu::EnableProgramWide()
{
    g_programWide = EnableRule();
}

void CCoolMenu::DisableProgramWide()
{
    g_programWide = false;
}

bool CCoolMenu::IsProgramWideEnabled()
{
    return g_programWide;
}

CCoolMenu* CCoolMenu::Apply(QMenu* menu, Kind kind)
{
    const skin::SkinManager& skins = skin::SkinManager::instance();
    if (!menu || !skins.IsLoaded())
        return nullptr;
    auto* cool = new CCoolMenu(menu);
    // The tray menu takes the enable rule; the program-wide restyling
    // stays with the program (a closed tray menu must not switch it off
    // for the menus shown after it).
    if (kind == Kind::Tray)
        cool->SetEnabled(EnableRule());
    if (!cool->AddMenu(menu)) {
        delete cool;
        return nullptr;
    }
    cool->SetWatermark(skins.GetWatermark(QStringLiteral("CCoolMenu")));
    return cool;
}

CCoolMenu::CCoolMenu(QObject* parent) : QObject(parent) {}

CCoolMenu::~CCoolMenu()
{
    // Held as widgets: this object is a child of a menu and may go while
    // that menu is being destroyed, when it is no longer a QMenu.
    for (const QPointer<QWidget>& menu : m_menus) {
        if (menu && menu->style() == m_style.get())
            menu->setStyle(nullptr);
    }
}

quint32 CCoolMenu::ItemKey(const QMenu* menu, int command)
{
    const auto address = quintptr(menu);
    return (quint32(address & 0xFFFF) << 16) | quint32(command & 0xFFFF);
}

int CCoolMenu::AddMenu(QMenu* menu)
{
    if (!m_enabled || !menu)
        return 0;
    if (!m_style)
        m_style = std::make_unique<CoolMenuStyle>(this);
    skin::SkinManager& skins = skin::SkinManager::instance();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const int command = action->data().toInt();
        m_texts.insert(ItemKey(menu, command), action->text());
        // The menu's own picture serves a command the skin gives none.
        if (command && !action->icon().isNull() && skins.ImageForCommand(command) < 0)
            skins.AddCommandIcon(command, action->icon().pixmap(16, 16).toImage());
        if (QMenu* sub = action->menu())
            AddMenu(sub);
    }
    menu->setStyle(m_style.get());
    m_menus.append(menu);
    return 1;
}

bool CCoolMenu::StoredText(const QMenu* menu, const QAction* action, QString* text) const
{
    const auto it = m_texts.constFind(ItemKey(menu, action->data().toInt()));
    if (it == m_texts.cend())
        return false;
    *text = *it;
    return true;
}

void CCoolMenu::SetWatermark(const QImage& image)
{
    m_watermark = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace tw
