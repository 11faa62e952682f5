#include "app/core/FirstRunDefaults.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shell/ProgramPaths.h"

namespace tw {

namespace {

struct IntDefault
{
    const QString& section;
    const QString& entry;
    int missing; // the sentinel read default
    int value;   // written when the sentinel comes back
};

struct StringDefault
{
    const QString& section;
    const QString& entry;
    QString value; // written when the stored text is missing or empty
};

// The defaults are read from the profile and written in one go at the end:
// a fresh profile is then written once, not once per key.
struct Defaults
{
    const Profile& profile;
    ProfileWrites writes;
};

void writeIntDefault(Defaults& out, const IntDefault& d)
{
    if (out.profile.GetProfileInt(d.section, d.entry, d.missing) == d.missing)
        out.writes.WriteProfileInt(d.section, d.entry, d.value);
}

void writeStringDefault(Defaults& out, const StringDefault& d)
{
    if (out.profile.GetProfileString(d.section, d.entry, QString()).isEmpty())
        out.writes.WriteProfileString(d.section, d.entry, d.value);
}

} // namespace

int WriteFirstRunDefaults(const Profile& stored)
{
    using namespace keys;
    Defaults profile{stored, ProfileWrites(stored)};
    const IntDefault clipboardAndAlarm[] = {
        {section::Clipboard, clipboard::Watch, -1, 1},
        {section::Clipboard, clipboard::IgnoreText, -1, 10},
        {section::Clipboard, clipboard::IgnoreChanged, -1, 1},
        {section::Clipboard, clipboard::IfPrompt, -1, 1},
        {section::Clipboard, clipboard::PromptSecond, -1, 10},
        {section::Clipboard, clipboard::Action, -1, 0},
        {section::Alarm, alarm::EnableAlarm, -1, 1},
        {section::Alarm, alarm::Interval, -1, 60},
    };
    for (const auto& d : clipboardAndAlarm)
        writeIntDefault(profile, d);

    const StringDefault alarmTexts[] = {
        {section::Alarm, alarm::AlarmText1, QStringLiteral("The time is")},
        {section::Alarm, alarm::AlarmText2, QStringLiteral("o'clock")},
        {section::Alarm, alarm::AlarmText3, QStringLiteral("Minute")},
    };
    for (const auto& d : alarmTexts)
        writeStringDefault(profile, d);

    writeIntDefault(profile, {section::Alarm, alarm::EnablePlayWav, -1, 1});
    writeStringDefault(profile, {section::Alarm, alarm::WavFile,
                                 ProgramPaths::dataFile(QStringLiteral("ringout.wav"))});
    writeStringDefault(profile, {section::Alarm, alarm::AfterText, QString()});
    writeIntDefault(profile, {section::Alarm, alarm::EnablePopup, -1, 1});

    const IntDefault font[] = {
        {section::Font, font::FontSize, 0, 120},  {section::Font, font::Height, 0, -16},
        {section::Font, font::Underline, -1, 0},  {section::Font, font::Italic, -1, 0},
        {section::Font, font::Bold, -1, 0},       {section::Font, font::StrikeOut, -1, 0},
        {section::Font, font::FontColor, -1, 0},
    };
    for (const auto& d : font)
        writeIntDefault(profile, d);
    // Any number whose lowest byte is 255 names no real character set.
    if ((stored.GetProfileInt(section::Font, font::CharSet, 255) & 0xFF) == 255)
        profile.writes.WriteProfileInt(section::Font, font::CharSet, 0);
    writeStringDefault(profile, {section::Font, font::FaceName, QStringLiteral("Verdana")});

    const int speakType = stored.GetProfileInt(section::Option, option::SpeakType, -1);
    if (speakType == -1)
        profile.writes.WriteProfileInt(section::Option, option::SpeakType, 0);
    profile.writes.commit();
    // Only the three speak modes exist; anything else stored reads as the first.
    return speakType >= 0 && speakType <= 2 ? speakType : 0;
}

} // namespace tw
