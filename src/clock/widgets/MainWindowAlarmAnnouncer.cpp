#include "clock/widgets/MainWindowAlarmAnnouncer.h"

#include "clipboard/core/ClipboardAction.h"
#include "clipboard/widgets/ClipboardWatcher.h"
#include "clock/widgets/CAlarmPopup.h"
#include "platform/audio/AudioDevice.h"
#include "reading/core/ReadingState.h"

namespace tw {

MainWindowAlarmAnnouncer::MainWindowAlarmAnnouncer(ClipboardWatchHost& host) : m_host(host) {}

void MainWindowAlarmAnnouncer::ShowAlarmPopup(const QString& sentence)
{
    new CAlarmPopup(sentence); // deletes itself when it has slid back
}

void MainWindowAlarmAnnouncer::PlayAlarmSound(const QString& path)
{
    // A missing or unplayable file is skipped without a word; the time is
    // still spoken.
    QString ignored;
    PlaySoundFile(path, &ignored, kSoundLimitMs);
}

bool MainWindowAlarmAnnouncer::ConversionRunning() const
{
    return m_host.readingState().m_bToFile;
}

void MainWindowAlarmAnnouncer::SpeakAnnouncement(const QString& sentence)
{
    DoClipboardAction(m_host, m_host, sentence, kClipActionAnnounce);
}

} // namespace tw
