#include "clock/core/TalkingClock.h"

#include "clock/core/AlarmSentence.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shell/ProgramPaths.h"

#include <cstdlib>

namespace tw {

QString DefaultAlarmSoundFile()
{
    return ProgramPaths::dataFile(QStringLiteral("ringout.wav"));
}

AnnounceChoices AnnounceChoicesFromSettings(const Profile& profile)
{
    using namespace keys;
    AnnounceChoices choices;
    choices.popup = profile.Read(setting::alarm::EnablePopup) != 0;
    choices.playSound = profile.Read(setting::alarm::EnablePlayWav) != 0;
    choices.soundFile = profile.Read(setting::alarm::WavFile);
    if (choices.soundFile.isEmpty())
        choices.soundFile = DefaultAlarmSoundFile();
    return choices;
}

void Announce(AlarmAnnouncer& announcer, const QString& sentence, const AnnounceChoices& choices,
              AnnounceSource source)
{
    if (choices.popup)
        announcer.ShowAlarmPopup(sentence);
    if (choices.playSound)
        announcer.PlayAlarmSound(choices.soundFile);
    if (source == AnnounceSource::TestButton || !announcer.ConversionRunning())
        announcer.SpeakAnnouncement(sentence);
}

bool IsAlarmMinute(int minute, int interval)
{
    const long long every = std::llabs(static_cast<long long>(interval));
    return every != 0 && minute % every == 0;
}

TalkingClock::TalkingClock(AlarmMemory memory, AlarmAnnouncer& announcer, Clock clock)
    : m_memory(memory), m_announcer(announcer), m_clock(std::move(clock))
{
}

bool TalkingClock::Check()
{
    using namespace keys;
    const Profile profile;
    if (profile.Read(setting::alarm::EnableAlarm) == 0)
        return false;
    const QTime now = m_clock ? m_clock() : QTime::currentTime();
    const int hour = now.hour();
    const int minute = now.minute();
    const int interval = profile.Read(setting::alarm::Interval);
    if (!IsAlarmMinute(minute, interval)) {
        m_memory.announced = false;
        return false;
    }
    if (minute == m_memory.lastMinute && hour == m_memory.lastHour) {
        m_memory.announced = false; // this minute has had its announcement
        return false;
    }
    // A new matching minute is announced even when the flag is still set:
    // the flag can only be left over from an earlier minute whose second
    // tick never came (a long sound, a busy window), and honouring it would
    // silence an every-minute clock for good.
    //
    // The minute is marked before announcing, because announcing can run a
    // nested event loop (an error box of the speech engine) in which the
    // timer ticks again.
    m_memory.lastMinute = minute;
    m_memory.lastHour = hour;
    m_memory.announced = true;
    const QString sentence =
        Compose(AlarmTextsFromSettings(profile), QString::number(hour), QString::number(minute));
    Announce(m_announcer, sentence, AnnounceChoicesFromSettings(profile), AnnounceSource::Clock);
    return true;
}

} // namespace tw
