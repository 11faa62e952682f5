/*
 * Spells each section and entry name of the settings profile once, for the IntSetting and
 * StringSetting table in SettingDefaults.h. Profile joins a section and an entry with '/' into the
 * stored key, so "Alarm" and "Interval" become "Alarm/Interval". Changing any string here changes
 * the key in the file: a value saved under the old name then reads as missing and yields its
 * default. IntSetting and StringSetting hold references to these strings, so each must stay an
 * object that lives as long as the program.
 */
#pragma once

#include <QString>

// Section and entry names of the settings profile, spelled once.
namespace tw::keys {

namespace section {
// Empty on purpose: keyOf then uses the entry alone, so a key of this section sits at the top of
// the store instead of under a group.
inline const QString Root;
inline const QString Option = QStringLiteral("Option");
// The space is part of the name, so the stored key reads "Current Engine/Option".
inline const QString CurrentEngine = QStringLiteral("Current Engine");
inline const QString Clipboard = QStringLiteral("Clipboard");
inline const QString Alarm = QStringLiteral("Alarm");
inline const QString Font = QStringLiteral("Font");
inline const QString Editor = QStringLiteral("Editor");
inline const QString General = QStringLiteral("General");
inline const QString SysOption = QStringLiteral("SysOption");
inline const QString Output = QStringLiteral("Output");
inline const QString Mp3Option = QStringLiteral("Mp3 Option");
} // namespace section

namespace option {
inline const QString SpeakType = QStringLiteral("SpeakType");
} // namespace option

namespace engine {
// Same text as section::Option, but as an entry it lands at "Current Engine/Option", apart from
// every key under the Option section.
inline const QString Option = QStringLiteral("Option");
} // namespace engine

namespace clipboard {
inline const QString Watch = QStringLiteral("Watch");
inline const QString IgnoreText = QStringLiteral("IgnoreText");
inline const QString IgnoreChanged = QStringLiteral("IgnoreChanged");
inline const QString IfPrompt = QStringLiteral("IfPrompt");
inline const QString PromptSecond = QStringLiteral("PromptSecond");
inline const QString Action = QStringLiteral("Action");
} // namespace clipboard

namespace alarm {
inline const QString EnableAlarm = QStringLiteral("EnableAlarm");
inline const QString Interval = QStringLiteral("Interval");
inline const QString EnablePlayWav = QStringLiteral("EnablePlayWav");
inline const QString EnablePopup = QStringLiteral("EnablePopup");
inline const QString AlarmText1 = QStringLiteral("AlarmText1");
inline const QString AlarmText2 = QStringLiteral("AlarmText2");
inline const QString AlarmText3 = QStringLiteral("AlarmText3");
inline const QString WavFile = QStringLiteral("WavFile");
inline const QString AfterText = QStringLiteral("AfterText");
} // namespace alarm

namespace font {
inline const QString FontSize = QStringLiteral("FontSize");
inline const QString Height = QStringLiteral("Height");
inline const QString Underline = QStringLiteral("Underline");
inline const QString Italic = QStringLiteral("Italic");
inline const QString Bold = QStringLiteral("Bold");
inline const QString StrikeOut = QStringLiteral("StrikeOut");
inline const QString FontColor = QStringLiteral("FontColor");
inline const QString CharSet = QStringLiteral("CharSet");
inline const QString FaceName = QStringLiteral("FaceName");
} // namespace font

namespace editor {
inline const QString Highlite = QStringLiteral("Highlite");
// Stored like every int, as decimal text: the default 0xFFFFFF is written as 16777215 and read
// back through toLongLong.
inline const QString BackColor = QStringLiteral("BackColor");
} // namespace editor

namespace general {
inline const QString Login = QStringLiteral("Login");
inline const QString ReadNextDoc = QStringLiteral("ReadNextDoc");
inline const QString ResidesTray = QStringLiteral("ResidesTray");
inline const QString IgnoreCharacters = QStringLiteral("IgnoreCharacters");
inline const QString IgnoreCharText = QStringLiteral("IgnoreCharText");
} // namespace general

namespace sysoption {
inline const QString OptionTab = QStringLiteral("OptionTab");
} // namespace sysoption

namespace output {
inline const QString Format = QStringLiteral("Format");
inline const QString WAV = QStringLiteral("WAV");
inline const QString Speed = QStringLiteral("Speed");
inline const QString Freq = QStringLiteral("Freq");
inline const QString Bitrate = QStringLiteral("Bitrate");
inline const QString Channel = QStringLiteral("Channel");
inline const QString Folder = QStringLiteral("Folder");
// Worker processes of an eSpeak NG render at a time; 0 or missing: one per core.
inline const QString Jobs = QStringLiteral("Jobs");
// Quality of the formats encoded by libsndfile, and the subtitle files
// written beside the audio (a SubtitleKinds mask: 1 .lrc, 2 .srt).
inline const QString VorbisQuality = QStringLiteral("VorbisQuality");
inline const QString OpusQuality = QStringLiteral("OpusQuality");
inline const QString FlacLevel = QStringLiteral("FlacLevel");
// With the mask 1 for .lrc and 2 for .srt, a value of 3 asks for both; the default 0 writes
// neither.
inline const QString Subtitles = QStringLiteral("Subtitles");
} // namespace output

namespace mp3 {
inline const QString bOriginal = QStringLiteral("bOriginal");
inline const QString bCRC = QStringLiteral("bCRC");
inline const QString bCopyright = QStringLiteral("bCopyright");
inline const QString bEnableVBR = QStringLiteral("bEnableVBR");
inline const QString nVBRQuality = QStringLiteral("nVBRQuality");
} // namespace mp3

namespace root {
// No setting in SettingDefaults.h names these; with section::Root they are stored under their bare
// names, "CoolMenuEnable" and "DialogScan".
inline const QString CoolMenuEnable = QStringLiteral("CoolMenuEnable");
inline const QString DialogScan = QStringLiteral("DialogScan");
} // namespace root

} // namespace tw::keys
