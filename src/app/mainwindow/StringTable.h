#pragma once

#include <QString>

namespace tw {

// The program's string table. Tool bar commands carry "message\ntip": the
// part before the first line break describes the command, the part after it
// is the tooltip.
QString LoadString(int id);

// The tooltip of a command: the text after the first line break (the whole
// string when it has none), at most 79 characters.
QString ToolTipText(int id);

} // namespace tw
