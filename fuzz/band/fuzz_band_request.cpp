// libFuzzer entry for what lumbra takes from a request's body: the output
// settings it would store and the file it would write. Whatever the title
// or file name, the file lies directly inside the chosen folder under a
// name that is neither hidden nor empty; choices are inside their lists.
#include "band/host/BandOutput.h"
#include "export/settings/OutputLists.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QJsonObject body = document.object();
    const output::OutputChoices base;
    const auto choices = band::choicesFromJson(body.value(QStringLiteral("output")).toObject(), base);
    if (choices) {
        if (choices->format < 0 || choices->format >= output::formatNames().size() ||
            choices->frequency < 0 || choices->frequency >= output::frequencyNames().size() ||
            choices->bitrate < 0 || choices->bitrate >= output::bitrateNames().size() ||
            choices->channel < 0 || choices->channel >= output::channelNames().size() ||
            choices->wavQuality < -1 || choices->wavQuality >= output::kWavQualityCount)
            __builtin_trap();
        (void)band::recordFromChoices(*choices);
    }
    const QString folder = QStringLiteral("/base/folder");
    for (const QString& key : {QStringLiteral("title"), QStringLiteral("fileName")}) {
        const QString path = band::renderPath(folder, body.value(key).toString(), output::OutputFormat::Mp3);
        const QFileInfo info(path);
        if (QDir::cleanPath(path) != path || info.path() != folder || info.fileName().startsWith(u'.') ||
            info.fileName() == QStringLiteral(".mp3") || info.fileName().toUtf8().size() > 255)
            __builtin_trap();
    }
    return 0;
}
