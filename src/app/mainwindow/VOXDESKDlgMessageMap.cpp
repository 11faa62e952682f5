// The main window's message map: the one table that routes commands and
// private messages to their handlers, and the handlers that live here.

#include "app/mainwindow/AboutDialog.h"
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "documents/open/OpenDocument.h"
#include "documents/widgets/DocumentList.h"
#include "reading/widgets/ReadingController.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shell/ProgramPaths.h"

#include <QDesktopServices>
#include <QUrl>

namespace tw {

struct MessageMapEntry
{
    CVOXDESKDlg::EntryKind kind;
    int id;
    // nullptr: the feature is not built yet; a command is then disabled.
    CVOXDESKDlg::Handler handler;
    // Commands only; nullptr: enabled whenever it has a handler.
    CVOXDESKDlg::StateFn isEnabled;
};

namespace {

using D = CVOXDESKDlg;
constexpr auto Cmd = D::EntryKind::Command;
constexpr auto Msg = D::EntryKind::Message;

// Context-menu and tray items that do exactly what a tool bar command does.
int forwardTarget(int commandId)
{
    switch (commandId) {
    case ID_EDIT_TO_FILE:
        return ID_TO_FILE;
    case ID_EDIT_STOP:
        return ID_STOP;
    case ID_EDIT_PAUSE:
        return ID_PAUSE;
    default:
        return 0;
    }
}

} // namespace

const MessageMapEntry CVOXDESKDlg::kMessageMap[] = {
    // Tool bar.
    {Cmd, ID_OPEN, &D::OnOpen, nullptr},
    {Cmd, ID_SAVE_AS, &D::OnSaveAs, nullptr},
    {Cmd, ID_CLOSE, &D::OnCloseDocument, nullptr},
    {Cmd, ID_SPEAK, &D::OnSpeak, &D::CanSpeak},
    {Cmd, ID_TO_FILE, &D::OnSpeakToFile, &D::CanConvert},
    {Cmd, ID_PAUSE, &D::OnPause, nullptr},
    {Cmd, ID_STOP, &D::OnStop, nullptr},
    {Cmd, ID_OPTIONS, &D::OnOptions, &D::NotConverting},
    {Cmd, ID_HELP, &D::OnHelp, nullptr},
    {Cmd, ID_ABOUT, &D::OnAbout, nullptr},
    {Cmd, ID_EXIT, &D::OnExit, nullptr},
    // Tray menu.
    {Cmd, ID_QUIT, &D::OnExit, nullptr},
    {Cmd, ID_SHOW_MAIN_WINDOW, &D::OnShowMainWindow, nullptr},
    {Cmd, ID_WATCH_CLIPBOARD, &D::OnWatchClipboard, nullptr},
    {Cmd, ID_READ_CLIPBOARD, &D::OnReadClipboard, &D::NotSpeaking},
    // Speak drop-down.
    {Cmd, ID_SPEAKTYPE_ENTIRE, &D::OnSpeakTypeChosen, nullptr},
    {Cmd, ID_SPEAKTYPE_CURSOR, &D::OnSpeakTypeChosen, nullptr},
    {Cmd, ID_SPEAKTYPE_SELECTED, &D::OnSpeakTypeChosen, nullptr},
    // Editor context menu (the tray shares 32800 and 32801).
    {Cmd, ID_EDIT_SPEAK_ENTIRE, &D::OnSpeakInMode, &D::SpeakAvailable},
    {Cmd, ID_EDIT_SPEAK_CURSOR, &D::OnSpeakInMode, &D::SpeakAvailable},
    {Cmd, ID_EDIT_SPEAK_SELECTED, &D::OnSpeakInMode, &D::SpeakAvailable},
    {Cmd, ID_EDIT_TO_FILE, &D::OnForwardedCommand, &D::ForwardTargetEnabled},
    {Cmd, ID_EDIT_STOP, &D::OnForwardedCommand, &D::ForwardTargetEnabled},
    {Cmd, ID_EDIT_PAUSE, &D::OnForwardedCommand, &D::ForwardTargetEnabled},
    // Private messages.
    // The tray icon reports its clicks through QSystemTrayIcon instead.
    {Msg, WM_TRAY_CALLBACK, nullptr, nullptr},
    {Msg, WM_BAND_PAUSE, &D::OnBandPause, nullptr},
    {Msg, WM_BAND_STOP, &D::OnBandStop, nullptr},
    // The eSpeak NG driver drains its events on this thread itself.
    {Msg, WM_SAPI5_EVENT, nullptr, nullptr},
    {Msg, WM_BAND_QUERY_VOICE, &D::OnBandQueryVoice, nullptr},
    {Msg, WM_BAND_CONFIRM_SAVE, &D::OnBandConfirmSave, nullptr},
    {Msg, WM_BAND_QUERY_OUTPUT, &D::OnBandQueryOutput, nullptr},
    {Msg, WM_COPYDATA, &D::OnCopyData, nullptr},
};

const MessageMapEntry* CVOXDESKDlg::FindEntry(EntryKind kind, int id)
{
    for (const MessageMapEntry& entry : kMessageMap) {
        if (entry.kind == kind && entry.id == id)
            return &entry;
    }
    return nullptr;
}

bool CVOXDESKDlg::HasCommandEntry(int commandId)
{
    return FindEntry(EntryKind::Command, commandId) != nullptr;
}

bool CVOXDESKDlg::HasMessageEntry(int message)
{
    return FindEntry(EntryKind::Message, message) != nullptr;
}

bool CVOXDESKDlg::IsCommandEnabled(int commandId) const
{
    const MessageMapEntry* entry = FindEntry(EntryKind::Command, commandId);
    if (!entry || !entry->handler)
        return false;
    return !entry->isEnabled || (this->*entry->isEnabled)(commandId);
}

bool CVOXDESKDlg::OnCommand(int commandId)
{
    if (!IsCommandEnabled(commandId))
        return false;
    const MessageMapEntry* entry = FindEntry(EntryKind::Command, commandId);
    (this->*entry->handler)(commandId, 0);
    return true;
}

qintptr CVOXDESKDlg::OnPrivateMessage(int message, qintptr wParam, qintptr lParam)
{
    const MessageMapEntry* entry = FindEntry(EntryKind::Message, message);
    if (!entry || !entry->handler)
        return 0;
    return (this->*entry->handler)(wParam, lParam);
}

// ---- command states

bool CVOXDESKDlg::NotSpeaking(int) const
{
    return !m_state.m_bSpeaking;
}

bool CVOXDESKDlg::SpeakAvailable(int) const
{
    return IsCommandEnabled(ID_SPEAK);
}

bool CVOXDESKDlg::ForwardTargetEnabled(int commandId) const
{
    return IsCommandEnabled(forwardTarget(commandId));
}

// ---- handlers

qintptr CVOXDESKDlg::OnOpen(qintptr, qintptr)
{
    if (m_documents)
        OpenDocumentFile(this, *m_documents, [this] {
            if (m_reading)
                m_reading->StopSpeaking();
        });
    return 0;
}

qintptr CVOXDESKDlg::OnSaveAs(qintptr, qintptr)
{
    if (m_documents)
        SaveCurrentDocumentAs(this, *m_documents);
    return 0;
}

qintptr CVOXDESKDlg::OnCloseDocument(qintptr, qintptr)
{
    if (m_documents)
        m_documents->CloseCurrentDocument();
    return 0;
}

// The manual is opened by the desktop's browser; a failure is not reported.
qintptr CVOXDESKDlg::OnHelp(qintptr, qintptr)
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(ProgramPaths::dataFile(QStringLiteral("help/index.html"))));
    return 0;
}

qintptr CVOXDESKDlg::OnAbout(qintptr, qintptr)
{
    CAboutDialog about(this);
    about.exec();
    return 0;
}

qintptr CVOXDESKDlg::OnExit(qintptr, qintptr)
{
    done(QDialog::Accepted);
    return 0;
}

// "Show Main Window" always shows it: after a hidden start it ends the
// hidden start, as the tray icon's click does; a menu item named so that
// showed nothing would leave the user without a way in from the menu.
qintptr CVOXDESKDlg::OnShowMainWindow(qintptr, qintptr)
{
    RevealWindow();
    return 0;
}

// The drop-down only chooses the mode; it is remembered across starts.
qintptr CVOXDESKDlg::OnSpeakTypeChosen(qintptr commandId, qintptr)
{
    m_state.chooseSpeakMode(static_cast<int>(commandId) - ID_SPEAKTYPE_ENTIRE);
    m_profile.WriteProfileInt(keys::section::Option, keys::option::SpeakType, m_state.m_nSpeakType);
    return 0;
}

// The context menu and tray change the mode until the program ends, then read.
qintptr CVOXDESKDlg::OnSpeakInMode(qintptr commandId, qintptr)
{
    m_state.chooseSpeakMode(static_cast<int>(commandId) - ID_EDIT_SPEAK_ENTIRE);
    OnCommand(ID_SPEAK);
    return 0;
}

qintptr CVOXDESKDlg::OnForwardedCommand(qintptr commandId, qintptr)
{
    OnCommand(forwardTarget(static_cast<int>(commandId)));
    return 0;
}

qintptr CVOXDESKDlg::OnBandPause(qintptr, qintptr)
{
    OnCommand(ID_PAUSE);
    return 0;
}

} // namespace tw
