/*
 * Builds the clipboard page of the settings dialog: the shared settings controls with the Prompt
 * wording, plus a combo box for the default action. The combo's position is the stored action
 * number; it is read once when the page is built and written whenever the user picks an item. The
 * page's own widgets are registered with the controls so that they are enabled only while
 * watching.
 */
#include "clipboard/widgets/CPageClipboard.h"

#include "clipboard/widgets/ClipboardSettingControls.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tw {

// The order must match the action numbers 0..4, because the combo index is stored directly as
// Clipboard/Action and is also the position the prompt reads.
const QStringList& CPageClipboard::actionNames()
{
    static const QStringList names = {QStringLiteral("Read Now"), QStringLiteral("New"),
                                      QStringLiteral("New and Read Now"), QStringLiteral("Append"),
                                      QStringLiteral("Cancel")};
    return names;
}

CPageClipboard::CPageClipboard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPageClipboard"));
    m_settings =
        new ClipboardSettingControls(ClipboardSettingControls::PromptBoxSense::Prompt, this);

    auto* explanation = new QLabel(
        QStringLiteral("When another program puts new text on the clipboard, Tellwick can offer "
                       "to read it or to keep it as a document."),
        this);
    explanation->setWordWrap(true);
    auto* actionLabel = new QLabel(QStringLiteral("Default action:"), this);
    m_defaultAction = new QComboBox(this);
    m_defaultAction->setObjectName(QStringLiteral("defaultAction"));
    m_defaultAction->addItems(actionNames());
    actionLabel->setBuddy(m_defaultAction);
    auto* help = new QLabel(
        QStringLiteral("The default action runs when the prompt's time is up, or at once when no "
                       "prompt is displayed."),
        this);
    help->setWordWrap(true);

    using namespace keys;
    const Profile profile;
    const int action = profile.Read(setting::clipboard::Action);
    // A stored number outside the list selects nothing rather than a wrong item.
    m_defaultAction->setCurrentIndex(action >= 0 && action < m_defaultAction->count() ? action
                                                                                      : -1);
    // activated is emitted only when the user chooses an item, not by the setCurrentIndex above,
    // so building the page writes nothing.
    connect(m_defaultAction, &QComboBox::activated, this, [](int index) {
        Profile().WriteProfileInt(section::Clipboard, clipboard::Action, index);
    });
    // Each registration calls UpdateEnabled, so these widgets match the watch box as soon as they
    // are added.
    for (QWidget* w : {static_cast<QWidget*>(explanation), static_cast<QWidget*>(actionLabel),
                       static_cast<QWidget*>(m_defaultAction), static_cast<QWidget*>(help)})
        m_settings->AddWatchDependent(w);

    // The watch box sits alone above this grid, which holds the settings it enables.
    auto* grid = new QGridLayout;
    grid->addWidget(m_settings->ignoreLengthLabel, 0, 0);
    grid->addWidget(m_settings->ignoreLength, 0, 1);
    grid->addWidget(m_settings->charactersLabel, 0, 2);
    grid->addWidget(m_settings->ignoreChanged, 1, 0, 1, 3);
    grid->addWidget(m_settings->promptBox, 2, 0, 1, 3);
    grid->addWidget(m_settings->promptTimeLabel, 3, 0);
    grid->addWidget(m_settings->promptTime, 3, 1);
    grid->addWidget(m_settings->secondLabel, 3, 2);
    grid->setColumnStretch(0, 1);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(actionLabel);
    actionRow->addWidget(m_defaultAction, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_settings->watch);
    layout->addLayout(grid);
    layout->addWidget(explanation);
    layout->addLayout(actionRow);
    layout->addWidget(help);
    layout->addStretch(1);
}

} // namespace tw
