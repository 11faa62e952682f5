#pragma once

#include <QString>

// Files that exist only while some work is under way (an output being
// written under a temporary name) and must not outlive it, not even when a
// signal ends the program. A signal handler calls RemoveRegisteredTempFiles(),
// which is async-signal-safe; normal exit removes them too.
namespace tw {

// Returns a handle for UnregisterTempFile, or -1 when the table is full or
// the path too long (the file is then only removed by its owner).
int RegisterTempFile(const QString& path);
void UnregisterTempFile(int handle);

// Unlinks every registered file. Safe in a signal handler.
void RemoveRegisteredTempFiles() noexcept;

// SIGINT and SIGTERM remove the registered files and then end the program
// as the signal would have (status 130 / 143 in a shell). For programs that
// have no handling of their own for these signals.
void RemoveTempFilesOnTermination();

} // namespace tw
