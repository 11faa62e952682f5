#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tw::cli {

class VerbParser;

// "lrc", "srt", "lrc,srt" (any order, any case) as SubtitleKinds.
std::optional<int> SubtitleKindsOf(const QString& text);

// A render into a folder ("-o DIR/", or an existing folder) rather than of
// one file into one output file. Several inputs need one.
bool IsBatchRender(const QString& output);

// The output's name in the folder for an input: its file name with the
// extension replaced, every character a file name cannot hold (or that
// would lead out of the folder) replaced by "_"; "untitled" when nothing
// is left. Names already `taken` get " (2)", " (3)", ...
QString BatchOutputName(const QString& input, const QString& extension, const QStringList& taken);

// Renders each input into `folder`, several at a time: each file is one
// `tellwick render` of this program. A progress line per file on a
// terminal, a summary at the end; a failed file does not stop the others
// and makes the status ExitFailure.
int RunRenderBatch(const VerbParser& parser, const QStringList& inputs, const QString& folder,
                   const QString& usage);

} // namespace tw::cli
