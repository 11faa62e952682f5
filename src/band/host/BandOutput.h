#pragma once

#include "band/handoff/OutputRecord.h"
#include "export/settings/OutputChoices.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The band's output settings as its dialog (the extension's options page)
// sees them, and the file a rendering writes.
namespace tw::band {

// The dialog's positions for the seven stored values: the rules of the main
// program's output dialog (a value naming no list entry selects the
// default, an empty folder gives the Documents folder).
output::OutputChoices choicesFromRecord(const handoff::OutputRecord& record,
                                        const std::optional<output::WavFormat>& voiceFormat,
                                        const QString& defaultFolder);
// What the dialog's OK stores: positions, and the listed Hz and kbit/s.
handoff::OutputRecord recordFromChoices(const output::OutputChoices& choices);

QJsonObject choicesToJson(const output::OutputChoices& choices);
// The Output object of a message over `base`; nothing when a field has the
// wrong type or names no list entry.
std::optional<output::OutputChoices> choicesFromJson(const QJsonObject& json,
                                                     const output::OutputChoices& base);
// Every list of the dialog, in order.
QJsonObject choiceListsJson();

// A file name made from a page title that stays a name: no folder
// separators, no control characters, no leading dots (so neither "." nor
// ".." nor a hidden file), at most 200 bytes of UTF-8; "Untitled" when
// nothing is left.
QString safeFileName(const QString& title);

// folder + "/" + the safe name + ".wav" or ".mp3"; empty when the folder is
// not an absolute path.
QString renderPath(const QString& folder, const QString& title, output::OutputFormat format);

} // namespace tw::band
