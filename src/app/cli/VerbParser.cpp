/*
 * Wraps QCommandLineParser so that each verb declares its options, parses the words after the
 * verb, and gets one of three outcomes. The constructor fixes the parse modes and adds -h/--help.
 * addFlag and addValueOption must be called before parse. parse and intValue keep the reason for a
 * refusal in m_error, which error() returns.
 */
#include "app/cli/VerbParser.h"

namespace tw::cli {

namespace {
const QString kHelp = QStringLiteral("help");
}

VerbParser::VerbParser(const QString& verbName) : m_verbName(verbName)
{
    // A single-dash word such as "-voice" is read as one long option, not as the letters -v -o -i
    // -c -e.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options may follow the file names, as in "FILE -o OUT.wav".
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), kHelp}));
}

void VerbParser::addFlag(const QString& name)
{
    m_parser.addOption(QCommandLineOption(name));
}

void VerbParser::addValueOption(const QStringList& names, const QString& valueName)
{
    m_parser.addOption(QCommandLineOption(names, QString(), valueName));
}

ParseOutcome VerbParser::parse(const QStringList& args)
{
    m_error.clear();
    // QCommandLineParser skips the first word as the program name, so a placeholder goes first;
    // without it the first real argument would be lost.
    const bool parsed = m_parser.parse(QStringList{QStringLiteral("tellwick")} + args);
    // Help is tested before the parse result, so a line that asks for help gets the usage text
    // even when another word was refused.
    if (m_parser.isSet(kHelp))
        return ParseOutcome::Help;
    if (parsed)
        return ParseOutcome::Run;

    const QStringList unknown = m_parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        // A one-letter name gets one dash and a longer name gets two, so "x" is reported as "-x"
        // and "foo" as "--foo".
        m_error = QStringLiteral("unknown option %1%2")
                      .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    } else {
        // The only other refusal is a value option given last, without its value.
        m_error = QStringLiteral("%1 needs a value").arg(args.value(args.size() - 1));
    }
    return ParseOutcome::Usage;
}

bool VerbParser::intValue(const QString& name, std::optional<int>* value)
{
    // An absent option leaves *value untouched and counts as success.
    if (!m_parser.isSet(name))
        return true;
    const QString text = m_parser.value(name);
    bool ok = false;
    // toInt takes "12" or "-3" but not "12.5" or "ten".
    const int number = text.toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("--%1 needs a whole number, not '%2'").arg(name, text);
        return false;
    }
    *value = number;
    return true;
}

} // namespace tw::cli
