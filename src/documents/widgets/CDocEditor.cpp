#include "documents/widgets/CDocEditor.h"

#include "skin/widgets/CCoolMenu.h"
#include "documents/widgets/DocumentIcons.h"
#include "documents/widgets/EditorCommands.h"
#include "documents/widgets/EditorFont.h"
#include "platform/settings/Profile.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace tw {

namespace {

bool isCopyKey(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Copy) ||
           (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C);
}

bool isCutKey(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Cut) ||
           (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_X);
}

bool clipboardHoldsText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

QAction* addCommand(QMenu& menu, const QString& text, int id, const QIcon& icon = QIcon())
{
    QAction* action = menu.addAction(icon, text);
    action->setData(id);
    return action;
}

} // namespace

CDocEditor::CDocEditor(ReadingStatusFn readingStatus, QWidget* parent)
    : QPlainTextEdit(parent), m_readingStatus(std::move(readingStatus))
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Tab and Shift+Tab move the focus on, as in a dialog's multi-line
    // edit; Ctrl+Tab still reaches the tabs.
    setTabChangesFocus(true);
    // The focused editor is marked by a frame in the highlight colour; the
    // frame is there (in the background colour) without the focus too, so
    // the text does not move when the focus comes and goes.
    setStyleSheet(QStringLiteral("tw--CDocEditor { border: 2px solid palette(base); }"
                                 "tw--CDocEditor:focus { border: 2px solid palette(highlight); }"));
    applyColors();
    hide();
}

QStringList CDocEditor::DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// Files dropped on the editor open as documents instead of landing in
// the text as their names.
bool CDocEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return !DroppedFiles(source).isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
}

void CDocEditor::insertFromMimeData(const QMimeData* source)
{
    const QStringList files = DroppedFiles(source);
    if (!files.isEmpty()) {
        Q_EMIT filesDropped(files);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

bool CDocEditor::takeOwnCopy()
{
    const bool was = m_bOwnCopy;
    m_bOwnCopy = false;
    return was;
}

// The marker is set only when the clipboard will really change: a marker
// left standing by a copy of nothing would swallow the user's next copy in
// another program.
bool CDocEditor::copyWouldPlaceText() const
{
    return textCursor().hasSelection();
}

bool CDocEditor::cutWouldPlaceText() const
{
    return textCursor().hasSelection() && !isReadOnly();
}

bool CDocEditor::HandleCommand(int commandId)
{
    switch (static_cast<EditorCommand>(commandId)) {
    case EditorCommand::Undo:
        if (!isReadOnly())
            undo();
        return true;
    case EditorCommand::Cut:
        if (cutWouldPlaceText()) {
            m_bOwnCopy = true;
            cut();
        }
        return true;
    case EditorCommand::Copy:
        if (copyWouldPlaceText()) {
            m_bOwnCopy = true;
            copy();
        }
        return true;
    case EditorCommand::Paste:
        if (!isReadOnly())
            paste();
        return true;
    case EditorCommand::Clear:
        if (!isReadOnly()) {
            QTextCursor cursor = textCursor();
            cursor.removeSelectedText();
            setTextCursor(cursor);
        }
        return true;
    }
    return false;
}

std::unique_ptr<QMenu> CDocEditor::CreateContextMenu()
{
    const ReadingStatus reading = m_readingStatus ? m_readingStatus() : ReadingStatus{};
    const bool busy = reading.speaking || reading.toFile;
    const bool hasSelection = textCursor().hasSelection();

    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("menu%1").arg(kEditorContextMenuId));
    addCommand(*menu, QStringLiteral("Undo"), commandId(EditorCommand::Undo))
        ->setEnabled(document()->isUndoAvailable() && !isReadOnly());
    menu->addSeparator();
    addCommand(*menu, QStringLiteral("Cut"), commandId(EditorCommand::Cut))
        ->setEnabled(hasSelection && !isReadOnly());
    addCommand(*menu, QStringLiteral("Copy"), commandId(EditorCommand::Copy))
        ->setEnabled(hasSelection);
    addCommand(*menu, QStringLiteral("Paste"), commandId(EditorCommand::Paste))
        ->setEnabled(clipboardHoldsText() && !isReadOnly());
    menu->addSeparator();
    addCommand(*menu, QStringLiteral("Speak Entire Document"),
               commandId(ReadingCommand::SpeakEntireDocument), SpeakIcon())
        ->setEnabled(!busy);
    addCommand(*menu, QStringLiteral("Speak from Current Cursor"),
               commandId(ReadingCommand::SpeakFromCursor))
        ->setEnabled(!busy);
    addCommand(*menu, QStringLiteral("Speak Selected Text"),
               commandId(ReadingCommand::SpeakSelection))
        ->setEnabled(!busy);
    menu->addSeparator();
    addCommand(*menu, reading.paused ? QStringLiteral("Resume") : QStringLiteral("Pause"),
               commandId(ReadingCommand::PauseResume), PauseIcon());
    addCommand(*menu, QStringLiteral("Stop"), commandId(ReadingCommand::Stop), StopIcon());
    menu->addSeparator();
    addCommand(*menu, QStringLiteral("Speak to File"), commandId(ReadingCommand::SpeakToFile),
               SpeakToFileIcon())
        ->setEnabled(!busy);
    CCoolMenu::Apply(menu.get(), CCoolMenu::Kind::Editor);
    return menu;
}

void CDocEditor::DispatchMenuCommand(int commandId)
{
    if (!HandleCommand(commandId))
        Q_EMIT commandRequested(commandId);
}

void CDocEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The caret of the right click is where "Speak from Current Cursor"
    // starts, so the editor must hold the focus before the menu opens.
    setFocus(Qt::PopupFocusReason);
    const std::unique_ptr<QMenu> menu = CreateContextMenu();
    const QAction* chosen = menu->exec(event->globalPos());
    if (chosen != nullptr)
        DispatchMenuCommand(chosen->data().toInt());
}

void CDocEditor::keyPressEvent(QKeyEvent* event)
{
    if ((isCopyKey(event) && copyWouldPlaceText()) || (isCutKey(event) && cutWouldPlaceText()))
        m_bOwnCopy = true;
    QPlainTextEdit::keyPressEvent(event);
}

void CDocEditor::ApplySettingsFont()
{
    m_settingsFont = EditorFontFromSettings(Profile());
    m_hasSettingsFont = true;
    setFont(m_settingsFont);
    applyColors();
}

// Whatever font reaches the editor (a style sheet, a parent's font), it
// keeps showing the one of the settings.
void CDocEditor::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_hasSettingsFont && font() != m_settingsFont)
        setFont(m_settingsFont);
}

void CDocEditor::applyColors()
{
    const EditorColors colors = EditorColorsFromSettings(Profile());
    QPalette pal = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, colors.text);
        pal.setColor(group, QPalette::Base, colors.background);
    }
    // The spoken word is shown as the selection while the focus is on the
    // main window's controls, so an unfocused editor highlights as a
    // focused one does.
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

} // namespace tw
