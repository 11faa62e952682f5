#pragma once

// The messages between the browser band (the WebExtension in
// src/band/extension/) and its native host `lumbra`.
//
// Change log (additive changes only; nothing below is ever renamed):
//   v1  2026-12-15 01:10 UTC  first version.
//   v1  2026-12-15 01:20 UTC  added: "ready" in the host's "hello";
//                             "delivered" in "done" after "fileData".
//
// ---------------------------------------------------------------------------
// Framing
// ---------------------------------------------------------------------------
// Chrome native messaging: each message is a 4-byte length in native byte
// order (little-endian here) followed by that many bytes of UTF-8 JSON, one
// JSON object per message.
//   extension -> host: up to 64 MiB (a whole page of text).
//   host -> extension: never more than 1 MiB (kMaxHostMessageBytes); the host
//                      cuts or splits what could exceed it.
// The host reads stdin continuously, exits 0 at end of input (the port was
// closed), and ignores SIGPIPE.
//
// ---------------------------------------------------------------------------
// Common fields
// ---------------------------------------------------------------------------
//   "type"  string, every message. Unknown types get an "error" reply with
//           code "unknown-type"; unknown fields are ignored on both sides.
//   "id"    integer, optional, on extension requests. Every host message that
//           a request causes (reply, progress, word positions, its end)
//           carries the same number as "re". Messages without a cause (none
//           today) carry no "re".
// Text positions ("start", "length") are in UTF-16 code units of the text
// that was sent, i.e. JavaScript string indices.
// Booleans are JSON true/false, numbers are JSON integers.
//
// ---------------------------------------------------------------------------
// Extension -> host
// ---------------------------------------------------------------------------
// {"type":"hello","id":N,"v":1,"protectedMode":bool}
//     First message on a new port. protectedMode is the extension option
//     "let the main program do it". Reply: "hello".
// {"type":"setProtectedMode","id":N,"protectedMode":bool}
//     The option changed. Reply: "hello" (with the effective mode).
// {"type":"getVoices","id":N}
//     Reply: "voices".
// {"type":"setVoice","id":N,"label":string}
//     The user confirmed a voice in the voice list. Stores it as
//     "Current Engine" (protected mode: through voxdesk, CD_SET_VOICE) and
//     selects it. Reply: "voices" (with the new selection).
// {"type":"speak","id":N,"text":string}
//     Speak / "Speak Text". Outside protected mode, and in protected mode
//     with a "(SAPI4)" voice: the host stops what it speaks and speaks the
//     text itself; "state" messages and "word" positions follow, ending with
//     a "state" whose speaking is false. In protected mode with any other
//     voice: voxdesk is found or started (" /minimize") and speaks the text
//     (CD_SPEAK_TEXT); reply "done" with "delegated":true, or a "message"
//     "Main program did not run!" and "done" with "ok":false.
// {"type":"pause","id":N}
//     Pause toggles the paused flag (whether or not anything is spoken).
//     Reply: "state". Protected mode, non-"(SAPI4)" voice: WM_BAND_PAUSE to
//     voxdesk, reply "done" with "delegated":true.
// {"type":"stop","id":N}
//     Reply: "state" (protected mode, non-"(SAPI4)" voice: WM_BAND_STOP,
//     reply "done" with "delegated":true).
// {"type":"getOutput","id":N,"title":string?}
//     The band's output settings page/dialog opens. Reply: "output".
//     title (optional): the page title, from which "fileName" is proposed.
// {"type":"setOutput","id":N,"output":Output}
//     The dialog's OK: stores the Output object (protected mode: through
//     voxdesk, CD_SET_OUTPUT). Reply: "done".
// {"type":"render","id":N,"text":string,"title":string,"format":0|1,
//  "output":Output?}
//     "Speak To WAV Files" (format 0) / "Speak To MP3 Files" (format 1).
//     output (optional): the dialog's confirmed choices, stored first as by
//     "setOutput"; without it the stored settings are used, with "format".
//     The file is <folder>/<safe file name>.wav or .mp3, the name made from
//     output.fileName when given, else from title (a name with "/", "..",
//     control characters or nothing in it becomes a safe name inside the
//     folder). Messages: "progress" (0..100, repeatedly), then "message"
//     "File successfully written!" (kind "info") and "done" with "ok":true
//     and "path"; or "message" with the error and "done" with "ok":false.
//     Protected mode with a "(SAPI5)" voice: "message" (kind "info") with
//     "The browser is running in protected mode,you must perform the feature
//     for SAPI5 in main program!\r\nWould copy webpage content to main
//     program.", then the text goes to voxdesk as a new document (started
//     hidden when absent), "done" with "delegated":true. Protected mode with
//     a "(SAPI4)" voice: the host renders into its private temporary folder
//     and sends the file as "fileData" chunks; the extension offers it with
//     the browser's own save prompt (this replaces WM_BAND_CONFIRM_SAVE).
//     A "stop" while rendering ends it: "done" with "ok":false and
//     "cancelled":true; the partial file is removed. A second "render"
//     while one runs gets "error" code "busy".
// {"type":"launchMain","id":N,"text":string}
//     "&Lunch Main Program": voxdesk is found or started (no arguments),
//     the text becomes a new "Untitled" document. The host keeps answering
//     other messages while it waits up to 20 s. Reply: "done", or "message"
//     "Main program did not run!" then "done" with "ok":false.
// {"type":"ping","id":N}
//     Reply: "pong".
//
// Home page, help and about are drawn by the extension alone.
//
// ---------------------------------------------------------------------------
// Host -> extension
// ---------------------------------------------------------------------------
// {"type":"hello","re":N,"v":1,"host":"lumbra","version":"2.31.8",
//  "protectedMode":bool,"sandboxed":bool,"ready":bool}
//     protectedMode: effective (option set, or sandboxed); sandboxed: the
//     host found it cannot write its settings. In protected mode the host
//     first finds or starts voxdesk (" /minimize") and takes the band's
//     voice from it; ready is false when voxdesk did not run (a "message"
//     "Main program did not run!" comes before): the band cannot work then.
// {"type":"voices","re":N,"voices":[{"label":string,"kind":4|5},...],
//  "selected":int}
//     The catalogue in the main program's order and labels (Flite voices
//     "... (SAPI4)" first, then eSpeak NG "... (SAPI5)"). selected is the
//     index of the band's voice, -1 with an empty list.
// {"type":"state","re":N,"speaking":bool,"paused":bool,"engineKind":4|5}
// {"type":"word","re":N,"start":int,"length":int}
//     Sent as each word is heard (never audio).
// {"type":"output","re":N,"output":Output,"choices":Choices,
//  "fileName":string}
//     The stored settings (defaults for absent values) as list positions,
//     the lists to show, and the proposed file name (from the title).
// {"type":"progress","re":N,"percent":int}
// {"type":"fileData","re":N,"fileName":string,"seq":int,"last":bool,
//  "data":string}
//     Protected-mode rendering: base64 of the next piece of the file (at most
//     512 KiB of file per message), seq counting from 0.
// {"type":"message","re":N,"kind":"info"|"error","caption":string,
//  "text":string}
//     A message box of the band, with the system's exact texts, e.g.
//     "Main program did not run!", "File successfully written!",
//     "Can't open the file!" (caption "Error"), "Stop error\r\n",
//     "TTS engine error,please check if your sound card is normal, \r\n or
//     TTS engine corupted!", the MP3 encoder's messages.
// {"type":"done","re":N,"ok":bool,"delegated":bool?,"path":string?,
//  "cancelled":bool?,"delivered":bool?}
//     The end of a request that has no other reply. path: the file written.
//     delivered: the file went to the extension as "fileData" (protected
//     mode); the host kept no copy.
// {"type":"pong","re":N}
// {"type":"error","re":N?,"code":string,"text":string}
//     A request the host could not take: code "bad-json", "unknown-type",
//     "bad-field", "too-large", "busy" (a rendering is running).
//
// Output (the band's "Bandlet/Output" keys as the dialog shows them):
//   {"format":0|1,       0 WAV, 1 MP3
//    "wav":int,          position in choices.wav, -1 none
//    "speed":int,        position in choices.speed
//    "freq":int,         position in choices.freq
//    "bitrate":int,      position in choices.bitrate
//    "channel":int,      0 mono, 1 stereo
//    "folder":string,    output folder ("" = the Documents folder)
//    "fileName":string?} only in "render"/"setOutput": the file name field
// Choices (the dialog's lists, in order):
//   {"format":[string],"wav":[string],"speed":[string],"freq":[string],
//    "bitrate":[string],"channel":[string]}
//
// ---------------------------------------------------------------------------
// Extension identity (used by `lumbra --register`)
// ---------------------------------------------------------------------------
// manifest.json "key" (public key only):
//   MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEArjGhqr8GRIYu66avSZOA90WPpaqloFINeaehln8u+Dk7a1OPDOWcQZ+6egJvEroPFDCHVcxejR5x3fpKPHCLA4oPtz6RnkEFgTeuGOjnOm+9eQdgqLnGdd4BUBBuWZ/Qj4EIzqioL3PGSCL1xL6SXFWqX87x+kHvqcJzyQ+pcwYCIZGxU4l+GzzgU9DwkodVKLBCLP0WQ3BJjO/WL8uBhMJnI36FOGxGia1xxhJlQlshBDfsqBxw0B6kFwjaU/yhIa3lLHcZF2yy9ebJXimJEecGN0hEnthW145kufBE88cCajmn+qqyXy1WJQ80F8K0l03tmClHOgW9auaSU50/EQIDAQAB
// which gives the Chromium ID below. Firefox: browser_specific_settings.
// gecko.id = kFirefoxExtensionId. Host name in connectNative: kHostName.

#include <QString>

namespace tw::band {

inline constexpr int kProtocolVersion = 1;
inline constexpr qsizetype kMaxHostMessageBytes = 1024 * 1024;
inline constexpr qsizetype kMaxExtensionMessageBytes = 64 * 1024 * 1024;
inline constexpr qsizetype kFileChunkBytes = 512 * 1024;

inline const QString kHostName = QStringLiteral("com.varrow.lumbra");
inline const QString kChromiumExtensionId = QStringLiteral("njcceocdmongdjibklcklednkeofnfdc");
inline const QString kFirefoxExtensionId = QStringLiteral("lumbra@varrow.example");

namespace msg {
// extension -> host
inline const QString Hello = QStringLiteral("hello");
inline const QString SetProtectedMode = QStringLiteral("setProtectedMode");
inline const QString GetVoices = QStringLiteral("getVoices");
inline const QString SetVoice = QStringLiteral("setVoice");
inline const QString Speak = QStringLiteral("speak");
inline const QString Pause = QStringLiteral("pause");
inline const QString Stop = QStringLiteral("stop");
inline const QString GetOutput = QStringLiteral("getOutput");
inline const QString SetOutput = QStringLiteral("setOutput");
inline const QString Render = QStringLiteral("render");
inline const QString LaunchMain = QStringLiteral("launchMain");
inline const QString Ping = QStringLiteral("ping");
// host -> extension
inline const QString Voices = QStringLiteral("voices");
inline const QString State = QStringLiteral("state");
inline const QString Word = QStringLiteral("word");
inline const QString Output = QStringLiteral("output");
inline const QString Progress = QStringLiteral("progress");
inline const QString FileData = QStringLiteral("fileData");
inline const QString Message = QStringLiteral("message");
inline const QString Done = QStringLiteral("done");
inline const QString Pong = QStringLiteral("pong");
inline const QString Error = QStringLiteral("error");
} // namespace msg

namespace errcode {
inline const QString BadJson = QStringLiteral("bad-json");
inline const QString UnknownType = QStringLiteral("unknown-type");
inline const QString BadField = QStringLiteral("bad-field");
inline const QString TooLarge = QStringLiteral("too-large");
inline const QString Busy = QStringLiteral("busy");
} // namespace errcode

} // namespace tw::band
