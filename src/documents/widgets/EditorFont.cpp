#include "documents/widgets/EditorFont.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

namespace tw {

QColor ColorFromSettingsValue(quint32 value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QFont EditorFontFromSettings(const Profile& profile)
{
    using namespace keys;
    QFont font;
    const QString face = profile.Read(setting::font::FaceName);
    if (!face.isEmpty())
        font.setFamilies({face});
    // A negative height is the character height; a positive one is the cell
    // height, which for the usual fonts is close enough to use as is.
    const int height = profile.Read(setting::font::Height);
    if (height != 0)
        font.setPixelSize(qAbs(height));
    const auto flag = [&](const IntSetting& key) { return profile.Read(key) != 0; };
    font.setWeight(flag(setting::font::Bold) ? QFont::Bold : QFont::Normal);
    font.setItalic(flag(setting::font::Italic));
    font.setUnderline(flag(setting::font::Underline));
    font.setStrikeOut(flag(setting::font::StrikeOut));
    // Font/CharSet has no counterpart: Qt fonts are Unicode and fall back
    // per character to a font that has the glyph.
    return font;
}

EditorColors EditorColorsFromSettings(const Profile& profile)
{
    using namespace keys;
    const auto color = [&](const IntSetting& setting) {
        return ColorFromSettingsValue(static_cast<quint32>(profile.Read(setting)));
    };
    return {color(setting::font::FontColor), color(setting::editor::BackColor)};
}

} // namespace tw
