#include "app/cli/SpeechOptions.h"

#include "app/cli/OptionChecks.h"
#include "app/cli/Verbs.h"
#include "speech/engine/CSpeechEngine.h"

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

int PrepareEngine(CSpeechEngine& engine, const SpeechOptions& options, bool toFile, QString* error)
{
    const CSpeechEngine::InitResult init = engine.Initialise();
    if (!init.fatal.isEmpty()) {
        *error = init.fatal;
        return ExitFailure;
    }
    if (engine.catalogue().isEmpty()) {
        *error = QStringLiteral("No voice is installed (install espeak-ng-data).");
        return ExitFailure;
    }
    int index = engine.SavedVoiceIndex();
    if (!options.voice.isEmpty()) {
        index = findVoice(engine.catalogue(), options.voice);
        if (index < 0) {
            *error = QStringLiteral("No voice is labelled '%1' (see 'tellwick voices').")
                         .arg(options.voice);
            return ExitFailure;
        }
    }
    const Sapi4SelectResult selected = engine.SelectEngine(index, toFile);
    if (!selected.ok) {
        *error = selected.message;
        return ExitFailure;
    }
    const ProsodyState prosody = engine.ReadProsodyRanges();
    if (!CheckProsodyOptions(options, prosody, error))
        return ExitUsage;
    const int speed = options.rate.value_or(prosody.speed.position);
    const int volume = options.volume.value_or(prosody.volume.position);
    if (engine.engineKind() == kEngineKind4) {
        // Reading the ranges opened an engine only to measure it.
        engine.ReleaseSapi4Engine();
        engine.SelectEngine(index, toFile);
    }
    engine.ApplyProsody(prosody.pitch.position, speed, volume);
    return ExitOk;
}

} // namespace tw::cli
