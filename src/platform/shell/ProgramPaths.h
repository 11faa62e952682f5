#pragma once

#include <QString>

namespace tw {

// Where the program finds its read-only data and where it writes.
namespace ProgramPaths {

// Folder of the running executable, with a trailing '/'.
QString programFolder();

// Read-only program data (help, ringout.wav, skins, the extension): the
// executable's folder when it holds them (a build tree), otherwise the
// installed data folder. Ends with '/'.
QString dataFolder();

// Empty when the program data is in place; otherwise a message that names
// the missing folder or files. The programs run on without them.
QString missingDataMessage();

// A file of the program data, e.g. dataFile("ringout.wav").
QString dataFile(const QString& name);

// The user's Documents folder, the default output folder for audio.
QString documentsFolder();

// Private temporary folder of this process (created on first use, 0700,
// removed at exit).
QString privateTempFolder();

} // namespace ProgramPaths
} // namespace tw
