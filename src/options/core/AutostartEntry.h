#pragma once

#include <QString>

namespace tw {

// Starting the program at login goes through the XDG autostart entry
// ~/.config/autostart/tellwick.desktop (under $XDG_CONFIG_HOME when set).
QString AutostartEntryPath();

// The Exec value that starts `programPath` hidden: the path in double
// quotes followed by " /minimize", escaped as a desktop entry requires, so
// a path with quotes, '$', '%' or backslashes still names the same file.
QString AutostartExecValue(const QString& programPath);

// The entry's Exec value, empty when there is no entry or no Exec line.
QString ReadAutostartExec(const QString& entryPath);

enum class AutostartResult {
    Written,   // the entry was created or completed
    LeftAlone, // an entry with a non-empty Exec was there already
    Removed,   // login start is off and the entry is gone
    Failed,    // the folder or file could not be written or removed
};

// Login on: writes the entry unless one with a non-empty Exec exists (even
// one naming another program, which is left as it is). Login off: removes it.
AutostartResult UpdateAutostartEntry(bool login, const QString& programPath,
                                     const QString& entryPath = AutostartEntryPath());

} // namespace tw
