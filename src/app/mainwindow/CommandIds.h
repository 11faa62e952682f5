#pragma once

// The numbers the main window is addressed by. They are the program's own
// and stay stable: the band, the tray menu, the editor's context menu and the
// string table all refer to them.
namespace tw {

enum CommandId : int {
    ID_QUIT = 32771,
    ID_SHOW_MAIN_WINDOW = 32775,
    ID_OPEN = 32776,
    ID_CLOSE = 32777,
    ID_SPEAK = 32778,
    ID_TO_FILE = 32779,
    ID_PAUSE = 32780,
    ID_STOP = 32781,
    ID_EXIT = 32782,
    ID_OPTIONS = 32783,
    ID_WATCH_CLIPBOARD = 32785,
    ID_READ_CLIPBOARD = 32786,
    ID_ABOUT = 32787,
    ID_HELP = 32788,
    ID_SAVE_AS = 32789,
    // Speak drop-down (menu 153): the mode is remembered across starts.
    ID_SPEAKTYPE_ENTIRE = 32790,
    ID_SPEAKTYPE_CURSOR = 32791,
    ID_SPEAKTYPE_SELECTED = 32792,
    // Editor context menu and tray menu: the mode lasts until the program ends.
    ID_EDIT_SPEAK_ENTIRE = 32799,
    ID_EDIT_SPEAK_CURSOR = 32800,
    ID_EDIT_SPEAK_SELECTED = 32801,
    ID_EDIT_TO_FILE = 32802,
    ID_EDIT_STOP = 32804,
    ID_EDIT_PAUSE = 32809,
};

// Private window messages (WM_USER is 0x400) and the one system message the
// band sends. They arrive as PrivateMessageEvent.
enum PrivateMessage : int {
    WM_COPYDATA = 0x4A,
    WM_TRAY_CALLBACK = 0x401,
    WM_BAND_PAUSE = 0x463,
    WM_BAND_STOP = 0x464,
    WM_SAPI5_EVENT = 0x465,
    WM_BAND_QUERY_VOICE = 0x468,
    WM_BAND_CONFIRM_SAVE = 0x46A,
    WM_BAND_QUERY_OUTPUT = 0x46B,
};

// Child controls of the main window (dialog 130) and the bars made at run time.
enum ControlId : int {
    IDC_DOC_EDITOR_FIRST = 1000,
    IDC_PITCH_LABEL = 1004,
    IDC_SPEED_LABEL = 1006,
    IDC_VOLUME_LABEL = 1007,
    IDC_VOICE_LABEL = 1009,
    IDC_VOICE_COMBO = 1010,
    IDC_VOLUME_VALUE = 1013,
    IDC_PITCH_SLIDER = 1014,
    IDC_SPEED_SLIDER = 1015,
    IDC_VOLUME_SLIDER = 1016,
    IDC_PITCH_MIN = 1019,
    IDC_SPEED_MIN = 1020,
    IDC_VOLUME_MIN = 1021,
    IDC_SPEED_MAX = 1023,
    IDC_VOLUME_MAX = 1024,
    IDC_SPEED_UNIT = 1030,
    IDC_VOLUME_UNIT = 1031,
    IDC_TAB_DOCS = 1041,
    IDC_PITCH_VALUE = 1057,
    IDC_SPEED_VALUE = 1058,
    IDC_PITCH_MAX = 1115,
    IDC_PITCH_UNIT = 1116,
    IDC_TOOLBAR = 123456,
    IDC_STATUSBAR = 23456,
    IDC_PROGRESS = 34567,
};

// The main window's one-second timer.
inline constexpr int kMainTimerId = 48076;
inline constexpr int kMainTimerPeriodMs = 1000;

} // namespace tw
