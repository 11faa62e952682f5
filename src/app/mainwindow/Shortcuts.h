#pragma once

#include <QKeySequence>
#include <QList>

namespace tw {

// The keys of the main window's commands: the desktop's standard ones for
// Open, Save As, Close, Exit and Help, and function keys for the reading.
// The tool bar shows each beside its tooltip; the manual lists them.
struct CommandShortcut
{
    int commandId;
    QKeySequence keys;
};

QList<CommandShortcut> CommandShortcuts();
// The key of a command, or an empty sequence when it has none.
QKeySequence ShortcutOf(int commandId);
// "Open and add a document (Ctrl+O)": the tip with the command's key.
QString WithShortcut(const QString& tip, int commandId);

} // namespace tw
