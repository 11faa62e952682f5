#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tw {

class ClipboardSettingControls;

// The always-on-top prompt that offers a new clipboard text: four action
// buttons and Cancel, a countdown after which the default action runs, and
// the clipboard settings. It is made once, hidden, and shown for each
// accepted change.
class CDlgPromptClipboard : public QDialog
{
    Q_OBJECT

public:
    static const QString kCaption;

    enum ControlId : int {
        IDC_READ_NOW = 1076,
        IDC_NEW = 1077,
        IDC_APPEND = 1078,
        IDC_NEW_AND_READ = 1080,
        IDC_CANCEL = 2,
    };

    explicit CDlgPromptClipboard(QWidget* parent = nullptr);

    // Offers `text`. A hidden prompt is shown, centred, with a fresh
    // countdown; a visible one offers the newer text and keeps counting.
    void Offer(const QString& text);

    QString offeredText() const { return m_strText; }
    int remainingSeconds() const { return m_nRemaining; }
    int elapsedSeconds() const { return m_nElapsed; }
    // The button of action 0..3, or Cancel for any other.
    QPushButton* actionButton(int action) const;

Q_SIGNALS:
    // A button or the end of the countdown chose `action` for `text`; the
    // prompt is already hidden.
    void actionChosen(const QString& text, int action);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void buildLayout();
    void startCountdown();
    void countdownTick();
    void focusDefaultButton();
    void closeWithAction(int action);

    ClipboardSettingControls* m_settings = nullptr;
    QPushButton* m_buttons[5] = {};
    QProgressBar* m_progress = nullptr; // 1034
    QLabel* m_remainingLabel = nullptr; // 1079
    QBasicTimer m_countdown;            // the dialog's own timer 48076
    QString m_strText;
    int m_nElapsed = 0;
    int m_nRemaining = 0;
};

} // namespace tw
