/*
 * Serves the program's strings by number. A skin's text comes first, then a built-in table of
 * "description\ntip" texts, and otherwise an empty string. ToolTipText keeps only the part after
 * the first line break and caps it at 79 characters, which is how the tool bar's tips are
 * shortened.
 */
#include "app/mainwindow/StringTable.h"

#include "app/mainwindow/CommandIds.h"
#include "skin/core/SkinManager.h"

namespace tw {

namespace {

struct StringEntry
{
    int id;
    const char16_t* text;
};

// Each text is the long description, a line break, then the short tip. ToolTipText relies on that
// single separator.
constexpr StringEntry kStrings[] = {
    {ID_OPEN, u"Open a text, rich text, word processor, web page, e-mail or PDF file as a new "
              u"document\nOpen and add a document"},
    {ID_SAVE_AS, u"Save the current document as plain text or rich text\nSave file as .text or "
                 u".rtf format"},
    {ID_CLOSE, u"Close the current document\nClose current document"},
    {ID_SPEAK, u"Read the current document aloud\nSpeak"},
    {ID_TO_FILE, u"Read the current document into a WAV or MP3 file\nSpeak to file(WAV,MP3)"},
    {ID_PAUSE, u"Pause or resume the reading\nPause speak"},
    {ID_STOP, u"Stop the reading\nStop speak"},
    {ID_OPTIONS, u"Change the program's settings\nOptions"},
    {ID_HELP, u"Open the user manual\nHelp"},
    {ID_ABOUT, u"Show the program's version\nAbout"},
    {ID_EXIT, u"Quit the program\nExit"},
};

// The Windows tooltip buffer held 80 characters with the terminator.
constexpr int kMaxTipLength = 79;

} // namespace

QString LoadString(int id)
{
    // A skin's text for the number comes first.
    if (const std::optional<QString> skinned = skin::SkinManager::instance().SkinString(id))
        return *skinned;
    // The table is scanned linearly. An unknown id yields an empty string, and so an empty
    // tooltip.
    for (const auto& entry : kStrings) {
        if (entry.id == id)
            return QString::fromUtf16(entry.text);
    }
    return QString();
}

QString ToolTipText(int id)
{
    const QString text = LoadString(id);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    // For example, ID_SPEAK's "Read the current document aloud\nSpeak" gives "Speak". A text
    // without a break, such as one from a skin, is used whole, and any later breaks stay in the
    // tip.
    const QString tip = newline < 0 ? text : text.mid(newline + 1);
    // left counts UTF-16 units, so longer tips are cut at the 79th unit.
    return tip.left(kMaxTipLength);
}

} // namespace tw
