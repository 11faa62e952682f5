#pragma once

#include <QColor>
#include <QFont>
#include <QtGlobal>

namespace tw {

class Profile;

// A colour stored in the settings as a number with red in the lowest byte.
QColor ColorFromSettingsValue(quint32 value);

// The editor font of the Font settings: face, height (a negative height is
// the character height in pixels), weight 700 or 400, italic, underline,
// strike-out.
QFont EditorFontFromSettings(const Profile& profile);

struct EditorColors
{
    QColor text;       // Font/FontColor
    QColor background; // Editor/BackColor
};
EditorColors EditorColorsFromSettings(const Profile& profile);

} // namespace tw
