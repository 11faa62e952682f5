/*
 * Formats timed subtitle lines as LRC and SubRip text and writes the requested files next to the
 * audio. WriteSubtitleFiles derives each file name with withExtension, formats the text, and saves
 * it through QSaveFile, stopping at the first failure.
 */
#include "export/subtitles/SubtitleFiles.h"

#include "export/settings/OutputRules.h"
#include "export/settings/OutputSettings.h"

#include <QSaveFile>

namespace tw::subtitles {

namespace {

// A line break inside a text would end an LRC line or an SRT cue early.
QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString lrcTime(qint64 ms)
{
    // Rounds to the nearest centisecond. 65 432 ms gives 6543, shown as [01:05.43]; minutes are
    // not wrapped, so past an hour they read 60 and up.
    const qint64 centis = (ms + 5) / 10;
    return QStringLiteral("[%1:%2.%3]")
        .arg(centis / 6000, 2, 10, QLatin1Char('0'))
        .arg(centis / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(centis % 100, 2, 10, QLatin1Char('0'));
}

QString srtTime(qint64 ms)
{
    // Truncates rather than rounds. 3 723 004 ms gives 01:02:03,004.
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

bool writeFile(const QString& path, const QString& content, QString* error)
{
    // QSaveFile replaces the target only at commit, so a failed open, write or commit leaves any
    // earlier file untouched.
    QSaveFile file(path);
    const QByteArray bytes = content.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

QString FormatLrc(const std::vector<SubtitleLine>& lines, const QString& title,
                  const QString& artist)
{
    QString lrc;
    if (!title.isEmpty())
        lrc += QStringLiteral("[ti:%1]\n").arg(oneLine(title));
    if (!artist.isEmpty())
        lrc += QStringLiteral("[ar:%1]\n").arg(oneLine(artist));
    for (const SubtitleLine& line : lines)
        lrc += lrcTime(line.startMs) + oneLine(line.text) + QLatin1Char('\n');
    return lrc;
}

QString FormatSrt(const std::vector<SubtitleLine>& lines)
{
    QString srt;
    int number = 0;
    for (const SubtitleLine& line : lines) {
        // Cues are numbered from 1, and each is followed by a blank line.
        srt += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                   .arg(++number)
                   .arg(srtTime(line.startMs), srtTime(line.endMs), oneLine(line.text));
    }
    return srt;
}

bool WriteSubtitleFiles(const SubtitleRequest& request, const std::vector<SubtitleLine>& lines,
                        QString* error)
{
    // LRC is written first; if it fails the function returns before SRT is attempted.
    if ((request.kinds & output::kLrcSubtitles) &&
        !writeFile(output::withExtension(request.audioPath, QStringLiteral(".lrc")),
                   FormatLrc(lines, request.title, request.artist), error))
        return false;
    if ((request.kinds & output::kSrtSubtitles) &&
        !writeFile(output::withExtension(request.audioPath, QStringLiteral(".srt")),
                   FormatSrt(lines), error))
        return false;
    return true;
}

} // namespace tw::subtitles
