#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tw {
class CSpeechEngine;
}

namespace tw::cli {

// Options shared by the verbs that speak or render.
struct SpeechOptions
{
    QString voice;
    std::optional<int> rate;
    std::optional<int> volume;
    QSet<QString> flags;          // flags without a value the verb accepts
    QMap<QString, QString> values; // other --name VALUE options the verb accepts
    QStringList inputs;
};

// Parses `args`; `flagNames` and `valueNames` are the verb's own options.
// False with `error` set on a usage error, false with `error` empty for
// --help.
bool ParseSpeechOptions(const QStringList& args, const QStringList& flagNames,
                        SpeechOptions* options, QString* error,
                        const QStringList& valueNames = {});

// Opens the engine layer, selects the voice and applies rate and volume.
// ExitOk, ExitFailure, or ExitUsage when --rate or --volume is out of the
// voice's range; `error` says why.
int PrepareEngine(CSpeechEngine& engine, const SpeechOptions& options, bool toFile,
                   QString* error);

} // namespace tw::cli
