#pragma once

#include <QString>
#include <QTime>
#include <functional>

namespace tw {

class Profile;

// Where an announcement goes: the main window implements it with the
// pop-up, the sound device and the reading controller.
class AlarmAnnouncer
{
public:
    virtual ~AlarmAnnouncer() = default;

    virtual void ShowAlarmPopup(const QString& sentence) = 0;
    // Plays the file to its end; a file that cannot be played is skipped.
    virtual void PlayAlarmSound(const QString& path) = 0;
    // A speak-to-file conversion runs (m_bToFile).
    virtual bool ConversionRunning() const = 0;
    // Speaks the sentence as the time announcement, which is dropped while
    // something else is being read.
    virtual void SpeakAnnouncement(const QString& sentence) = 0;
};

// The pop-up and sound choices of one announcement.
struct AnnounceChoices
{
    bool popup = true;
    bool playSound = true;
    QString soundFile;
};

// Alarm/EnablePopup, EnablePlayWav and WavFile (an empty WavFile is the
// program's ringout.wav).
AnnounceChoices AnnounceChoicesFromSettings(const Profile& profile);
QString DefaultAlarmSoundFile();

enum class AnnounceSource {
    Clock,      // the clock check: not spoken while a conversion runs
    TestButton, // the Alarm page's Test: always handed to the reader
};

// Pop-up, then the sound to its end, then the speech.
void Announce(AlarmAnnouncer& announcer, const QString& sentence, const AnnounceChoices& choices,
              AnnounceSource source);

// True when `minute` of the hour is one to announce at `interval`. The
// interval counts from the start of each hour; a negative one acts as its
// absolute value and 0 announces nothing.
bool IsAlarmMinute(int minute, int interval);

// What the main window remembers between ticks (m_bAlarmAnnounced,
// m_nLastAlarmMinute, m_nLastAlarmHour).
struct AlarmMemory
{
    bool& announced;
    int& lastMinute;
    int& lastHour;
};

// The talking clock's check, run at every tick of the main window's
// one-second timer: announces once in each matching minute.
class TalkingClock
{
public:
    using Clock = std::function<QTime()>;

    // `clock` gives the local time; empty means the system clock.
    TalkingClock(AlarmMemory memory, AlarmAnnouncer& announcer, Clock clock = {});

    // One tick; true when the time was announced.
    bool Check();
    // Where the time comes from from now on (empty: the system clock).
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    AlarmMemory m_memory;
    AlarmAnnouncer& m_announcer;
    Clock m_clock;
};

} // namespace tw
