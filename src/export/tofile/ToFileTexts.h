#pragma once

#include <QString>

// What a conversion shows the user: the status line during each step and
// the messages at its end.
namespace tw::tofile {

inline const QString kConvertingToWav = QStringLiteral("Converting to wav file...");
inline const QString kConvertingToMp3 = QStringLiteral("Converting to mp3 file...");
inline const QString kFileWritten = QStringLiteral("File successfully written!");
inline const QString kCantOpenFile = QStringLiteral("Can't open the file!");
inline const QString kNothingToConvert = QStringLiteral("There is no text to convert.");
inline const QString kVoiceRefused =
    QStringLiteral("The voice refused the text: nothing was written.");
inline const QString kSubtitlesFailed =
    QStringLiteral("The audio file is written, but its subtitles could not be.");
inline const QString kFileIncomplete = QStringLiteral("The file could not be written completely.");

} // namespace tw::tofile
