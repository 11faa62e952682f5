#pragma once

#include <QString>

#include <optional>

namespace tw {
class CSpeechEngine;
}

namespace tw::cli {

class VerbParser;

// Options shared by the verbs that speak or render.
struct SpeechOptions
{
    QString voice;
    std::optional<int> rate;
    std::optional<int> volume;
};

// --voice LABEL, --rate N and --volume N on the verb's parser.
void AddSpeechOptions(VerbParser& parser);
// Takes them from a parsed command line; false with `error` set when a
// number is not a whole number.
bool TakeSpeechOptions(VerbParser& parser, SpeechOptions* options, QString* error);

// Opens the engine layer, selects the voice and applies rate and volume.
// ExitOk, ExitFailure, or ExitUsage when --rate or --volume is out of the
// voice's range; `error` says why. `voiceName`, when given, receives the
// selected voice's label without its kind suffix (" (SAPI5)").
int PrepareEngine(CSpeechEngine& engine, const SpeechOptions& options, bool toFile,
                   QString* error, QString* voiceName = nullptr);

} // namespace tw::cli
