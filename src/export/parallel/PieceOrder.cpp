/*
 * Turns a PieceOrder into the worker's command line and back. toArguments writes each field as a
 * "--name value" pair, and adds "--mp3" with nine comma-joined values only for an MP3.
 * fromArguments reads the pairs into a map and fills in defaults for absent names. It rejects an
 * odd list, a list without --voice, a number that does not parse, or a value out of range. The two
 * must agree on the names and on the order of the nine MP3 values.
 */
#include "export/parallel/PieceOrder.h"

#include <QMap>

namespace tw::parallel {

namespace {

// Booleans travel as "1" and "0"; the reader takes any nonzero number as true.
QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QStringList PieceOrder::toArguments() const
{
    // first and last travel even for a WAV, where the worker reads them only in its MP3 steps.
    QStringList args{QStringLiteral("--voice"),   voiceId,
                     QStringLiteral("--rate"),    QString::number(rate),
                     QStringLiteral("--volume"),  QString::number(volume),
                     QStringLiteral("--quality"), QString::number(wavQuality),
                     QStringLiteral("--first"),   flag(first),
                     QStringLiteral("--last"),    flag(last)};
    if (format == output::OutputFormat::Mp3) {
        // Order: frequency, bitrate, the six flags, then vbrQuality; fromArguments fills
        // v[0]..v[8] in the same order, e.g. "44100,128,1,0,0,0,1,1,4".
        const QStringList values{QString::number(mp3.frequency), QString::number(mp3.bitrate),
                                 flag(mp3.stereo),  flag(mp3.privateBit),
                                 flag(mp3.crc),     flag(mp3.copyright),
                                 flag(mp3.original), flag(mp3.vbr),
                                 QString::number(mp3.vbrQuality)};
        args << QStringLiteral("--mp3") << values.join(QLatin1Char(','));
    }
    return args;
}

std::optional<PieceOrder> PieceOrder::fromArguments(const QStringList& arguments, QString* error)
{
    QMap<QString, QString> values;
    // Each name is paired with the argument after it; a name given twice keeps its last value,
    // since QMap::insert replaces.
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2)
        values.insert(arguments[i], arguments[i + 1]);
    // A trailing argument without a value is skipped by the loop bound and rejected here; `error`
    // must not be null.
    if (arguments.size() % 2 != 0 || !values.contains(QStringLiteral("--voice"))) {
        *error = QStringLiteral("usage: tellwick-piece --voice ID --rate R --volume V "
                                "--quality Q --first 0|1 --last 0|1 [--mp3 F,B,S,P,C,C,O,V,Q]");
        return std::nullopt;
    }
    bool ok = true;
    // An absent name yields its fallback; a present one that does not parse clears `ok`, so the
    // range check below rejects the whole order.
    const auto number = [&](const QString& name, int fallback) {
        if (!values.contains(name))
            return fallback;
        bool good = false;
        const int value = values.value(name).toInt(&good);
        ok &= good;
        return value;
    };
    PieceOrder spec;
    spec.voiceId = values.value(QStringLiteral("--voice"));
    spec.rate = number(QStringLiteral("--rate"), 0);
    spec.volume = number(QStringLiteral("--volume"), 100);
    spec.wavQuality = number(QStringLiteral("--quality"), output::kVoiceOwnWavQuality);
    // Absent --first or --last default to 1, so an order without them describes a piece that is
    // the whole text.
    spec.first = number(QStringLiteral("--first"), 1) != 0;
    spec.last = number(QStringLiteral("--last"), 1) != 0;
    if (values.contains(QStringLiteral("--mp3"))) {
        const QStringList parts = values.value(QStringLiteral("--mp3")).split(QLatin1Char(','));
        // "44100,128" has two parts and fails here with its own message, before any number is
        // parsed.
        if (parts.size() != 9) {
            *error = QStringLiteral("--mp3 takes nine values");
            return std::nullopt;
        }
        int v[9] = {};
        for (int i = 0; i < 9; ++i) {
            bool good = false;
            v[i] = parts[i].toInt(&good);
            ok &= good;
        }
        // The format becomes Mp3 only when --mp3 is present; otherwise it stays at the struct's
        // Wav default.
        spec.format = output::OutputFormat::Mp3;
        spec.mp3 = output::Mp3Settings{v[0],      v[1],      v[2] != 0, v[3] != 0, v[4] != 0,
                                       v[5] != 0, v[6] != 0, v[7] != 0, v[8]};
    }
    // The check comes after all parsing, so a bad number anywhere, including among the MP3 values,
    // gives this one message; the MP3 values are checked for parsing only, not for range.
    if (!ok || spec.rate < -10 || spec.rate > 10 || spec.volume < 0 || spec.volume > 100 ||
        !output::isWavQualityIndex(spec.wavQuality)) {
        *error = QStringLiteral("a value out of range");
        return std::nullopt;
    }
    return spec;
}

} // namespace tw::parallel
