#pragma once

#include "platform/settings/SettingKeys.h"

#include <QString>

// Every setting the program reads, with its section, entry and default given
// once. Read a setting through Profile::Read(setting); a caller that needs a
// different answer for a missing value (a sentinel to tell "missing" apart,
// or a use whose documented default differs) calls GetProfileInt or
// GetProfileString with its own default and says why beside the call.
//
// A key that the first run fills in has that value as its default here, so
// a missing value reads the same before and after the first start.
namespace tw {

struct IntSetting
{
    const QString& section;
    const QString& entry;
    int fallback;
};

struct StringSetting
{
    const QString& section;
    const QString& entry;
    QString fallback;
};

namespace setting {

namespace option {
inline const IntSetting SpeakType{keys::section::Option, keys::option::SpeakType, 0};
} // namespace option

namespace engine {
inline const StringSetting Option{keys::section::CurrentEngine, keys::engine::Option, {}};
} // namespace engine

namespace clipboard {
inline const IntSetting Watch{keys::section::Clipboard, keys::clipboard::Watch, 1};
inline const IntSetting IgnoreText{keys::section::Clipboard, keys::clipboard::IgnoreText, 10};
inline const IntSetting IgnoreChanged{keys::section::Clipboard, keys::clipboard::IgnoreChanged, 1};
inline const IntSetting IfPrompt{keys::section::Clipboard, keys::clipboard::IfPrompt, 1};
inline const IntSetting PromptSecond{keys::section::Clipboard, keys::clipboard::PromptSecond, 10};
inline const IntSetting Action{keys::section::Clipboard, keys::clipboard::Action, 0};
} // namespace clipboard

namespace alarm {
inline const IntSetting EnableAlarm{keys::section::Alarm, keys::alarm::EnableAlarm, 1};
inline const IntSetting Interval{keys::section::Alarm, keys::alarm::Interval, 60};
inline const IntSetting EnablePlayWav{keys::section::Alarm, keys::alarm::EnablePlayWav, 1};
inline const IntSetting EnablePopup{keys::section::Alarm, keys::alarm::EnablePopup, 1};
inline const StringSetting AlarmText1{keys::section::Alarm, keys::alarm::AlarmText1,
                                      QStringLiteral("The time is")};
inline const StringSetting AlarmText2{keys::section::Alarm, keys::alarm::AlarmText2,
                                      QStringLiteral("o'clock")};
inline const StringSetting AlarmText3{keys::section::Alarm, keys::alarm::AlarmText3,
                                      QStringLiteral("Minute")};
// The first run writes the sound shipped beside the program; a missing
// value read later means no sound file.
inline const StringSetting WavFile{keys::section::Alarm, keys::alarm::WavFile, {}};
inline const StringSetting AfterText{keys::section::Alarm, keys::alarm::AfterText, {}};
} // namespace alarm

namespace font {
inline const IntSetting FontSize{keys::section::Font, keys::font::FontSize, 120};
inline const IntSetting Height{keys::section::Font, keys::font::Height, -16};
inline const IntSetting Underline{keys::section::Font, keys::font::Underline, 0};
inline const IntSetting Italic{keys::section::Font, keys::font::Italic, 0};
inline const IntSetting Bold{keys::section::Font, keys::font::Bold, 0};
inline const IntSetting StrikeOut{keys::section::Font, keys::font::StrikeOut, 0};
inline const IntSetting FontColor{keys::section::Font, keys::font::FontColor, 0};
inline const IntSetting CharSet{keys::section::Font, keys::font::CharSet, 0};
inline const StringSetting FaceName{keys::section::Font, keys::font::FaceName,
                                    QStringLiteral("Verdana")};
} // namespace font

namespace editor {
inline const IntSetting Highlite{keys::section::Editor, keys::editor::Highlite, 1};
inline const IntSetting BackColor{keys::section::Editor, keys::editor::BackColor, 0xFFFFFF};
} // namespace editor

namespace general {
inline const IntSetting Login{keys::section::General, keys::general::Login, 1};
inline const IntSetting ReadNextDoc{keys::section::General, keys::general::ReadNextDoc, 1};
inline const IntSetting ResidesTray{keys::section::General, keys::general::ResidesTray, 1};
inline const IntSetting IgnoreCharacters{keys::section::General, keys::general::IgnoreCharacters,
                                         0};
inline const StringSetting IgnoreCharText{
    keys::section::General, keys::general::IgnoreCharText, {}};
} // namespace general

namespace sysoption {
inline const IntSetting OptionTab{keys::section::SysOption, keys::sysoption::OptionTab, 0};
} // namespace sysoption

// -1 for WAV and Speed: the voice's own format and real time.
namespace output {
inline const IntSetting Format{keys::section::Output, keys::output::Format, 0};
inline const IntSetting WAV{keys::section::Output, keys::output::WAV, -1};
inline const IntSetting Speed{keys::section::Output, keys::output::Speed, -1};
inline const IntSetting Freq{keys::section::Output, keys::output::Freq, 44100};
inline const IntSetting Bitrate{keys::section::Output, keys::output::Bitrate, 128};
inline const IntSetting Channel{keys::section::Output, keys::output::Channel, 0};
inline const StringSetting Folder{keys::section::Output, keys::output::Folder, {}};
// 0: as many pieces at a time as the machine has cores.
inline const IntSetting Jobs{keys::section::Output, keys::output::Jobs, 0};
// Vorbis and Opus 0..10, FLAC 0..8; no subtitles unless asked for.
inline const IntSetting VorbisQuality{keys::section::Output, keys::output::VorbisQuality, 4};
inline const IntSetting OpusQuality{keys::section::Output, keys::output::OpusQuality, 2};
inline const IntSetting FlacLevel{keys::section::Output, keys::output::FlacLevel, 5};
inline const IntSetting Subtitles{keys::section::Output, keys::output::Subtitles, 0};
} // namespace output

namespace mp3 {
inline const IntSetting bOriginal{keys::section::Mp3Option, keys::mp3::bOriginal, 0};
inline const IntSetting bCRC{keys::section::Mp3Option, keys::mp3::bCRC, 0};
inline const IntSetting bCopyright{keys::section::Mp3Option, keys::mp3::bCopyright, 0};
inline const IntSetting bEnableVBR{keys::section::Mp3Option, keys::mp3::bEnableVBR, 0};
inline const IntSetting nVBRQuality{keys::section::Mp3Option, keys::mp3::nVBRQuality, 5};
} // namespace mp3

} // namespace setting
} // namespace tw
