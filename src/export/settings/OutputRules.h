#pragma once

#include "export/settings/OutputLists.h"

#include <QString>

#include <optional>

// The rules that tie the output choices together: which lists apply to the
// current voice and format, and how the files of a conversion are named.
namespace tw::output {

// The WAV quality list only means something to an eSpeak NG voice, the write
// speed only to a Flite engine.
bool wavQualityListEnabled(VoiceKind kind);
bool writeSpeedListEnabled(VoiceKind kind);
// Frequency, bit rate and channel apply to MP3 (position 1, and any
// position that names no format but WAV's 0, as before there were more).
bool mp3ListsEnabled(int formatPosition);
// The quality box applies to Ogg Vorbis, Opus and FLAC.
bool qualityEnabled(int formatPosition);

// ".wav", ".mp3", ".ogg", ".opus", ".flac": the label shown after the file
// name (".mp3" for a position that names no format but 0).
QString extensionFor(int formatPosition);
// The format an output path's extension names (any case), if any.
std::optional<OutputFormat> formatOfPath(const QString& path);

// folder + "/" + file name + extension; a folder already ending in "/" gets
// no second separator. The name is taken as typed.
QString buildOutputPath(const QString& folder, const QString& fileName, const QString& extension);

// The WAV file a conversion writes for outputPath: the same name ending in
// "wav" (for an MP3 output it sits next to the MP3 until the encoding
// succeeds).
QString wavPathFor(const QString& outputPath);
// The file beside outputPath with its extension replaced by `extension`
// (".lrc"); a name without one gets it appended.
QString withExtension(const QString& outputPath, const QString& extension);
// The MP3 file the encoder writes for a WAV file: the same name ending in
// "mp3".
QString mp3PathFor(const QString& wavPath);

// The real-time value a Flite file destination is given for a write speed
// index: 2^index truncated, modulo 256, times 256. 0..7 give 0x0100..0x8000
// (1X..128X); 8 (256X), a missing (-1) or negative index give 0, which the
// destination takes as "as fast as possible".
int realTimeValueForSpeed(int speedIndex);

} // namespace tw::output
