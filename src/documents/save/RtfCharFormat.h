#pragma once

#include <QString>
#include <QtGlobal>

namespace tw {

class Profile;

// The one character format a rich-text file is saved with.
struct RtfCharFormat
{
    QString faceName;
    int fontSizeTenths = 120; // tenths of a point
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint32 color = 0; // red in the lowest byte, then green, then blue
    int charSet = 0;   // font character-set number (0 ANSI, 204 Cyrillic...)
};

// The format of the Font settings, read now.
RtfCharFormat RtfCharFormatFromSettings(const Profile& profile);

} // namespace tw
