#include "app/cli/SpeechOptions.h"

#include "speech/engine/CSpeechEngine.h"

#include <QFile>

#include <cstdio>

namespace tw::cli {

namespace {

bool parseInt(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

int findVoice(const VoiceCatalogue& catalogue, const QString& label)
{
    for (int i = 0; i < catalogue.size(); ++i) {
        if (catalogue.at(i).label.compare(label, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

bool ParseSpeechOptions(const QStringList& args, const QStringList& flagNames,
                        SpeechOptions* options, QString* error, const QStringList& valueNames)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            error->clear();
            return false;
        }
        if (arg == QLatin1String("--voice") || arg == QLatin1String("--rate") ||
            arg == QLatin1String("--volume") || valueNames.contains(arg)) {
            if (!hasValue) {
                *error = QStringLiteral("%1 needs a value").arg(arg);
                return false;
            }
            const QString value = args.at(++i);
            int number = 0;
            if (arg == QLatin1String("--voice")) {
                options->voice = value;
            } else if (arg == QLatin1String("--rate") || arg == QLatin1String("--volume")) {
                if (!parseInt(value, &number)) {
                    *error = QStringLiteral("%1 needs a whole number, not '%2'").arg(arg, value);
                    return false;
                }
                (arg == QLatin1String("--rate") ? options->rate : options->volume) = number;
            } else {
                options->values.insert(arg, value);
            }
        } else if (flagNames.contains(arg)) {
            options->flags.insert(arg);
        } else if (arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
            *error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        } else {
            options->inputs << arg;
        }
    }
    return true;
}

bool ReadInputText(const QString& path, QString* text, QString* error)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

bool PrepareEngine(CSpeechEngine& engine, const SpeechOptions& options, bool toFile, QString* error)
{
    const CSpeechEngine::InitResult init = engine.Initialise();
    if (!init.fatal.isEmpty()) {
        *error = init.fatal;
        return false;
    }
    if (engine.catalogue().isEmpty()) {
        *error = QStringLiteral("No voice is installed (install espeak-ng-data).");
        return false;
    }
    int index = engine.SavedVoiceIndex();
    if (!options.voice.isEmpty()) {
        index = findVoice(engine.catalogue(), options.voice);
        if (index < 0) {
            *error = QStringLiteral("No voice is labelled '%1' (see 'tellwick voices').")
                         .arg(options.voice);
            return false;
        }
    }
    const Sapi4SelectResult selected = engine.SelectEngine(index, toFile);
    if (!selected.ok) {
        *error = selected.message;
        return false;
    }
    const ProsodyState prosody = engine.ReadProsodyRanges();
    const int speed = options.rate.value_or(prosody.speed.position);
    const int volume = options.volume.value_or(prosody.volume.position);
    if (engine.engineKind() == kEngineKind4) {
        // Reading the ranges opened an engine only to measure it.
        engine.ReleaseSapi4Engine();
        engine.SelectEngine(index, toFile);
    }
    engine.ApplyProsody(prosody.pitch.position, speed, volume);
    return true;
}

} // namespace tw::cli
