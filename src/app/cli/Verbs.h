#pragma once

#include <QStringList>

namespace tw::cli {

// Exit statuses shared by every verb.
enum ExitStatus : int {
    ExitOk = 0,
    ExitFailure = 1, // the work could not be done; a message went to stderr
    ExitUsage = 2,   // the command line was wrong
};

using VerbFunction = int (*)(const QStringList& args);

struct Verb
{
    const char* name;
    const char* synopsis; // one line for --help
    VerbFunction run;
};

// The table of verbs, in the order --help lists them.
const Verb* verbTable(int* count);

} // namespace tw::cli
