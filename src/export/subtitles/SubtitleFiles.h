#pragma once

#include "export/subtitles/SubtitleLines.h"

#include <QString>

// The two subtitle formats players read beside an audio file: LRC (lyrics,
// "[mm:ss.xx]text" per line) and SubRip (.srt, numbered cues with start and
// end). Both are written as UTF-8 with "\n" line breaks.
namespace tw::subtitles {

// "[ti:title]" and "[ar:artist]" head the LRC when given.
QString FormatLrc(const std::vector<SubtitleLine>& lines, const QString& title,
                  const QString& artist);
QString FormatSrt(const std::vector<SubtitleLine>& lines);

struct SubtitleRequest
{
    QString audioPath; // the subtitles take its name with ".lrc" / ".srt"
    int kinds = 0;     // output::SubtitleKinds
    QString title;
    QString artist;
};

// Writes the files the request asks for (each complete or not at all).
// False with `error` naming the file that could not be written.
bool WriteSubtitleFiles(const SubtitleRequest& request, const std::vector<SubtitleLine>& lines,
                        QString* error);

} // namespace tw::subtitles
