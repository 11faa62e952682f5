/*
 * Holds the table main uses to find a verb by name and to list the synopses in the general help,
 * in table order. The table ends with an all-null entry; verbTable counts the entries up to it and
 * returns the array.
 */
#include "app/cli/Verbs.h"

namespace tw::cli {

// Each verb's entry point, defined in its own file (VerbImport.cpp, ...).
int RunImportVerb(const QStringList& args);
int RunVoicesVerb(const QStringList& args);
int RunSpeakVerb(const QStringList& args);
int RunRenderVerb(const QStringList& args);

namespace {
const Verb kVerbs[] = {
    {"import", "import [--json] FILE...  print the documents that Open would add", RunImportVerb},
    {"voices", "voices                   list the voices, one label per line", RunVoicesVerb},
    {"speak", "speak [--voice LABEL] [--rate N] [--volume N] [--events] [FILE|-]  read aloud",
     RunSpeakVerb},
    {"render",
     "render [--voice LABEL] [--rate N] [--quality INDEX] [--speed INDEX] [--freq HZ] "
     "[--bitrate KBPS] [--channel 0|1] [--vbr Q] FILE -o OUT.wav|OUT.mp3  render to a file",
     RunRenderVerb},
    {nullptr, nullptr, nullptr},
};
} // namespace

const Verb* verbTable(int* count)
{
    *count = 0;
    // Stops at the null name, so the count leaves out the end entry: four verbs give 4.
    while (kVerbs[*count].name)
        ++*count;
    return kVerbs;
}

} // namespace tw::cli
