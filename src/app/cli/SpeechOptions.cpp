/*
 * Adds the shared voice, rate and volume options to a verb's parser and reads them back. It
 * prepares the speech engine: initialise it, pick the saved or named voice, select it, check the
 * options against its ranges, then apply prosody.
 */
#include "app/cli/SpeechOptions.h"

#include "export/tofile/SpeakToFile.h"

#include "app/cli/OptionChecks.h"
#include "app/cli/VerbParser.h"
#include "app/cli/Verbs.h"
#include "speech/engine/CSpeechEngine.h"

namespace tw::cli {

namespace {

int findVoice(const VoiceCatalogue& catalogue, const QString& label)
{
    for (int i = 0; i < catalogue.size(); ++i) {
        // Labels match regardless of case, and the first match wins; -1 when no label matches.
        if (catalogue.at(i).label.compare(label, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

void AddSpeechOptions(VerbParser& parser)
{
    parser.addValueOption({QStringLiteral("voice")}, QStringLiteral("LABEL"));
    parser.addValueOption({QStringLiteral("rate")}, QStringLiteral("N"));
    parser.addValueOption({QStringLiteral("volume")}, QStringLiteral("N"));
}

bool TakeSpeechOptions(VerbParser& parser, SpeechOptions* options, QString* error)
{
    options->voice = parser.value(QStringLiteral("voice"));
    // Rate is read before volume, and the first one that fails leaves the parser's message in
    // error.
    if (parser.intValue(QStringLiteral("rate"), &options->rate) &&
        parser.intValue(QStringLiteral("volume"), &options->volume))
        return true;
    *error = parser.error();
    return false;
}

int PrepareEngine(CSpeechEngine& engine, const SpeechOptions& options, bool toFile, QString* error,
                  QString* voiceName)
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
    // Without --voice the saved voice's index is used as it is; only a given label is looked up.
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
    // Options that were not given keep the voice's current slider positions, and pitch always
    // keeps its position.
    const int speed = options.rate.value_or(prosody.speed.position);
    const int volume = options.volume.value_or(prosody.volume.position);
    // For this engine kind the engine is released and the voice selected again before prosody is
    // applied.
    if (engine.engineKind() == kEngineKind4) {
        // Reading the ranges opened an engine only to measure it.
        engine.ReleaseSapi4Engine();
        engine.SelectEngine(index, toFile);
    }
    engine.ApplyProsody(prosody.pitch.position, speed, volume);
    // The label comes from the same catalogue index that was selected.
    if (voiceName)
        *voiceName = tofile::VoiceNameForTags(engine.catalogue().at(index).label);
    return ExitOk;
}

} // namespace tw::cli
