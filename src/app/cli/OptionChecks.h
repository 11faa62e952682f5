#pragma once

#include <QString>

namespace tw {
struct ProsodyState;
}

namespace tw::cli {

struct SpeechOptions;

// Checks --rate and --volume against the ranges of the chosen voice (they
// differ between the two kinds of voice, so they are known only once the
// voice is selected). False with `error` naming the option and the range.
bool CheckProsodyOptions(const SpeechOptions& options, const ProsodyState& ranges, QString* error);

// Refuses an output that is the input file itself (also through a symbolic
// or hard link): writing it would destroy the text before it is read.
bool CheckOutputIsNotInput(const QString& input, const QString& output, QString* error);

} // namespace tw::cli
