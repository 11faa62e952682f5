/*
 * Maps command ids to their keys in one fixed list; ShortcutOf scans that list and WithShortcut
 * appends the key found, in the platform's native spelling, to a tooltip.
 */
#include "app/mainwindow/Shortcuts.h"

#include "app/mainwindow/CommandIds.h"

namespace tw {

QList<CommandShortcut> CommandShortcuts()
{
    return {
        {ID_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_SAVE_AS, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {ID_CLOSE, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {ID_SPEAK, QKeySequence(Qt::Key_F5)},
        {ID_PAUSE, QKeySequence(Qt::Key_F6)},
        {ID_STOP, QKeySequence(Qt::Key_F7)},
        {ID_HELP, QKeySequence(Qt::Key_F1)},
        {ID_EXIT, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
}

QKeySequence ShortcutOf(int commandId)
{
    // The list is rebuilt on every call and scanned in order, so if an id appeared twice the first
    // entry would win.
    for (const CommandShortcut& shortcut : CommandShortcuts()) {
        if (shortcut.commandId == commandId)
            return shortcut.keys;
    }
    return {};
}

QString WithShortcut(const QString& tip, int commandId)
{
    const QKeySequence keys = ShortcutOf(commandId);
    // ID_TO_FILE, for one, has no entry, so its tip comes back unchanged.
    if (keys.isEmpty())
        return tip;
    // For example, tip "Speak" with ID_SPEAK gives "Speak (F5)".
    return QStringLiteral("%1 (%2)").arg(tip, keys.toString(QKeySequence::NativeText));
}

} // namespace tw
