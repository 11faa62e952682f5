#include "clock/widgets/MainWindowAlarmAnnouncer.h"

#include "clock/widgets/CAlarmPopup.h"
#include "platform/audio/AudioDevice.h"
#include "reading/core/ReadingSession.h"
#include "reading/core/ShortTextReading.h"

namespace tw {

MainWindowAlarmAnnouncer::MainWindowAlarmAnnouncer(ShortTextReader& reader) : m_reader(reader) {}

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
    return m_reader.session().m_bToFile;
}

void MainWindowAlarmAnnouncer::SpeakAnnouncement(const QString& sentence)
{
    SpeakShortText(m_reader, sentence, ShortTextKind::Announcement);
}

} // namespace tw
