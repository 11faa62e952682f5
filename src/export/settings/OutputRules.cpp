/*
 * Decides which output lists apply to a voice kind and a format position, and derives every file
 * name of a conversion from the output path. wavPathFor and mp3PathFor build the intermediate file
 * names, withExtension builds the subtitle names, and realTimeValueForSpeed turns a stored speed
 * index into a Flite destination value.
 */
#include "export/settings/OutputRules.h"

namespace tw::output {

namespace {

QString withLastThreeReplaced(const QString& path, QLatin1String ending)
{
    // Replaces exactly three characters whatever they are, so "a.mp3" gives "a.wav" but "a.opus"
    // would give "a.owav". A path of three characters or fewer becomes just the ending.
    return path.left(qMax(0, path.size() - 3)) + ending;
}

} // namespace

bool wavQualityListEnabled(VoiceKind kind)
{
    return kind == VoiceKind::Sapi5;
}

bool writeSpeedListEnabled(VoiceKind kind)
{
    return !wavQualityListEnabled(kind);
}

bool qualityEnabled(int formatPosition)
{
    return formatPosition >= static_cast<int>(OutputFormat::OggVorbis) &&
           formatPosition <= static_cast<int>(OutputFormat::Flac);
}

bool mp3ListsEnabled(int formatPosition)
{
    // True for 1 and for any position outside 0..4, negatives included.
    return formatPosition != static_cast<int>(OutputFormat::Wav) && !qualityEnabled(formatPosition);
}

QString extensionFor(int formatPosition)
{
    switch (formatPosition) {
    case static_cast<int>(OutputFormat::Wav):
        return QStringLiteral(".wav");
    case static_cast<int>(OutputFormat::OggVorbis):
        return QStringLiteral(".ogg");
    case static_cast<int>(OutputFormat::Opus):
        return QStringLiteral(".opus");
    case static_cast<int>(OutputFormat::Flac):
        return QStringLiteral(".flac");
    default:
        return QStringLiteral(".mp3");
    }
}

std::optional<OutputFormat> formatOfPath(const QString& path)
{
    // Tries the extensions of positions 0..4 in turn against the end of the path.
    for (int position = 0; position <= static_cast<int>(OutputFormat::Flac); ++position) {
        if (path.endsWith(extensionFor(position), Qt::CaseInsensitive))
            return static_cast<OutputFormat>(position);
    }
    return std::nullopt;
}

QString withExtension(const QString& outputPath, const QString& extension)
{
    const qsizetype slash = outputPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = outputPath.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the first character of the last path component, so ".lrc" or a dot
    // inside a folder name gets the extension appended instead of being cut.
    const QString stem = dot > slash + 1 ? outputPath.left(dot) : outputPath;
    return stem + extension;
}

QString buildOutputPath(const QString& folder, const QString& fileName, const QString& extension)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + fileName + extension;
}

QString wavPathFor(const QString& outputPath)
{
    const std::optional<OutputFormat> format = formatOfPath(outputPath);
    // ".opus" and ".flac" have four letters, which the three-letter replacement below would
    // mangle.
    if (format == OutputFormat::Opus || format == OutputFormat::Flac)
        return withExtension(outputPath, QStringLiteral(".wav"));
    return withLastThreeReplaced(outputPath, QLatin1String("wav"));
}

QString mp3PathFor(const QString& wavPath)
{
    return withLastThreeReplaced(wavPath, QLatin1String("mp3"));
}

int realTimeValueForSpeed(int speedIndex)
{
    // 2^index for a negative index is below 1 and truncates to 0; from 8 up
    // the factor is a multiple of 256.
    if (speedIndex < 0 || speedIndex >= 8)
        return 0;
    // Index 7 gives 128 × 256 = 32768 (0x8000); index 0 gives 256.
    return (1 << speedIndex) * 256;
}

} // namespace tw::output
