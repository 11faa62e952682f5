#pragma once

#include "documents/widgets/ReadingStatus.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QStringList>
#include <memory>

class QMenu;
class QMimeData;

namespace tw {

// The editor of one document: plain text, lines wrapped at the right edge,
// no horizontal scroll bar, no border, and the selection kept visible when
// the focus is elsewhere (the spoken word is shown as the selection).
class CDocEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CDocEditor(ReadingStatusFn readingStatus, QWidget* parent = nullptr);

    // Set when this editor put text on the clipboard itself, so that the
    // clipboard watcher does not offer the user's own copy back.
    bool ownCopy() const { return m_bOwnCopy; }
    // Reads the marker and clears it (the watcher's one call per change).
    bool takeOwnCopy();
    void clearOwnCopy() { m_bOwnCopy = false; }

    // Carries out an editing command (undo, cut, copy, paste, clear).
    // Returns false for any other command id.
    bool HandleCommand(int commandId);

    // The context menu with its items, icons and the states of this moment.
    // Each action's data() is its command id.
    std::unique_ptr<QMenu> CreateContextMenu();
    // What choosing `commandId` in the context menu does: editing commands
    // here, reading commands out through commandRequested.
    void DispatchMenuCommand(int commandId);

    // The local files a drop or paste carries (none for plain text).
    static QStringList DroppedFiles(const QMimeData* data);

    // Takes the font and colours of the settings, read now.
    void ApplySettingsFont();

Q_SIGNALS:
    void commandRequested(int commandId);
    // Files were dropped on the editor (or pasted as files): open them.
    void filesDropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool copyWouldPlaceText() const;
    bool cutWouldPlaceText() const;
    void applyColors();

    ReadingStatusFn m_readingStatus;
    bool m_bOwnCopy = false;
    bool m_hasSettingsFont = false;
    QFont m_settingsFont;
};

} // namespace tw
