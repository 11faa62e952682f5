#pragma once

#include <QStringList>

namespace tw {

// True only when the whole command line after the program name is the
// single switch "/minimize" in any letter case. Anything else, extra
// arguments included, starts the program normally.
bool IsMinimizeSwitch(const QStringList& arguments);

// The files the command line names: every argument but the switch. A name
// that starts with "-" is a file too (there are no dash options).
QStringList FilesOfCommandLine(const QStringList& arguments);

} // namespace tw
