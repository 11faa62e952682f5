#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace tw::cli {

// What a verb's command line came to.
enum class ParseOutcome {
    Run,   // options and arguments understood
    Help,  // --help or -h: print the verb's usage, exit 0
    Usage, // a usage error: print the message and the usage, exit 2
};

// A QCommandLineParser set up the way every verb reads its arguments:
// long options with a double dash, "--" ending the options, "-" standing
// for standard input, --help/-h answered with the verb's own usage text.
class VerbParser
{
public:
    explicit VerbParser(const QString& verbName);

    void addFlag(const QString& name);
    void addValueOption(const QStringList& names, const QString& valueName);

    // `args` are the words after the verb. On Usage, error() says why.
    ParseOutcome parse(const QStringList& args);

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList positionalArguments() const { return m_parser.positionalArguments(); }
    QString error() const { return m_error; }

    // A whole-number option: empty when absent; false with error() set when
    // the value is not a whole number.
    bool intValue(const QString& name, std::optional<int>* value);

private:
    QString m_verbName;
    QCommandLineParser m_parser;
    QString m_error;
};

} // namespace tw::cli
