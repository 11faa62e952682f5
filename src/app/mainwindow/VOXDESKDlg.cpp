#include "app/mainwindow/VOXDESKDlg.h"

#include "app/core/FirstRunDefaults.h"
#include "app/mainwindow/Artwork.h"
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/CommandLine.h"
#include "app/mainwindow/CTrayIcon.h"
#include "clipboard/widgets/ClipboardWatcher.h"
#include "clipboard/widgets/MainWindowClipboardHost.h"
#include "clock/core/TalkingClock.h"
#include "clock/widgets/MainWindowAlarmAnnouncer.h"
#include "app/mainwindow/ElapsedTime.h"
#include "app/mainwindow/MainToolBar.h"
#include "app/mainwindow/PrivateMessage.h"
#include "app/mainwindow/StatusBar.h"
#include "documents/widgets/DocumentList.h"
#include "export/tofile/SpeakToFile.h"
#include "platform/settings/SettingKeys.h"
#include "reading/widgets/ReadingController.h"
#include "speech/engine/CSpeechEngine.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QTimerEvent>

namespace tw {

namespace {

// Dialog 130 is 428 x 336 dialog units.
constexpr int kClientWidth = 642;  // 428 x 1.5
constexpr int kClientHeight = 546; // 336 x 1.625
// The tab area's fixed place in the client area.
constexpr int kTabLeft = 5;
constexpr int kTabTop = 100;

} // namespace

CVOXDESKDlg::CVOXDESKDlg(QStringList arguments, QWidget* parent)
    : QDialog(parent), m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("CVOXDESKDlg"));
    setWindowTitle(QStringLiteral("Tellwick"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(kClientWidth, kClientHeight);
    CreateVoiceControls();
    OnInitDialog();
}

CVOXDESKDlg::~CVOXDESKDlg()
{
    DestroyWindow();
}

void CVOXDESKDlg::CreateVoiceControls()
{
    m_voice.Create(this);
    const struct
    {
        QSlider* slider;
        int id;
    } sliders[] = {
        {m_voice.sliderPitch, IDC_PITCH_SLIDER},
        {m_voice.sliderSpeed, IDC_SPEED_SLIDER},
        {m_voice.sliderVolume, IDC_VOLUME_SLIDER},
    };
    for (const auto& s : sliders) {
        QSlider* slider = s.slider;
        const int id = s.id;
        connect(slider, &QSlider::sliderMoved, this,
                [this, id](int position) { OnSliderScroll(id, false, position); });
        connect(slider, &QSlider::sliderReleased, this,
                [this, id, slider] { OnSliderScroll(id, true, slider->value()); });
        // Keyboard, page and wheel moves end at once (only a drag holds the
        // thumb down). The slider's position already is the new one here;
        // its value follows after the signal.
        connect(slider, &QSlider::actionTriggered, this, [this, id, slider](int action) {
            if (action != QAbstractSlider::SliderMove || !slider->isSliderDown())
                OnSliderScroll(id, true, slider->sliderPosition());
        });
    }
}

void CVOXDESKDlg::OnInitDialog()
{
    m_pToolBar = new MainToolBar(this);
    connect(m_pToolBar, &MainToolBar::commandTriggered, this, [this](int id) { OnCommand(id); });
    connect(m_pToolBar, &MainToolBar::speakTypeMenuAboutToShow, this,
            [this] { MarkCurrentSpeakType(); });
    m_pStatusBar = new StatusBar(this);
    m_pStatusBar->SetText(0, QStringLiteral("Dialog / StatusBar / Toolbar"));
    m_pStatusBar->SetText(1, QStringLiteral("Example"));
    m_pStatusBar->SetText(2, QStringLiteral("00:00:00"));
    m_documents = new DocumentList(
        [this] {
            return ReadingStatus{m_state.m_bSpeaking, m_state.m_bPaused, m_state.m_bToFile};
        },
        this);
    m_documents->setObjectName(QStringLiteral("documents"));
    m_documents->CreateFirstDocument();
    connect(m_documents, &DocumentList::commandRequested, this, [this](int id) { OnCommand(id); });
    m_pStatusBar->progress()->setRange(0, 100);
    m_pStatusBar->progress()->setValue(0);
    setWindowIcon(Artwork::ProgramIcon());
    // The engine layer builds the voice list and restores the saved voice.
    InitialiseSpeech();
    CTrayIcon::Callbacks tray;
    tray.menuState = [this] {
        return CTrayIcon::MenuState{
            m_state.m_bPaused, m_state.m_bSpeaking, m_state.m_bToFile,
            m_profile.GetProfileInt(keys::section::Clipboard, keys::clipboard::Watch, 1) != 0};
    };
    tray.sendCommand = [this](int id) { OnCommand(id); };
    tray.startHidden = [this] { return m_bStartHidden; };
    tray.revealWindow = [this] { RevealWindow(); };
    m_tray = new CTrayIcon(this, tray, this);
    m_tray->Add(QStringLiteral("Tellwick"));
    // The clipboard watcher starts with its hidden prompt; the talking
    // clock is ready for the timer.
    InitialiseClipboardAndClock();
    m_nTimerId = startTimer(kMainTimerPeriodMs);
    // First-run defaults, and the speak mode they leave.
    m_state.chooseSpeakMode(WriteFirstRunDefaults(m_profile));
    m_documents->ApplyEditorFont();
    m_bStartHidden = IsMinimizeSwitch(m_arguments);
    OnSize();
    UpdateToolbarStates();
    // The band's hand-off socket.
    StartBandListener();

    // Everything the window shows of the reading follows the session; the
    // status line shows it first when the event loop starts.
    connect(&m_state, &ReadingSession::changed, this, [this] { OnReadingChanged(); });
    QMetaObject::invokeMethod(this, [this] { OnReadingChanged(); }, Qt::QueuedConnection);
    // The stand-in for the modal loop's idle message.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { OnKickIdle(); });
}

int CVOXDESKDlg::DoModal()
{
    setResult(0);
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    DestroyWindow();
    return result();
}

// QDialog::exec() cannot end a loop whose dialog was never shown, which is
// the normal case after "/minimize": the window runs its own loop instead.
void CVOXDESKDlg::done(int result)
{
    QDialog::done(result);
    if (m_modalLoop)
        m_modalLoop->exit(result);
}

void CVOXDESKDlg::setVisible(bool visible)
{
    // While started hidden nothing may show the window.
    if (visible && m_bStartHidden)
        return;
    QDialog::setVisible(visible);
}

void CVOXDESKDlg::RevealWindow()
{
    m_bStartHidden = false;
    show();
    showNormal();
    raise();
    activateWindow();
}

void CVOXDESKDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_bFirstShowPending = false;
    if (m_documents) {
        if (auto* tabs = m_documents->findChild<QTabBar*>())
            tabs->setFocus();
    }
}

// Only the close box and close() arrive here; done() ends the run directly.
void CVOXDESKDlg::closeEvent(QCloseEvent* event)
{
    if (CloseBoxHidesWindow()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event); // Cancel: the program ends
}

void CVOXDESKDlg::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter ends the dialog with OK unless the focused control takes it;
        // an editor (even a read-only one during a reading) always does.
        QWidget* focus = focusWidget();
        if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus))
            return;
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Escape: Cancel
}

bool CVOXDESKDlg::event(QEvent* event)
{
    if (event->type() == PrivateMessageEvent::eventType()) {
        auto* message = static_cast<PrivateMessageEvent*>(event);
        message->setResult(
            OnPrivateMessage(message->message(), message->wParam(), message->lParam()));
        return true;
    }
    return QDialog::event(event);
}

void CVOXDESKDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    OnSize();
}

void CVOXDESKDlg::OnSize()
{
    if (!m_pToolBar || !m_pStatusBar || !m_documents)
        return;
    const int w = width();
    const int h = height();
    const int toolbarHeight = m_pToolBar->sizeHint().height();
    m_pToolBar->setGeometry(0, 0, w, toolbarHeight);
    const int statusHeight = m_pStatusBar->height();
    m_pStatusBar->setGeometry(0, h - statusHeight, w, statusHeight);
    m_voice.Place(toolbarHeight);
    m_documents->setGeometry(kTabLeft, kTabTop, qMax(0, w - 2 * kTabLeft),
                             qMax(0, h - statusHeight - kTabTop));
}

void CVOXDESKDlg::OnSliderScroll(int sliderId, bool endOfMove, int position)
{
    const QString text = QString::number(position);
    switch (sliderId) {
    case IDC_PITCH_SLIDER:
        m_voice.pitchValue->setText(text);
        break;
    case IDC_SPEED_SLIDER:
        m_voice.speedValue->setText(text);
        break;
    case IDC_VOLUME_SLIDER:
        m_voice.volumeValue->setText(text);
        break;
    default:
        return;
    }
    // Outside a reading the engine takes the values when the next one starts.
    if (endOfMove && m_state.m_bSpeaking) {
        ApplySliderValue(sliderId, position);
        Q_EMIT sliderValueApplied(sliderId, position);
    }
}

void CVOXDESKDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimerId)
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CVOXDESKDlg::OnTimer()
{
    const bool readNext =
        m_profile.GetProfileInt(keys::section::General, keys::general::ReadNextDoc, 1) != 0;
    if (m_reading)
        m_reading->ReadNextDocument(readNext);
    UpdateElapsedTime();
    if (m_talkingClock)
        m_talkingClock->Check();
}

void CVOXDESKDlg::UpdateElapsedTime()
{
    bool counting = false;
    if (m_state.m_bSpeaking)
        counting = !m_state.m_bPaused && !m_state.m_bSpeakingAlarm;
    else if (m_state.m_bToFile)
        counting = true;
    else {
        // The display keeps the last time shown.
        m_nElapsedSec = 0;
        return;
    }
    if (counting) {
        ++m_nElapsedSec;
        m_pStatusBar->SetText(2, FormatElapsedTime(m_nElapsedSec));
    }
}

void CVOXDESKDlg::OnKickIdle()
{
    if (!m_pStatusBar || !m_documents)
        return;
    m_pStatusBar->SetText(
        0, QStringLiteral("Total opened document: %1").arg(m_documents->documentCount()));
}

namespace {

QString activityText(ReadingActivity activity, bool noVoice)
{
    switch (activity) {
    case ReadingActivity::Idle:
        // Without any voice there is nothing to be ready for: say what to install.
        return noVoice ? QStringLiteral("No voice installed: install the espeak-ng-data package")
                       : QStringLiteral("Ready");
    case ReadingActivity::Paused:
        return QStringLiteral("Pause...");
    case ReadingActivity::ReadingClipboard:
        return QStringLiteral("Reading Clipboard...");
    case ReadingActivity::SpeakingAlarm:
        return QStringLiteral("Speaking Alarm...");
    case ReadingActivity::Speaking:
        return QStringLiteral("Speaking...");
    case ReadingActivity::Converting:
        break; // speak to file writes its own progress text
    }
    return {};
}

} // namespace

void CVOXDESKDlg::OnReadingChanged()
{
    if (!m_pStatusBar || !m_pToolBar)
        return;
    const bool noVoice = m_pEngine && m_pEngine->catalogue().isEmpty();
    if (const QString text = activityText(m_state.activity(), noVoice); !text.isEmpty())
        m_pStatusBar->SetText(1, text);
    SetPauseButtonText(m_state.m_bPaused);
    UpdateToolbarStates();
    if (m_tray)
        m_tray->RefreshMenu();
}

void CVOXDESKDlg::UpdateToolbarStates()
{
    if (!m_pToolBar)
        return;
    for (const int id : m_pToolBar->commandIds())
        m_pToolBar->EnableButton(id, IsCommandEnabled(id) && !m_disabledButtons.contains(id));
}

void CVOXDESKDlg::EnableToolbarButton(int commandId, bool enabled)
{
    if (enabled)
        m_disabledButtons.remove(commandId);
    else
        m_disabledButtons.insert(commandId);
    UpdateToolbarStates();
}

void CVOXDESKDlg::EnableReadingCommands(bool enabled)
{
    for (const int id : {ID_SPEAK, ID_TO_FILE, ID_CLOSE})
        EnableToolbarButton(id, enabled);
}

void CVOXDESKDlg::SetProgress(int percent)
{
    if (m_pStatusBar)
        m_pStatusBar->progress()->setValue(qBound(0, percent, 100));
}

void CVOXDESKDlg::SetPauseButtonText(bool paused)
{
    if (m_pToolBar)
        m_pToolBar->SetButtonText(ID_PAUSE,
                                  paused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
}

void CVOXDESKDlg::MarkCurrentSpeakType()
{
    const int current = ID_SPEAKTYPE_ENTIRE + m_state.m_nSpeakType;
    for (QAction* action : m_pToolBar->speakTypeMenu()->actions())
        action->setChecked(action->data().toInt() == current);
}

void CVOXDESKDlg::DestroyWindow()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    // The voices are shut down first, then the clipboard watcher stops
    // watching; both before the window's own release.
    if (m_pEngine)
        m_pEngine->Shutdown();
    ReleaseClipboardAndClock();
    OnDestroy();
}

void CVOXDESKDlg::OnDestroy()
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    if (m_tray)
        m_tray->Remove();
    if (m_nTimerId) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    // Every document's editor and record.
    delete m_documents;
    m_documents = nullptr;
    // The tool bar with its three image sets, then the progress bar and the
    // status bar (the progress bar is the status bar's child).
    delete m_pToolBar;
    m_pToolBar = nullptr;
    delete m_pStatusBar;
    m_pStatusBar = nullptr;
    // The clipboard prompt is destroyed here.
}

} // namespace tw
