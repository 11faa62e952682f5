#pragma once

namespace tw {

// Commands the editor carries out itself; the numbers are the edit
// control's own undo, cut, copy, paste and clear messages.
enum class EditorCommand : int {
    Undo = 199,
    Cut = 768,
    Copy = 769,
    Paste = 770,
    Clear = 771,
};

// Reading commands offered in the editor's context menu; the main window
// carries them out.
enum class ReadingCommand : int {
    SpeakEntireDocument = 32799,
    SpeakFromCursor = 32800,
    SpeakSelection = 32801,
    SpeakToFile = 32802,
    Stop = 32804,
    PauseResume = 32809,
};

constexpr int commandId(EditorCommand c)
{
    return static_cast<int>(c);
}
constexpr int commandId(ReadingCommand c)
{
    return static_cast<int>(c);
}

// Menu resource of the editor's context menu.
constexpr int kEditorContextMenuId = 187;

} // namespace tw
