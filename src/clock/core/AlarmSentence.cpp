#include "clock/core/AlarmSentence.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

namespace tw {

AlarmTexts AlarmTextsFromSettings(const Profile& profile)
{
    using namespace keys;
    // A missing text is left out of the sentence rather than spoken as the
    // text the first run writes.
    const auto read = [&](const QString& entry) {
        return profile.GetProfileString(section::Alarm, entry, QString());
    };
    return {read(alarm::AlarmText1), read(alarm::AlarmText2), read(alarm::AlarmText3),
            read(alarm::AfterText)};
}

QString Compose(const AlarmTexts& texts, const QString& hour, const QString& minute)
{
    const QChar space(QLatin1Char(' '));
    QString sentence = texts.text1 + space + hour + space + texts.text2 + space;
    if (minute == QLatin1String("0"))
        sentence += space;
    else
        sentence += minute + space + texts.text3 + space;
    return sentence + texts.after;
}

} // namespace tw
