#include "documents/widgets/EditorFont.h"

#include "platform/settings/Profile.h"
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
    const QString face =
        profile.GetProfileString(section::Font, font::FaceName, QStringLiteral("Verdana"));
    if (!face.isEmpty())
        font.setFamilies({face});
    // A negative height is the character height; a positive one is the cell
    // height, which for the usual fonts is close enough to use as is.
    const int height = profile.GetProfileInt(section::Font, font::Height, -16);
    if (height != 0)
        font.setPixelSize(qAbs(height));
    const auto flag = [&](const QString& entry) {
        return profile.GetProfileInt(section::Font, entry, 0) != 0;
    };
    font.setWeight(flag(font::Bold) ? QFont::Bold : QFont::Normal);
    font.setItalic(flag(font::Italic));
    font.setUnderline(flag(font::Underline));
    font.setStrikeOut(flag(font::StrikeOut));
    // Font/CharSet has no counterpart: Qt fonts are Unicode and fall back
    // per character to a font that has the glyph.
    return font;
}

EditorColors EditorColorsFromSettings(const Profile& profile)
{
    using namespace keys;
    const auto color = [&](const QString& section, const QString& entry, int fallback) {
        return ColorFromSettingsValue(
            static_cast<quint32>(profile.GetProfileInt(section, entry, fallback)));
    };
    return {color(section::Font, font::FontColor, 0),
            color(section::Editor, editor::BackColor, 0xFFFFFF)};
}

} // namespace tw
