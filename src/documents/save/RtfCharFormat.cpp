#include "documents/save/RtfCharFormat.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

namespace tw {

RtfCharFormat RtfCharFormatFromSettings(const Profile& profile)
{
    using namespace keys;
    const auto flag = [&](const IntSetting& key) { return profile.Read(key) != 0; };
    RtfCharFormat format;
    // With no face stored the exported text names none and the reader's
    // program picks its own, rather than the editors' face.
    format.faceName = profile.GetProfileString(section::Font, font::FaceName, QString());
    format.fontSizeTenths = profile.Read(setting::font::FontSize);
    format.bold = flag(setting::font::Bold);
    format.italic = flag(setting::font::Italic);
    format.underline = flag(setting::font::Underline);
    format.strikeOut = flag(setting::font::StrikeOut);
    format.color = static_cast<quint32>(profile.Read(setting::font::FontColor));
    // A font's character set is one byte.
    format.charSet = profile.Read(setting::font::CharSet) & 0xFF;
    return format;
}

} // namespace tw
