#pragma once

#include "app/mainwindow/VoiceControls.h"
#include "platform/settings/Profile.h"
#include "reading/core/ReadingSession.h"
#include "reading/widgets/ReadingHost.h"

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class QEventLoop;
namespace tw::handoff {
class HandoffServer;
struct Frame;
} // namespace tw::handoff

namespace tw {

namespace tofile {
class ToFileHost;
}

class ClipboardWatcher;
class CSpeechEngine;
class CTrayIcon;
class MainWindowAlarmAnnouncer;
class MainWindowClipboardHost;
class TalkingClock;
class DocumentList;
class MainToolBar;
class ReadingController;
struct ProsodyState;
class StatusBar;
struct MessageMapEntry;

// The main window of voxdesk and the hub of the program: every command,
// private message and timer tick arrives here and is routed through one
// table (the message map in VOXDESKDlgMessageMap.cpp).
//
// Adding a feature:
//  - a command or private message: write a handler
//    `qintptr OnSomething(qintptr wParam, qintptr lParam)` and put its
//    address into the entry of kMessageMap that carries the id (entries
//    without a handler are commands that are not available yet: their
//    buttons stay disabled);
//  - something the window shows of the reading: read it from m_state in
//    OnReadingChanged, which runs after every change of the session;
//  - creation and release of a new owned object: OnInitDialog and
//    DestroyWindow/OnDestroy.
class CVOXDESKDlg : public QDialog, public ReadingHost
{
    Q_OBJECT

public:
    // arguments: the command line after the program name.
    explicit CVOXDESKDlg(QStringList arguments, QWidget* parent = nullptr);
    ~CVOXDESKDlg() override;

    // Shows the window (unless started hidden) and runs its modal loop until
    // the dialog ends; releases everything and returns the result.
    int DoModal();
    // Releases the owned objects in their fixed order; runs once.
    void DestroyWindow();

    // Routing. A command runs only when its entry has a handler and its
    // state allows it; the result says whether it ran.
    bool OnCommand(int commandId);
    bool IsCommandEnabled(int commandId) const;
    static bool HasCommandEntry(int commandId);
    static bool HasMessageEntry(int message);

    // The shape of the message map's entries.
    enum class EntryKind { Command, Message };
    using Handler = qintptr (CVOXDESKDlg::*)(qintptr wParam, qintptr lParam);
    using StateFn = bool (CVOXDESKDlg::*)(int commandId) const;

    // The idle refresh of the document count.
    void OnKickIdle();
    // What the window shows of the reading, after each change of m_state:
    // the status line, the tool bar, the tray menu.
    void OnReadingChanged();
    // One tick of the one-second timer.
    void OnTimer();

    // Ends a hidden start: clears m_bStartHidden and brings the window up.
    void RevealWindow();

    // The reading controller and speak-to-file disable Speak, To File and
    // Close while the engine consumes a text; the command states of the
    // message map keep the rest.
    void EnableToolbarButton(int commandId, bool enabled);
    // Speak, To File and Close together, as a reading starts and ends.
    void EnableReadingCommands(bool enabled);
    void SetPauseButtonText(bool paused);
    void SetProgress(int percent);

    DocumentList* documents() const { return m_documents; }
    MainToolBar* toolBar() const { return m_pToolBar; }
    StatusBar* statusBar() const { return m_pStatusBar; }
    VoiceControls& voiceControls() { return m_voice; }
    CSpeechEngine* speechEngine() const { return m_pEngine; }
    ReadingController* reading() const { return m_reading; }
    CTrayIcon* trayIcon() const { return m_tray; }
    // The listening side of the band's hand-off socket (VOXDESKDlgBand.cpp).
    handoff::HandoffServer* handoffServer() const { return m_bandServer; }
    TalkingClock* talkingClock() const { return m_talkingClock.get(); }

    // The voice confirmed in the voice list (also run once at start-up).
    void OnVoiceChanged();
    // (Re)selects the engine of the current voice, its audio going to a file
    // or to the sound device. False, after telling the user, when no engine
    // could be opened.
    bool SelectEngine(bool toFile);

    // ReadingHost: what the reading controller works on.
    ReadingSession& session() override { return m_state; }
    DocumentList& documentList() override { return *m_documents; }
    SpeechOperations& speech() override;
    bool reselectEngineForDevice() override;
    void applyProsody() override;
    void setReadingCommandsEnabled(bool enabled) override { EnableReadingCommands(enabled); }
    void setProgress(int percent) override { SetProgress(percent); }
    void revealWindow() override;
    void showError(const QString& message) override;
    const Profile& profile() const { return m_profile; }

    void setVisible(bool visible) override;
    void done(int result) override;

    // The reading state shared with the features (reading, export,
    // clipboard, clock, tray); only its transitions change it.
    ReadingSession m_state;
    bool m_bStartHidden = false;     // started with "/minimize"
    bool m_bFirstShowPending = true; // no clipboard work before the first show
    int m_nEngineKind = 5;           // 4: Flite voice, 5: eSpeak NG voice
    bool m_bAlarmAnnounced = false;
    int m_nLastAlarmMinute = -1;
    int m_nLastAlarmHour = -1;
    int m_nElapsedSec = 0;
    int m_nTimerId = 0;
    // No clipboard-viewer chain (QClipboard signals changes) and no browser
    // object (QTextDocument renders web pages): m_hWndNextViewer and
    // m_pBrowser have nothing to hold here.

Q_SIGNALS:
    // A slider's move has ended during a reading and its value went to the
    // engine at once.
    void sliderValueApplied(int sliderId, int value);

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend struct MessageMapEntry;
    static const MessageMapEntry* FindEntry(EntryKind kind, int id);
    qintptr OnPrivateMessage(int message, qintptr wParam, qintptr lParam);

    void CreateVoiceControls();
    void InitialiseSpeech();
    void InitialiseClipboardAndClock();
    void ReleaseClipboardAndClock();
    void ConnectSpeechEvents();
    void ShowProsody(const ProsodyState& state);
    void ApplySliderValue(int sliderId, int value);
    bool CloseBoxHidesWindow();
    void OnInitDialog();
    void OnSize();
    void OnDestroy();
    void OnSliderScroll(int sliderId, bool endOfMove, int position);
    void UpdateElapsedTime();
    void UpdateToolbarStates();
    void MarkCurrentSpeakType();

    // Handlers of the message map.
    qintptr OnOpen(qintptr, qintptr);
    qintptr OnSaveAs(qintptr, qintptr);
    qintptr OnCloseDocument(qintptr, qintptr);
    qintptr OnHelp(qintptr, qintptr);
    qintptr OnAbout(qintptr, qintptr);
    qintptr OnExit(qintptr, qintptr);
    qintptr OnShowMainWindow(qintptr, qintptr);
    qintptr OnSpeakTypeChosen(qintptr commandId, qintptr);
    qintptr OnSpeakInMode(qintptr commandId, qintptr);
    qintptr OnForwardedCommand(qintptr commandId, qintptr);
    qintptr OnBandPause(qintptr, qintptr);
    qintptr OnSpeak(qintptr, qintptr);
    qintptr OnPause(qintptr, qintptr);
    qintptr OnStop(qintptr, qintptr);
    qintptr OnBandStop(qintptr, qintptr);
    qintptr OnWatchClipboard(qintptr, qintptr);
    qintptr OnReadClipboard(qintptr, qintptr);
    qintptr OnOptions(qintptr, qintptr);
    qintptr OnSpeakToFile(qintptr, qintptr); // VOXDESKDlgExport.cpp
    // The band's messages (VOXDESKDlgBand.cpp).
    void StartBandListener();
    std::optional<handoff::Frame> OnBandFrame(const handoff::Frame& frame);
    qintptr OnBandQueryVoice(qintptr, qintptr lParam);
    qintptr OnBandConfirmSave(qintptr, qintptr);
    qintptr OnBandQueryOutput(qintptr, qintptr lParam);
    qintptr OnCopyData(qintptr, qintptr lParam);
    void OnBandNewDocument(const QString& text);
    void OnBandSpeakText(const QString& text);

    // Command states of the message map.
    bool NotSpeaking(int commandId) const;
    bool CanSpeak(int commandId) const;
    bool NotConverting(int commandId) const;
    bool SpeakAvailable(int commandId) const;
    bool ForwardTargetEnabled(int commandId) const;
    bool CanConvert(int commandId) const;

    static const MessageMapEntry kMessageMap[];

    QStringList m_arguments;
    Profile m_profile;
    VoiceControls m_voice;
    MainToolBar* m_pToolBar = nullptr;
    StatusBar* m_pStatusBar = nullptr;
    DocumentList* m_documents = nullptr;
    CSpeechEngine* m_pEngine = nullptr;
    ReadingController* m_reading = nullptr;
    CTrayIcon* m_tray = nullptr;
    handoff::HandoffServer* m_bandServer = nullptr;
    // The reply or payload of the band frame being handled: a band handler
    // reads its lParam as one only when it is this, never an lParam posted
    // from elsewhere.
    qintptr m_bandCallArgument = 0;
    std::unique_ptr<MainWindowClipboardHost> m_clipHost;
    ClipboardWatcher* m_clipboard = nullptr;
    std::unique_ptr<MainWindowAlarmAnnouncer> m_alarmAnnouncer;
    std::unique_ptr<TalkingClock> m_talkingClock;
    // The window's side of the conversion that runs, if one does.
    std::unique_ptr<tofile::ToFileHost> m_toFileHost;
    QSet<int> m_disabledButtons;
    QEventLoop* m_modalLoop = nullptr;
    bool m_bDestroyed = false;
};

} // namespace tw
