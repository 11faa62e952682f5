#pragma once

#include <QColor>
#include <QFont>
#include <QtGlobal>

namespace tw {

class Profile;

// What the font dialog edits: the editor font and the text colour.
struct EditorFontChoice
{
    QFont font;
    QColor color;
};

// A colour as the settings keep it: red in the lowest byte, then green and blue.
quint32 SettingsValueFromColor(const QColor& color);

// The Font section as a choice to start the dialog with (read defaults:
// "Verdana", height -16, no effects, black). The point size is taken from
// FontSize when there is one, otherwise from the height at `dpi`.
EditorFontChoice EditorFontChoiceFromSettings(const Profile& profile, qreal dpi);

// Writes a confirmed choice: FontSize in tenths of a point, Height as the
// negative character height in pixels at `dpi`, the effects, Bold for a
// weight of at least 500, FontColor, CharSet and FaceName.
void WriteEditorFontChoice(const Profile& profile, const EditorFontChoice& choice, qreal dpi);

} // namespace tw
