#include "documents/save/RtfCharFormat.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

namespace tw {

RtfCharFormat RtfCharFormatFromSettings(const Profile& profile)
{
    using namespace keys;
    const auto flag = [&](const QString& entry) {
        return profile.GetProfileInt(section::Font, entry, 0) != 0;
    };
    RtfCharFormat format;
    format.faceName = profile.GetProfileString(section::Font, font::FaceName, QString());
    format.fontSizeTenths = profile.GetProfileInt(section::Font, font::FontSize, 120);
    format.bold = flag(font::Bold);
    format.italic = flag(font::Italic);
    format.underline = flag(font::Underline);
    format.strikeOut = flag(font::StrikeOut);
    format.color = static_cast<quint32>(profile.GetProfileInt(section::Font, font::FontColor, 0));
    // A font's character set is one byte.
    format.charSet = profile.GetProfileInt(section::Font, font::CharSet, 0) & 0xFF;
    return format;
}

} // namespace tw
