// The main window's side of living on the desktop: the clipboard watcher,
// the talking clock and the settings dialog.

#include "app/mainwindow/VOXDESKDlg.h"
#include "clipboard/widgets/ClipboardWatcher.h"
#include "clipboard/widgets/MainWindowClipboardHost.h"
#include "clock/core/TalkingClock.h"
#include "clock/widgets/MainWindowAlarmAnnouncer.h"
#include "documents/widgets/DocumentList.h"
#include "reading/widgets/ReadingController.h"
#include "options/widgets/CDlgSettings.h"

namespace tw {

void CVOXDESKDlg::InitialiseClipboardAndClock()
{
    m_clipHost =
        std::make_unique<MainWindowClipboardHost>(m_bFirstShowPending, *m_reading, *m_documents);
    m_clipboard = new ClipboardWatcher(*m_clipHost, this);
    m_clipboard->Start();
    m_alarmAnnouncer = std::make_unique<MainWindowAlarmAnnouncer>(*m_reading);
    m_talkingClock = std::make_unique<TalkingClock>(
        AlarmMemory{m_bAlarmAnnounced, m_nLastAlarmMinute, m_nLastAlarmHour}, *m_alarmAnnouncer);
}

// The watcher points into the host: it goes first, explicitly, rather than
// with the window's children after the host is gone.
void CVOXDESKDlg::ReleaseClipboardAndClock()
{
    if (m_clipboard) {
        m_clipboard->Stop();
        delete m_clipboard;
        m_clipboard = nullptr;
    }
    m_talkingClock.reset();
    m_alarmAnnouncer.reset();
    m_clipHost.reset();
}

qintptr CVOXDESKDlg::OnWatchClipboard(qintptr, qintptr)
{
    if (m_clipboard)
        m_clipboard->OnWatchClipboard();
    return 0;
}

qintptr CVOXDESKDlg::OnReadClipboard(qintptr, qintptr)
{
    if (m_clipboard)
        m_clipboard->OnReadClipboard();
    return 0;
}

qintptr CVOXDESKDlg::OnOptions(qintptr, qintptr)
{
    SettingsDialogServices services;
    services.general.applyEditorFont = [this] {
        if (m_documents)
            m_documents->ApplyEditorFont();
    };
    services.alarmAnnouncer = m_alarmAnnouncer.get();
    CDlgSettings dialog(services, this);
    dialog.exec();
    return 0;
}

bool CVOXDESKDlg::NotConverting(int) const
{
    return !m_state.m_bToFile;
}

} // namespace tw
