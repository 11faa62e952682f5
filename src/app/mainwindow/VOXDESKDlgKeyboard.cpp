// The main window and the keyboard: the commands' keys, and the smallest
// size at which the tool bar, the voice row, the tabs and the status bar
// still fit side by side without overlapping.

#include "app/mainwindow/MainToolBar.h"
#include "app/mainwindow/Shortcuts.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/VOXDESKDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QShortcut>
#include <QSlider>

namespace tw {

namespace {

// Room the tabs keep for at least a few lines of text.
constexpr int kMinimumDocumentHeight = 120;
// The status bar's fixed parts end at 400 pixels; the progress bar follows.
constexpr int kMinimumStatusWidth = 460;

} // namespace

void CVOXDESKDlg::InstallShortcuts()
{
    for (const CommandShortcut& shortcut : CommandShortcuts()) {
        auto* key = new QShortcut(shortcut.keys, this);
        key->setObjectName(QStringLiteral("shortcut%1").arg(shortcut.commandId));
        const int id = shortcut.commandId;
        connect(key, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    }
}

void CVOXDESKDlg::UpdateMinimumSize()
{
    if (!m_pToolBar || !m_pStatusBar)
        return;
    int right = qMax(m_pToolBar->sizeHint().width(), kMinimumStatusWidth);
    const QWidget* row[] = {m_voice.voiceLabel, m_voice.comboVoice, m_voice.pitchLabel,
                            m_voice.pitchUnit,  m_voice.sliderPitch, m_voice.pitchValue,
                            m_voice.speedLabel, m_voice.speedUnit,   m_voice.sliderSpeed,
                            m_voice.speedValue};
    int bottom = 0;
    for (const QWidget* control : row) {
        if (control) {
            // A value label is wider than the few digits it shows.
            const int used = qMin(control->width(), control->sizeHint().width());
            right = qMax(right, control->x() + used + kTabLeft);
            bottom = qMax(bottom, control->geometry().bottom() + 1);
        }
    }
    const int top = qMax(kTabTop, bottom);
    setMinimumSize(right, top + kMinimumDocumentHeight + m_pStatusBar->height());
}

} // namespace tw
