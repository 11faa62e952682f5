#include "skin/widgets/CSkinDialog.h"
#include "options/widgets/CDlgSettings.h"

#include "clipboard/widgets/CPageClipboard.h"
#include "clipboard/widgets/DialogUnits.h"
#include "clock/widgets/CPageAlarm.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tw {

CDlgSettings::CDlgSettings(SettingsDialogServices services, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(DialogUnitsSize(365, 289));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("optionTab"));
    m_tabs->addTab(new CPageClipboard(m_tabs), QStringLiteral("ClipBoard"));
    m_tabs->addTab(new CPageAlarm(services.alarmAnnouncer, m_tabs), QStringLiteral("Alarm"));
    m_tabs->addTab(new CPageGeneral(std::move(services.general), m_tabs),
                   QStringLiteral("General"));

    // A stored index that names no page (an edited settings file) opens the first.
    int shown = Profile().Read(setting::sysoption::OptionTab);
    if (shown < 0 || shown >= kPageCount)
        shown = kPageClipboard;
    m_tabs->setCurrentIndex(shown);
    connect(m_tabs->tabBar(), &QTabBar::tabBarClicked, this, &CDlgSettings::OnTabClicked);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("close"));
    // Enter in any field closes, as everything is written already. Left to
    // itself the dialog would pick the first button of any page, hidden
    // ones included, and Enter in the Alarm page's texts would open the
    // sound file dialog.
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttonRow);
    m_tabs->currentWidget()->setFocus(Qt::OtherFocusReason);
    CSkinDialog::SkinMe(this, QStringLiteral("CDlgSettings"));
}

QWidget* CDlgSettings::page(int index) const
{
    return m_tabs->widget(index);
}

// Only a page picked with the mouse is remembered for the next opening.
void CDlgSettings::OnTabClicked(int index)
{
    if (index < 0)
        return;
    Profile().WriteProfileInt(keys::section::SysOption, keys::sysoption::OptionTab, index);
}

} // namespace tw
