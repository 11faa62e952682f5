#include "options/core/EditorFontChoice.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QtMath>

namespace tw {

namespace {

constexpr qreal kPointsPerInch = 72.0;

QColor colorFromValue(quint32 value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

quint32 SettingsValueFromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return static_cast<quint32>(rgb.red()) | (static_cast<quint32>(rgb.green()) << 8) |
           (static_cast<quint32>(rgb.blue()) << 16);
}

EditorFontChoice EditorFontChoiceFromSettings(const Profile& profile, qreal dpi)
{
    using namespace keys;
    const auto read = [&](const QString& entry, int fallback) {
        return profile.GetProfileInt(section::Font, entry, fallback);
    };
    EditorFontChoice choice;
    choice.font.setFamilies(
        {profile.GetProfileString(section::Font, font::FaceName, QStringLiteral("Verdana"))});
    const int tenths = read(font::FontSize, 0);
    const int height = read(font::Height, -16);
    qreal points = tenths > 0 ? tenths / 10.0 : qAbs(height) * kPointsPerInch / dpi;
    if (points <= 0)
        points = 12;
    choice.font.setPointSizeF(points);
    choice.font.setWeight(read(font::Bold, 0) != 0 ? QFont::Bold : QFont::Normal);
    choice.font.setItalic(read(font::Italic, 0) != 0);
    choice.font.setUnderline(read(font::Underline, 0) != 0);
    choice.font.setStrikeOut(read(font::StrikeOut, 0) != 0);
    choice.color = colorFromValue(static_cast<quint32>(read(font::FontColor, 0)));
    return choice;
}

void WriteEditorFontChoice(const Profile& profile, const EditorFontChoice& choice, qreal dpi)
{
    using namespace keys;
    const QFont& f = choice.font;
    qreal points = f.pointSizeF();
    int pixels = 0;
    if (points > 0) {
        pixels = qRound(points * dpi / kPointsPerInch);
    } else {
        pixels = qMax(f.pixelSize(), 1);
        points = pixels * kPointsPerInch / dpi;
    }
    const auto write = [&](const QString& entry, int value) {
        profile.WriteProfileInt(section::Font, entry, value);
    };
    write(font::FontSize, qRound(points * 10));
    write(font::Height, -pixels);
    write(font::Underline, f.underline() ? 1 : 0);
    write(font::Italic, f.italic() ? 1 : 0);
    write(font::Bold, f.weight() >= QFont::Medium ? 1 : 0);
    write(font::StrikeOut, f.strikeOut() ? 1 : 0);
    write(font::FontColor, static_cast<int>(SettingsValueFromColor(choice.color)));
    // Qt fonts carry no character set: they are Unicode throughout.
    write(font::CharSet, 0);
    profile.WriteProfileString(section::Font, font::FaceName, f.family());
}

} // namespace tw
