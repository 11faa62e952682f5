/*
 * Converts between the Font section of the settings and the font and colour the font dialog edits.
 * Reading takes a point size from FontSize in tenths, or else from the pixel Height at a given
 * dpi. Writing stores both forms from one font, and colours are packed into one integer as red,
 * green and blue.
 */
#include "options/core/EditorFontChoice.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

#include <QtMath>

namespace tw {

namespace {

// Points per inch, used with the dpi to turn pixel heights into point sizes and back.
constexpr qreal kPointsPerInch = 72.0;

// Unpacks the settings layout, so 0x00FF8040 gives red 64, green 128 and blue 255.
QColor colorFromValue(quint32 value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

quint32 SettingsValueFromColor(const QColor& color)
{
    // Converted to RGB first, so a colour given in another spec still yields its red, green and
    // blue components.
    const QColor rgb = color.toRgb();
    return static_cast<quint32>(rgb.red()) | (static_cast<quint32>(rgb.green()) << 8) |
           (static_cast<quint32>(rgb.blue()) << 16);
}

EditorFontChoice EditorFontChoiceFromSettings(const Profile& profile, qreal dpi)
{
    using namespace keys;
    EditorFontChoice choice;
    choice.font.setFamilies({profile.Read(setting::font::FaceName)});
    // A missing size is taken from the height here, not from the size that
    // rich text export falls back to.
    const int tenths = profile.GetProfileInt(section::Font, font::FontSize, 0);
    const int height = profile.Read(setting::font::Height);
    // FontSize 115 gives 11.5 points. With no FontSize, height -16 at 96 dpi gives 16 * 72 / 96 =
    // 12 points, because the sign of the height is dropped.
    qreal points = tenths > 0 ? tenths / 10.0 : qAbs(height) * kPointsPerInch / dpi;
    // No size and a zero height fall back to 12 points.
    if (points <= 0)
        points = 12;
    choice.font.setPointSizeF(points);
    choice.font.setWeight(profile.Read(setting::font::Bold) != 0 ? QFont::Bold : QFont::Normal);
    choice.font.setItalic(profile.Read(setting::font::Italic) != 0);
    choice.font.setUnderline(profile.Read(setting::font::Underline) != 0);
    choice.font.setStrikeOut(profile.Read(setting::font::StrikeOut) != 0);
    choice.color = colorFromValue(static_cast<quint32>(profile.Read(setting::font::FontColor)));
    return choice;
}

void WriteEditorFontChoice(const Profile& profile, const EditorFontChoice& choice, qreal dpi)
{
    using namespace keys;
    const QFont& f = choice.font;
    qreal points = f.pointSizeF();
    int pixels = 0;
    // A font set in pixels reports no point size, so its points come from its pixel size, taken as
    // at least 1: 20 pixels at 96 dpi gives 15 points. In the other case, 12 points at 96 dpi
    // gives 16 pixels.
    if (points > 0) {
        pixels = qRound(points * dpi / kPointsPerInch);
    } else {
        pixels = qMax(f.pixelSize(), 1);
        points = pixels * kPointsPerInch / dpi;
    }
    const auto write = [&](const QString& entry, int value) {
        profile.WriteProfileInt(section::Font, entry, value);
    };
    // Stored in tenths of a point and rounded, so 11.5 points becomes 115.
    write(font::FontSize, qRound(points * 10));
    write(font::Height, -pixels);
    write(font::Underline, f.underline() ? 1 : 0);
    write(font::Italic, f.italic() ? 1 : 0);
    // Any weight from Medium upward is stored as bold.
    write(font::Bold, f.weight() >= QFont::Medium ? 1 : 0);
    write(font::StrikeOut, f.strikeOut() ? 1 : 0);
    write(font::FontColor, static_cast<int>(SettingsValueFromColor(choice.color)));
    // Qt fonts carry no character set: they are Unicode throughout.
    write(font::CharSet, 0);
    profile.WriteProfileString(section::Font, font::FaceName, f.family());
}

} // namespace tw
