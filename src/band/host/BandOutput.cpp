/*
 * Converts the band's output settings between three shapes: the stored record of six numbers and a
 * folder, the dialog's list positions, and the JSON objects exchanged with the browser.
 * choicesFromRecord and recordFromChoices map between record and positions, turning frequency and
 * bitrate into their listed numbers and back. choicesToJson and choicesFromJson carry positions in
 * messages, and choicesFromJson checks each one against the length of its list. choiceListsJson
 * sends the lists themselves, and safeFileName with renderPath turn a page title and a folder into
 * the path of a rendered file.
 */
#include "band/host/BandOutput.h"

#include "export/settings/OutputLists.h"
#include "export/settings/OutputRules.h"

#include <QDir>
#include <QJsonArray>

namespace tw::band {

namespace {

// A value is kept only when it indexes a list of `size` entries. For example, 7 with size 3 gives
// the fallback, and so does any negative value.
int positionOrDefault(int value, qsizetype size, int fallback)
{
    return value >= 0 && value < size ? value : fallback;
}

int numberAt(const QStringList& list, int position)
{
    // The entry's text is read as an integer, so a position out of range or an entry that is not a
    // number gives 0.
    return position >= 0 && position < list.size() ? list.at(position).toInt() : 0;
}

QJsonArray toArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// An integer field within [low, high); absent keeps `current`.
bool readPosition(const QJsonObject& json, const QString& key, int low, qsizetype high, int* current)
{
    // An absent key keeps the caller's value, which lets a partial object leave the base
    // untouched.
    if (!json.contains(key))
        return true;
    const QJsonValue value = json.value(key);
    // Qt holds every JSON number as a double, so a string or bool here fails the whole parse.
    if (!value.isDouble())
        return false;
    // The range is checked before the fraction: a huge number has no
    // integer to compare with.
    const double number = value.toDouble();
    // With low 0 and high 3, 2.0 passes, 2.5 fails the integer test and 3 fails the range. The
    // negated comparison also rejects NaN.
    if (!(number >= low && number < double(high)) || number != double(qint64(number)))
        return false;
    *current = int(number);
    return true;
}

} // namespace

output::OutputChoices choicesFromRecord(const handoff::OutputRecord& record,
                                        const std::optional<output::WavFormat>& voiceFormat,
                                        const QString& defaultFolder)
{
    using namespace output;
    OutputChoices choices;
    // The record's numbers are read at indices 0 to 5, so it must hold at least six values.
    const auto& n = record.numbers;
    choices.format = positionOrDefault(n[0], formatNames().size(), 0);
    if (voiceFormat) {
        const int own = wavQualityIndexOf(*voiceFormat);
        // The WAV position is set only when a voice format is known, otherwise the choice keeps
        // its own default. The fallback is that format's quality index, or 0 when the list lacks
        // it.
        choices.wavQuality = positionOrDefault(n[1], kWavQualityCount, own >= 0 ? own : 0);
    }
    choices.speed = positionOrDefault(n[2], writeSpeedNames().size(), kDefaultWriteSpeed);
    // The record stores a frequency in Hz, not a position. A value of -1, or one no list entry
    // carries, gives the default position.
    const int freq = n[3] == -1 ? -1 : frequencyPositionOf(n[3]);
    choices.frequency = freq >= 0 ? freq : kDefaultFrequencyPosition;
    // Stored in kbit/s, with the same -1 and not-listed fallback as the frequency.
    const int bitrate = n[4] == -1 ? -1 : bitratePositionOf(n[4]);
    choices.bitrate = bitrate >= 0 ? bitrate : kDefaultBitratePosition;
    choices.channel = positionOrDefault(n[5], channelNames().size(), 0);
    choices.folder = record.folder.isEmpty() ? defaultFolder : record.folder;
    return choices;
}

handoff::OutputRecord recordFromChoices(const output::OutputChoices& choices)
{
    handoff::OutputRecord record;
    // This is the inverse of choicesFromRecord. Positions are stored as they are, except frequency
    // and bitrate, which store the number of the listed entry: a position whose entry reads 22050
    // stores 22050.
    record.numbers = {choices.format,
                      choices.wavQuality,
                      choices.speed,
                      numberAt(output::frequencyNames(), choices.frequency),
                      numberAt(output::bitrateNames(), choices.bitrate),
                      choices.channel};
    record.folder = choices.folder;
    return record;
}

QJsonObject choicesToJson(const output::OutputChoices& choices)
{
    // These keys match choicesFromJson and choiceListsJson, and frequency and bitrate travel as
    // positions here, unlike in the record.
    return {{QStringLiteral("format"), choices.format},
            {QStringLiteral("wav"), choices.wavQuality},
            {QStringLiteral("speed"), choices.speed},
            {QStringLiteral("freq"), choices.frequency},
            {QStringLiteral("bitrate"), choices.bitrate},
            {QStringLiteral("channel"), choices.channel},
            {QStringLiteral("folder"), choices.folder}};
}

std::optional<output::OutputChoices> choicesFromJson(const QJsonObject& json,
                                                     const output::OutputChoices& base)
{
    using namespace output;
    // Starting from `base` means absent fields keep their values.
    OutputChoices choices = base;
    // The && chain stops at the first bad field, and the partly updated copy is then dropped. The
    // "wav" field alone accepts -1 as its lowest value.
    const bool ok =
        readPosition(json, QStringLiteral("format"), 0, formatNames().size(), &choices.format) &&
        readPosition(json, QStringLiteral("wav"), -1, kWavQualityCount, &choices.wavQuality) &&
        readPosition(json, QStringLiteral("speed"), 0, writeSpeedNames().size(), &choices.speed) &&
        readPosition(json, QStringLiteral("freq"), 0, frequencyNames().size(), &choices.frequency) &&
        readPosition(json, QStringLiteral("bitrate"), 0, bitrateNames().size(), &choices.bitrate) &&
        readPosition(json, QStringLiteral("channel"), 0, channelNames().size(), &choices.channel);
    if (!ok)
        return std::nullopt;
    // Any string is taken, even an empty one; renderPath later refuses a folder that is not
    // absolute.
    if (json.contains(QStringLiteral("folder"))) {
        if (!json.value(QStringLiteral("folder")).isString())
            return std::nullopt;
        choices.folder = json.value(QStringLiteral("folder")).toString();
    }
    return choices;
}

QJsonObject choiceListsJson()
{
    using namespace output;
    // The keys are those of choicesToJson without the folder, so each position indexes the array
    // under the same key.
    return {{QStringLiteral("format"), toArray(formatNames())},
            {QStringLiteral("wav"), toArray(wavQualityNames())},
            {QStringLiteral("speed"), toArray(writeSpeedNames())},
            {QStringLiteral("freq"), toArray(frequencyNames())},
            {QStringLiteral("bitrate"), toArray(bitrateNames())},
            {QStringLiteral("channel"), toArray(channelNames())}};
}

QString safeFileName(const QString& title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        // Separators, C0 controls, DEL and C1 controls become underscores one for one, so the name
        // keeps its length.
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            name += QLatin1Char('_');
        else
            name += c;
    }
    name = name.trimmed();
    qsizetype lead = 0;
    // After trimming, leading dots and spaces are dropped: "  ..hidden" becomes "hidden".
    while (lead < name.size() && (name[lead] == QLatin1Char('.') || name[lead].isSpace()))
        ++lead;
    name.remove(0, lead);
    // Room for the extension within the system's 255-byte name limit, cut
    // between characters.
    while (name.toUtf8().size() > 200) {
        // Each pass cuts one UTF-16 unit and encodes the name again. A high surrogate left at the
        // end means a pair was split, so it goes too.
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    name = name.trimmed();
    // A title such as "..." leaves nothing and becomes "Untitled".
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

QString renderPath(const QString& folder, const QString& title, output::OutputFormat format)
{
    // An empty result tells callers that the folder cannot be used.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    // cleanPath removes doubled separators and a trailing slash before the name is joined on.
    return output::buildOutputPath(QDir::cleanPath(folder), safeFileName(title),
                                   output::extensionFor(int(format)));
}

} // namespace tw::band
