#pragma once

#include "export/mp3/LameLibrary.h"

#include <QByteArray>
#include <QString>

// The document's title and the voice as an ID3v2 tag at the start of an
// MP3, made by LAME's own tag writer. The tag is put in front of a finished
// MP3 (serial or joined from pieces alike): players and LAME's own Info
// frame reader skip it to find the first audio frame.
namespace tw::mp3 {

// The tag's bytes (TIT2 title, TPE1 artist, in UTF-16); empty when both
// texts are empty or the library has no tag writer.
QByteArray BuildId3v2Tag(const LameApi& api, const QString& title, const QString& artist);

// Rewrites `mp3Path` with the tag in front (through a file beside it,
// renamed over the MP3). True when done or when there is nothing to tag;
// false with `error` when the file could not be rewritten (it stays as it
// was).
bool PrependId3v2Tag(const QString& mp3Path, const QString& title, const QString& artist,
                     QString* error, const QString& libraryName = kLameLibraryName);

} // namespace tw::mp3
