#pragma once

#include <QString>

namespace tw::cli {

// Output helpers: UTF-8 on standard output and standard error.
void printOut(const QString& text);
void printErr(const QString& text);
bool stderrIsTerminal();

} // namespace tw::cli
