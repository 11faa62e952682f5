#include "app/core/FirstRunDefaults.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shell/ProgramPaths.h"

namespace tw {

namespace {

// Each key is read with a sentinel that counts as missing (some stored
// values count too) and, when it comes back, the setting's default is
// written. The sentinels differ from the defaults by design.
struct IntDefault
{
    const IntSetting& setting;
    int missing;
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
    const IntSetting& s = d.setting;
    if (out.profile.GetProfileInt(s.section, s.entry, d.missing) == d.missing)
        out.writes.WriteProfileInt(s.section, s.entry, s.fallback);
}

// An empty text counts as missing.
void writeStringDefault(Defaults& out, const QString& section, const QString& entry,
                        const QString& value)
{
    if (out.profile.GetProfileString(section, entry, QString()).isEmpty())
        out.writes.WriteProfileString(section, entry, value);
}

void writeStringDefault(Defaults& out, const StringSetting& s)
{
    writeStringDefault(out, s.section, s.entry, s.fallback);
}

} // namespace

int WriteFirstRunDefaults(const Profile& stored)
{
    using namespace setting;
    Defaults profile{stored, ProfileWrites(stored)};
    const IntDefault clipboardAndAlarm[] = {
        {clipboard::Watch, -1},    {clipboard::IgnoreText, -1},   {clipboard::IgnoreChanged, -1},
        {clipboard::IfPrompt, -1}, {clipboard::PromptSecond, -1}, {clipboard::Action, -1},
        {alarm::EnableAlarm, -1},  {alarm::Interval, -1},
    };
    for (const auto& d : clipboardAndAlarm)
        writeIntDefault(profile, d);

    for (const StringSetting* text : {&alarm::AlarmText1, &alarm::AlarmText2, &alarm::AlarmText3})
        writeStringDefault(profile, *text);

    writeIntDefault(profile, {alarm::EnablePlayWav, -1});
    // The sound shipped beside the program; read later, a missing value
    // means no sound, so this one is not the setting's default.
    writeStringDefault(profile, keys::section::Alarm, keys::alarm::WavFile,
                       ProgramPaths::dataFile(QStringLiteral("ringout.wav")));
    writeStringDefault(profile, alarm::AfterText);
    writeIntDefault(profile, {alarm::EnablePopup, -1});

    const IntDefault fontDefaults[] = {
        {font::FontSize, 0}, {font::Height, 0},     {font::Underline, -1}, {font::Italic, -1},
        {font::Bold, -1},    {font::StrikeOut, -1}, {font::FontColor, -1},
    };
    for (const auto& d : fontDefaults)
        writeIntDefault(profile, d);
    // Any number whose lowest byte is 255 names no real character set.
    const IntSetting& charSet = font::CharSet;
    if ((stored.GetProfileInt(charSet.section, charSet.entry, 255) & 0xFF) == 255)
        profile.writes.WriteProfileInt(charSet.section, charSet.entry, charSet.fallback);
    writeStringDefault(profile, font::FaceName);

    const IntSetting& speakTypeSetting = option::SpeakType;
    const int speakType = stored.GetProfileInt(speakTypeSetting.section, speakTypeSetting.entry, -1);
    if (speakType == -1)
        profile.writes.WriteProfileInt(speakTypeSetting.section, speakTypeSetting.entry,
                                       speakTypeSetting.fallback);
    profile.writes.commit();
    // Only the three speak modes exist; anything else stored reads as the first.
    return speakType >= 0 && speakType <= 2 ? speakType : speakTypeSetting.fallback;
}

} // namespace tw
