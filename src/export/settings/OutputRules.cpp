#include "export/settings/OutputRules.h"

namespace tw::output {

namespace {

QString withLastThreeReplaced(const QString& path, QLatin1String ending)
{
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

bool mp3ListsEnabled(int formatPosition)
{
    return formatPosition != static_cast<int>(OutputFormat::Wav);
}

QString extensionFor(int formatPosition)
{
    return mp3ListsEnabled(formatPosition) ? QStringLiteral(".mp3") : QStringLiteral(".wav");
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
    return (1 << speedIndex) * 256;
}

} // namespace tw::output
