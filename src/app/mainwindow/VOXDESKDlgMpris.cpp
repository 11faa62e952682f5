// The main window as the desktop's media player: media keys, the sound
// menu and playerctl reach the reading commands through the same routes
// as the tool bar, and see the reading's state and the document's name.

#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "app/mpris/MprisPlayer.h"
#include "documents/widgets/DocumentList.h"

#include <cstdio>

namespace tw {

void CVOXDESKDlg::InitialiseMediaControls()
{
    mpris::PlayerHost host;
    host.status = [this] {
        if (!m_state.m_bSpeaking)
            return mpris::PlaybackStatus::Stopped;
        return m_state.m_bPaused ? mpris::PlaybackStatus::Paused : mpris::PlaybackStatus::Playing;
    };
    host.title = [this] {
        const DocEntry* doc = m_documents ? m_documents->FindCurrentDocument() : nullptr;
        return doc ? doc->title : QString();
    };
    host.canSpeak = [this] { return IsCommandEnabled(ID_SPEAK); };
    host.speak = [this] { OnCommand(ID_SPEAK); };
    host.togglePause = [this] { OnCommand(ID_PAUSE); };
    host.stop = [this] { OnCommand(ID_STOP); };
    host.raise = [this] { OnSecondStart(true, {}); };
    host.quit = [this] { OnCommand(ID_QUIT); };
    m_mpris = new mpris::MprisPlayer(std::move(host), this);
    // The state follows the reading session (OnReadingChanged); the
    // document's name is compared whenever the window goes idle.
    QString reason;
    if (!m_mpris->Register(&reason))
        std::fprintf(stderr, "voxdesk: no media controls: %s\n", qPrintable(reason));
}

void CVOXDESKDlg::RefreshMediaControls()
{
    if (m_mpris)
        m_mpris->Refresh();
}

} // namespace tw
