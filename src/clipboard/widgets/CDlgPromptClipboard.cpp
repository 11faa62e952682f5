/*
 * Builds and runs the clipboard prompt: a row of action buttons, the shared settings controls, and
 * a progress bar with a seconds counter. Offer stores the text and shows the dialog. showEvent
 * then restarts the countdown from PromptSecond, focuses the button of the stored default action
 * and reloads the settings. Each one-second tick lowers the count; at zero, or when a button other
 * than Cancel is clicked, closeWithAction hides the dialog and then emits actionChosen. Clicking
 * Cancel only rejects the dialog and emits nothing.
 */
#include "skin/widgets/CSkinDialog.h"
#include "clipboard/widgets/CDlgPromptClipboard.h"

#include "clipboard/core/ClipboardAction.h"
#include "clipboard/widgets/ClipboardSettingControls.h"
#include "clipboard/widgets/DialogUnits.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace tw {

const QString CDlgPromptClipboard::kCaption =
    QStringLiteral("Copy CIipboard to Speech Buffer? -- Varrow");

namespace {

constexpr int kCountdownPeriodMs = 1000;

int settingsAction()
{
    // A fresh Profile is read on each call, so a default action changed while the prompt is open
    // is seen by the next call.
    return Profile().Read(setting::clipboard::Action);
}

} // namespace

CDlgPromptClipboard::CDlgPromptClipboard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgPromptClipboard"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    buildLayout();
    CSkinDialog::SkinMe(this, QStringLiteral("CDlgPromptClipboard"));
}

void CDlgPromptClipboard::buildLayout()
{
    struct ButtonDef
    {
        int action;
        const char16_t* text;
        const char16_t* name;
    };
    // The action number is also the index into m_buttons, so the entries must cover 0 to 4 once
    // each for all five slots to be filled.
    const ButtonDef buttons[] = {
        {kClipActionReadNow, u"Read Now", u"readNow"},
        {kClipActionNew, u"New", u"new"},
        {kClipActionNewAndRead, u"New and Read Now", u"newAndRead"},
        {kClipActionAppend, u"Append", u"append"},
        {kClipActionCancel, u"Cancel", u"cancel"},
    };
    auto* buttonRow = new QHBoxLayout;
    for (const ButtonDef& def : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(def.text), this);
        button->setObjectName(QString::fromUtf16(def.name));
        button->setMinimumWidth(DialogUnitsX(50));
        m_buttons[def.action] = button;
        buttonRow->addWidget(button);
        // Cancel rejects the dialog, which hides it without emitting actionChosen. Every other
        // button passes its action number to closeWithAction.
        if (def.action == kClipActionCancel)
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        else
            connect(button, &QPushButton::clicked, this,
                    [this, action = def.action] { closeWithAction(action); });
    }

    // With the DontDisplay sense the prompt's box is ticked when IfPrompt is 0, the reverse of the
    // settings page.
    m_settings =
        new ClipboardSettingControls(ClipboardSettingControls::PromptBoxSense::DontDisplay, this);
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_settings->watch, 0, 0, 1, 3);
    grid->addWidget(m_settings->ignoreLengthLabel, 1, 0);
    grid->addWidget(m_settings->ignoreLength, 1, 1);
    grid->addWidget(m_settings->charactersLabel, 1, 2);
    grid->addWidget(m_settings->ignoreChanged, 2, 0, 1, 3);
    grid->addWidget(m_settings->promptBox, 3, 0, 1, 3);
    grid->addWidget(m_settings->promptTimeLabel, 4, 0);
    grid->addWidget(m_settings->promptTime, 4, 1);
    grid->addWidget(m_settings->secondLabel, 4, 2);
    grid->setColumnStretch(0, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("remainingProgress"));
    m_progress->setTextVisible(false);
    m_remainingLabel = new QLabel(this);
    m_remainingLabel->setObjectName(QStringLiteral("remainingSeconds"));
    auto* countdownRow = new QHBoxLayout;
    countdownRow->addWidget(m_progress, 1);
    countdownRow->addWidget(new QLabel(QStringLiteral("Left"), this));
    countdownRow->addWidget(m_remainingLabel);
    countdownRow->addWidget(new QLabel(QStringLiteral("Second"), this));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttonRow);
    layout->addWidget(group);
    layout->addLayout(countdownRow);
    setMinimumSize(DialogUnitsSize(280, 150));
}

QPushButton* CDlgPromptClipboard::actionButton(int action) const
{
    // Negative or too-large stored values fall back to the Cancel button, so the index into
    // m_buttons stays within 0..4.
    if (action < kClipActionReadNow || action > kClipActionAppend)
        action = kClipActionCancel;
    return m_buttons[action];
}

void CDlgPromptClipboard::Offer(const QString& text)
{
    m_strText = text;
    // A visible prompt only takes the newer text. Its countdown is not restarted, because that
    // happens only in showEvent.
    if (isVisible())
        return;
    show();
    // Centring is done after show(): the frame's centre is moved to the centre of the available
    // area of the dialog's current screen. Without a screen the position is left as it is.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    raise();
}

void CDlgPromptClipboard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every showing starts the countdown afresh and reloads the settings, which the settings page
    // may have changed while the prompt was hidden.
    startCountdown();
    focusDefaultButton();
    m_settings->Load();
}

void CDlgPromptClipboard::hideEvent(QHideEvent* event)
{
    // Stopping the timer here means that a prompt hidden by a button, by Cancel or by the
    // countdown gets no further ticks.
    m_countdown.stop();
    QDialog::hideEvent(event);
}

void CDlgPromptClipboard::startCountdown()
{
    m_nElapsed = 0;
    m_nRemaining = Profile().Read(setting::clipboard::PromptSecond);
    // A range of 0..0 would turn the bar into a busy indicator.
    m_progress->setRange(0, qMax(m_nRemaining, 1));
    // Example: a PromptSecond of 10 gives a range of 0..10 and a full bar. A value of 0 or less
    // gives a range of 0..1 with a value of 0, and the first tick then closes the prompt.
    m_progress->setValue(qMax(m_nRemaining, 0));
    m_remainingLabel->setNum(m_nRemaining);
    m_countdown.start(kCountdownPeriodMs, this);
}

void CDlgPromptClipboard::focusDefaultButton()
{
    const int action = settingsAction();
    QPushButton* button = actionButton(action);
    button->setDefault(true);
    button->setFocus(Qt::OtherFocusReason);
    if (action == kClipActionCancel)
        activateWindow();
}

void CDlgPromptClipboard::timerEvent(QTimerEvent* event)
{
    // Only the countdown timer's events are handled here; all other timer events go to QDialog.
    if (event->timerId() == m_countdown.timerId())
        countdownTick();
    else
        QDialog::timerEvent(event);
}

void CDlgPromptClipboard::countdownTick()
{
    // With 3 seconds, the ticks leave 2, 1 and then 0, so the default action runs on the third
    // tick. The label keeps showing 1, because it is updated only while the count is positive.
    --m_nRemaining;
    ++m_nElapsed;
    m_progress->setValue(qMax(m_nRemaining, 0));
    if (m_nRemaining > 0) {
        m_remainingLabel->setNum(m_nRemaining);
        return;
    }
    // The default action is read now: the user may have changed it while
    // the prompt was counting.
    closeWithAction(settingsAction());
}

void CDlgPromptClipboard::closeWithAction(int action)
{
    // Hiding first stops the countdown through hideEvent, so a slot that calls Offer again finds a
    // hidden prompt and shows it anew.
    hide();
    Q_EMIT actionChosen(m_strText, action);
}

} // namespace tw
