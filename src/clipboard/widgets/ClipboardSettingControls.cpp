/*
 * Creates the clipboard setting widgets for an owner and ties each one to the Clipboard section of
 * the profile. Check boxes write their setting on click, and the two number fields write on every
 * text change of their line edit. Load fills all the controls from the stored values while
 * m_initialising keeps the number writers quiet. UpdateEnabled enables the dependent controls from
 * the watch box, and the prompt-time controls only when prompting is on as well; it runs after
 * each load and after each change to the watch or prompt box.
 */
#include "clipboard/widgets/ClipboardSettingControls.h"

#include "platform/settings/NumberText.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace tw {

namespace {

QSpinBox* makeNumberEdit(QWidget* owner, const QString& name)
{
    auto* spin = new QSpinBox(owner);
    spin->setObjectName(name);
    // This range bounds both the ignore length and the prompt seconds.
    spin->setRange(0, ClipboardSettingControls::kNumberMaximum);
    spin->setDisplayIntegerBase(10);
    return spin;
}

QCheckBox* makeBox(QWidget* owner, const QString& text, const QString& name)
{
    auto* box = new QCheckBox(text, owner);
    box->setObjectName(name);
    return box;
}

} // namespace

ClipboardSettingControls::ClipboardSettingControls(PromptBoxSense sense, QWidget* owner)
    : QObject(owner), m_sense(sense)
{
    watch = makeBox(owner, QStringLiteral("Watch clipboard changed"), QStringLiteral("watch"));
    ignoreLengthLabel = new QLabel(QStringLiteral("Ignore Clipboard Text less than"), owner);
    ignoreLength = makeNumberEdit(owner, QStringLiteral("ignoreLength"));
    charactersLabel = new QLabel(QStringLiteral("Characters"), owner);
    ignoreChanged =
        makeBox(owner, QStringLiteral("Ignore Clipboard Updates if text content has not changed"),
                QStringLiteral("ignoreChanged"));
    // Both senses use the object name ifPrompt. Only the text and the meaning of the tick differ,
    // and ifPromptFromBox and Load translate between the tick and the stored value.
    promptBox = makeBox(owner,
                        sense == PromptBoxSense::DontDisplay
                            ? QStringLiteral("Don't display the dialog,but still watch clipboard")
                            : QStringLiteral("Prompt to copy from clipboard"),
                        QStringLiteral("ifPrompt"));
    promptTimeLabel = new QLabel(QStringLiteral("Display prompt for"), owner);
    promptTime = makeNumberEdit(owner, QStringLiteral("promptSecond"));
    secondLabel = new QLabel(QStringLiteral("Second"), owner);
    ignoreLengthLabel->setBuddy(ignoreLength);
    promptTimeLabel->setBuddy(promptTime);

    using namespace keys;
    const auto writeInt = [](const QString& entry, int value) {
        Profile().WriteProfileInt(section::Clipboard, entry, value);
    };
    // clicked comes only from the user, not from setChecked in Load, so loading writes nothing
    // back through the boxes.
    connect(watch, &QCheckBox::clicked, this, [this, writeInt](bool on) {
        writeInt(clipboard::Watch, on ? 1 : 0);
        UpdateEnabled();
    });
    connect(ignoreChanged, &QCheckBox::clicked, this,
            [writeInt](bool on) { writeInt(clipboard::IgnoreChanged, on ? 1 : 0); });
    // IfPrompt is stored from the box combined with its sense, not from the raw tick state.
    connect(promptBox, &QCheckBox::clicked, this, [this, writeInt] {
        writeInt(clipboard::IfPrompt, ifPromptFromBox() ? 1 : 0);
        UpdateEnabled();
    });
    // The spin box reports only texts it accepts; its line edit reports every
    // change, an emptied field included (stored as 0).
    const auto numberWriter = [this, writeInt](QSpinBox* spin, const QString& entry) {
        auto* edit = spin->findChild<QLineEdit*>();
        connect(edit, &QLineEdit::textChanged, this, [this, entry, writeInt](const QString& text) {
            // Load's setValue also changes the line edit's text, and this flag keeps those changes
            // from being written back. Each keystroke is a separate change, so typing two digits
            // writes twice.
            if (!m_initialising)
                writeInt(entry, LeadingNumber(text));
        });
    };
    numberWriter(ignoreLength, clipboard::IgnoreText);
    numberWriter(promptTime, clipboard::PromptSecond);
    // Load runs after the connections are made. m_initialising starts out true, so nothing is
    // written during construction.
    Load();
}

void ClipboardSettingControls::AddWatchDependent(QWidget* widget)
{
    m_watchDependents.push_back(widget);
    UpdateEnabled();
}

bool ClipboardSettingControls::ifPromptFromBox() const
{
    // Example: a ticked DontDisplay box in the prompt gives false (no prompt), and a ticked Prompt
    // box on the page gives true.
    return promptBox->isChecked() == (m_sense == PromptBoxSense::Prompt);
}

void ClipboardSettingControls::Load()
{
    using namespace keys;
    m_initialising = true;
    const Profile profile;
    const auto read = [&](const QString& entry, int fallback) {
        return profile.GetProfileInt(section::Clipboard, entry, fallback);
    };
    watch->setChecked(read(clipboard::Watch, 1) != 0);
    ignoreLength->setValue(read(clipboard::IgnoreText, 10));
    ignoreChanged->setChecked(read(clipboard::IgnoreChanged, 1) != 0);
    const bool ifPrompt = read(clipboard::IfPrompt, 1) != 0;
    // This is the inverse of ifPromptFromBox: with DontDisplay, an IfPrompt of 1 leaves the box
    // unticked.
    promptBox->setChecked(ifPrompt == (m_sense == PromptBoxSense::Prompt));
    promptTime->setValue(read(clipboard::PromptSecond, 10));
    UpdateEnabled();
    // The flag is cleared only after every value is set, so the line-edit writers ignore all of
    // Load's changes.
    m_initialising = false;
}

void ClipboardSettingControls::UpdateEnabled()
{
    const bool watching = watch->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ignoreLengthLabel),
                       static_cast<QWidget*>(ignoreLength), static_cast<QWidget*>(charactersLabel),
                       static_cast<QWidget*>(ignoreChanged), static_cast<QWidget*>(promptBox)})
        w->setEnabled(watching);
    for (QWidget* w : m_watchDependents)
        w->setEnabled(watching);
    // The prompt time matters only when watching and prompting; otherwise its three widgets are
    // disabled.
    const bool promptTimeUsable = watching && ifPromptFromBox();
    for (QWidget* w : {static_cast<QWidget*>(promptTimeLabel), static_cast<QWidget*>(promptTime),
                       static_cast<QWidget*>(secondLabel)})
        w->setEnabled(promptTimeUsable);
}

} // namespace tw
