#pragma once

#include <QString>

// The files of one conversion: where the engine's WAV goes, whether it came
// out whole, and why a path cannot be written.
namespace tw::tofile {

// The WAV an MP3 conversion writes before encoding: next to the output,
// with the same name ending in "wav". When a file of that name already
// exists, a new unique name beside it is taken instead, so the encoder's
// removal of its input never deletes a WAV the user had. Empty (with
// `error`) when no unique name could be created.
QString intermediateWavPath(const QString& outputPath, QString* error);

// True when `path` is a canonical WAV whose header sizes agree with the
// file's size: what an engine leaves once it has completed the file.
// Otherwise false, with the reason.
bool isCompleteWav(const QString& path, QString* reason);

// True when the file system holding `path` has no room left for this user:
// what a write that failed for lack of space leaves behind. A Flite file
// destination completes a file cut short by a full disk without saying so,
// and its header then agrees with the shortened file.
bool diskFullAt(const QString& path);

// A plain reason why a file cannot be created at `path` (a missing folder,
// a folder that is a file, a name too long), judged without touching the
// disk; empty when nothing is visibly wrong.
QString unwritableReason(const QString& path);

} // namespace tw::tofile
