/*
 * Builds the General settings page and ties each control to its stored setting. Each check box is
 * read once, written back normalised, and written again on every click, and the ignore-characters
 * text is written on every change. The Font and Backcolor buttons read the stored values and run a
 * chooser from the services, or the built-in dialogs when none is given. They then write the
 * result and call applyEditorFont. Changing Login also updates the autostart entry, and the ignore
 * box enables or disables its text and explanation.
 */
#include "options/widgets/CPageGeneral.h"

#include "options/core/AutostartEntry.h"
#include "options/widgets/EditorFontDialog.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {

namespace {

// Creates a check box owned by `parent`, with the given caption and object name.
QCheckBox* makeBox(QWidget* parent, const QString& text, const QString& name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// QColorDialog::getColor returns an invalid colour on cancel, and that becomes nothing here.
std::optional<QColor> standardColorDialog(QWidget* parent, const QColor& initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent, QStringLiteral("Backcolor"));
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

// Uses the same packing as SettingsValueFromColor: red in the lowest byte, then green, then blue.
QColor colorFromValue(quint32 value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

CPageGeneral::CPageGeneral(GeneralPageServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("CPageGeneral"));
    // Empty choosers are replaced here, so OnFont and OnBackColor can call them without checking.
    if (!m_services.chooseFont)
        m_services.chooseFont = &EditorFontDialog::Choose;
    if (!m_services.chooseColor)
        m_services.chooseColor = &standardColorDialog;

    m_font = new QPushButton(QStringLiteral("Font"), this);
    m_font->setObjectName(QStringLiteral("font"));
    m_backColor = new QPushButton(QStringLiteral("Backcolor"), this);
    m_backColor->setObjectName(QStringLiteral("backColor"));
    m_highlight =
        makeBox(this, QStringLiteral("Highlight current word"), QStringLiteral("highlight"));
    m_login = makeBox(this, QStringLiteral("Startup on login"), QStringLiteral("login"));
    m_readNext =
        makeBox(this, QStringLiteral("Read next document automicly when  current one finished."),
                QStringLiteral("readNextDoc"));
    m_residesTray = makeBox(this, QStringLiteral("Resides in system tray when window closed"),
                            QStringLiteral("residesTray"));
    m_ignore = makeBox(this, QStringLiteral("Enable ignore character"),
                       QStringLiteral("ignoreCharacters"));
    m_ignoreText = new QLineEdit(this);
    m_ignoreText->setObjectName(QStringLiteral("ignoreCharText"));
    m_ignoreLabel = new QLabel(
        QStringLiteral("These characters'll be replaced with space when reading. It's useful if "
                       "your document contains many annoying characters."),
        this);
    m_ignoreLabel->setObjectName(QStringLiteral("ignoreExplanation"));
    m_ignoreLabel->setWordWrap(true);
    // Every control exists before setUpCheckBox below, since the ignore box's side effects reach
    // the text field and label.
    buildLayout();

    using namespace keys;
    connect(m_font, &QPushButton::clicked, this, &CPageGeneral::OnFont);
    connect(m_backColor, &QPushButton::clicked, this, &CPageGeneral::OnBackColor);
    setUpCheckBox(m_highlight, setting::editor::Highlite);
    setUpCheckBox(m_login, setting::general::Login);
    setUpCheckBox(m_readNext, setting::general::ReadNextDoc);
    setUpCheckBox(m_residesTray, setting::general::ResidesTray);
    setUpCheckBox(m_ignore, setting::general::IgnoreCharacters);

    // The text is filled in before its change handler is connected, so loading the stored text
    // writes nothing back.
    m_ignoreText->setText(Profile().Read(setting::general::IgnoreCharText));
    connect(m_ignoreText, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Nothing is written while the constructor runs; the flag is cleared at its end.
        if (!m_initialising)
            Profile().WriteProfileString(section::General, general::IgnoreCharText, text);
    });
    m_initialising = false;
}

// The editor buttons and highlighting share one group, and the ignore box, text and explanation
// share another. The remaining boxes sit between the two groups, with stretch at the bottom.
void CPageGeneral::buildLayout()
{
    auto* editorGroup = new QGroupBox(QStringLiteral("Editor option"), this);
    auto* editorButtons = new QHBoxLayout;
    editorButtons->addWidget(m_font);
    editorButtons->addWidget(m_backColor);
    editorButtons->addStretch(1);
    auto* editorLayout = new QVBoxLayout(editorGroup);
    editorLayout->addLayout(editorButtons);
    editorLayout->addWidget(m_highlight);

    auto* ignoreGroup = new QGroupBox(QStringLiteral("Ignore characters"), this);
    auto* ignoreLayout = new QVBoxLayout(ignoreGroup);
    ignoreLayout->addWidget(m_ignore);
    ignoreLayout->addWidget(m_ignoreText);
    ignoreLayout->addWidget(m_ignoreLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editorGroup);
    layout->addWidget(m_login);
    layout->addWidget(m_readNext);
    layout->addWidget(m_residesTray);
    layout->addWidget(ignoreGroup);
    layout->addStretch(1);
}

// Each box starts from its stored value (default on, except the ignore
// box) and is written back at once, normalised to 0 or 1, with its side
// effects: opening the page brings the autostart entry in line with Login.
void CPageGeneral::setUpCheckBox(QCheckBox* box, const IntSetting& setting)
{
    // Any nonzero stored value counts as on.
    const bool on = Profile().Read(setting) != 0;
    box->setChecked(on);
    // The setting is captured by value because the handler outlives this call.
    const auto store = [this, box, setting](bool checked) {
        Profile().WriteProfileInt(setting.section, setting.entry, checked ? 1 : 0);
        sideEffects(box, checked);
    };
    // Runs once now, so a stored 5 is rewritten as 1 and the side effects match the starting state
    // before any click.
    store(on);
    // Qt emits clicked only for user clicks, not for the setChecked above, so setup stores nothing
    // twice.
    connect(box, &QCheckBox::clicked, this, store);
}

// Only the Login and ignore boxes have side effects; for any other box nothing happens.
void CPageGeneral::sideEffects(QCheckBox* box, bool on)
{
    if (box == m_login) {
        // An entry that cannot be written is left as it is, without a word.
        UpdateAutostartEntry(on, programPath());
    } else if (box == m_ignore) {
        // The text and its explanation can be edited only while ignoring is on.
        m_ignoreText->setEnabled(on);
        m_ignoreLabel->setEnabled(on);
    }
}

QString CPageGeneral::programPath() const
{
    return m_services.programPath.isEmpty() ? QCoreApplication::applicationFilePath()
                                            : m_services.programPath;
}

// Falls back to 96 when the widget reports no positive logical dpi, so the font conversions never
// divide by zero.
qreal CPageGeneral::dpi() const
{
    return logicalDpiY() > 0 ? logicalDpiY() : 96;
}

void CPageGeneral::OnFont()
{
    const Profile profile;
    // The stored font is converted at this page's dpi and passed to the chooser. A cancelled
    // chooser leaves the settings and the editors untouched.
    const auto chosen = m_services.chooseFont(this, EditorFontChoiceFromSettings(profile, dpi()));
    if (!chosen)
        return;
    // Written at the same dpi it was read with, so an unchanged 12-point font keeps Height -16 at
    // 96 dpi.
    WriteEditorFontChoice(profile, *chosen, dpi());
    if (m_services.applyEditorFont)
        m_services.applyEditorFont();
}

void CPageGeneral::OnBackColor()
{
    using namespace keys;
    const Profile profile;
    // The stored background is decoded with the same byte layout the write below uses.
    const QColor current =
        colorFromValue(static_cast<quint32>(profile.Read(setting::editor::BackColor)));
    const auto chosen = m_services.chooseColor(this, current);
    if (!chosen)
        return;
    profile.WriteProfileInt(section::Editor, editor::BackColor,
                            static_cast<int>(SettingsValueFromColor(*chosen)));
    // Editors are refreshed only after a background has been chosen and stored.
    if (m_services.applyEditorFont)
        m_services.applyEditorFont();
}

} // namespace tw
