#pragma once

#include "clock/core/TalkingClock.h"

namespace tw {

class ShortTextReader;

// The main window's announcer: the pop-up window, the alarm sound on the
// audio layer, and the reader that speaks short texts.
class MainWindowAlarmAnnouncer : public AlarmAnnouncer
{
public:
    // The longest the window waits for the alarm sound: a long file picked
    // by mistake must not hold the program for minutes.
    static constexpr int kSoundLimitMs = 30000;

    explicit MainWindowAlarmAnnouncer(ShortTextReader& reader);

    void ShowAlarmPopup(const QString& sentence) override;
    void PlayAlarmSound(const QString& path) override;
    bool ConversionRunning() const override;
    void SpeakAnnouncement(const QString& sentence) override;

private:
    ShortTextReader& m_reader;
};

} // namespace tw
