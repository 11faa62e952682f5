#pragma once

#include <QString>

namespace tw {

class Profile;

// The words around the hour and the minute of an announcement.
struct AlarmTexts
{
    QString text1; // before the hour ("The time is")
    QString text2; // after the hour ("o'clock")
    QString text3; // after the minute ("Minute")
    QString after; // at the end
};

// The four texts as stored, each read with an empty default.
AlarmTexts AlarmTextsFromSettings(const Profile& profile);

// The announcement for `hour` and `minute` (decimal, no leading zeros).
// The texts are used as stored, untrimmed, and every part is followed by
// one space: at minute "0" the minute and its word are left out but their
// spaces stay, so the speech engine hears the same rhythm of pauses.
QString Compose(const AlarmTexts& texts, const QString& hour, const QString& minute);

} // namespace tw
