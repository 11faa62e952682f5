/*
 * Implements the import verb. It parses the arguments, imports each file with the document
 * importer, and streams every resulting document to standard output. Output is plain text
 * separated by form feeds, or a JSON array written piece by piece. A file's errors go to standard
 * error and set a failure status, but later files are still processed.
 */
#include "app/cli/CliOutput.h"
#include "app/cli/Interruption.h"
#include "app/cli/JsonOutput.h"
#include "app/cli/VerbParser.h"
#include "app/cli/Verbs.h"
#include "documents/import/DocumentImporter.h"

#include <QDir>

namespace tw::cli {

namespace {

const QString kImportUsage = QStringLiteral("Usage: tellwick import [--json] FILE...\n");

struct ImportArguments
{
    bool json = false;
    bool help = false;
    QStringList files;
    QString error; // a usage error when not empty
};

// Help wins over a missing file; an empty error field means the arguments can be used.
ImportArguments ParseImportArguments(const QStringList& args)
{
    ImportArguments parsed;
    VerbParser parser(QStringLiteral("import"));
    parser.addFlag(QStringLiteral("json"));
    switch (parser.parse(args)) {
    case ParseOutcome::Usage:
        parsed.error = QStringLiteral("tellwick import: %1\n").arg(parser.error());
        return parsed;
    case ParseOutcome::Help:
        parsed.help = true;
        return parsed;
    case ParseOutcome::Run:
        break;
    }
    parsed.json = parser.isSet(QStringLiteral("json"));
    parsed.files = parser.positionalArguments();
    if (parsed.files.isEmpty())
        parsed.error = QStringLiteral("tellwick import: no file given\n");
    return parsed;
}

void PrintPlain(const ImportedDocument& document)
{
    // The text goes out as it is (no copy with the separator appended).
    printOut(document.text);
    // Example: "abc" and "abc\n" both print "abc\n\f\n", while an empty text prints only "\f\n".
    const bool needsBreak = !document.text.isEmpty() && !document.text.endsWith(u'\n');
    printOut(needsBreak ? QStringLiteral("\n\f\n") : QStringLiteral("\f\n"));
}

// One document as a JSON object, keys in the documented order, written as
// it comes: with many or large documents nothing is gathered first.
void PrintJson(const ImportedDocument& document, bool first)
{
    // The opening bracket is written with the first document, so RunImportVerb can use anyPrinted
    // to choose between closing the array and printing "[]".
    printOut(first ? QStringLiteral("[\n  {\"path\": ") : QStringLiteral(",\n  {\"path\": "));
    printJsonString(document.path);
    printOut(QStringLiteral(", \"title\": "));
    printJsonString(document.title);
    printOut(QStringLiteral(", \"text\": "));
    printJsonString(document.text);
    printOut(QStringLiteral("}"));
}

} // namespace

// Prints the documents the Open command would add for each file, in order.
int RunImportVerb(const QStringList& args)
{
    const ImportArguments parsed = ParseImportArguments(args);
    if (parsed.help) {
        printOut(kImportUsage);
        return ExitOk;
    }
    if (!parsed.error.isEmpty()) {
        printErr(parsed.error + kImportUsage);
        return ExitUsage;
    }

    // Installed after the argument checks and with no step, so a signal ends the program at once
    // with its status.
    InstallInterruption();
    int status = ExitOk;
    bool anyPrinted = false;
    for (const QString& file : parsed.files) {
        const ImportResult result = ImportDocumentFile(file);
        // The documents a file yields are printed even when its result also reports an error.
        for (const ImportedDocument& document : result.documents) {
            if (parsed.json)
                PrintJson(document, !anyPrinted);
            else
                PrintPlain(document);
            anyPrinted = true;
        }
        // An unknown format and a failed import are both reported; each sets ExitFailure without
        // stopping the loop.
        if (result.format == DocumentFormat::None) {
            printErr(QStringLiteral("tellwick: \"%1\" was not imported: only .txt, .rtf, .doc, .htm, "
                                    ".html, .eml, .pdf, .epub, .docx, .odt, .md and .markdown "
                                    "files are read.\n")
                         .arg(QDir::toNativeSeparators(file)));
            status = ExitFailure;
        } else if (!result.ok) {
            printErr(QStringLiteral("tellwick: %1\n").arg(result.message));
            status = ExitFailure;
        }
    }
    if (parsed.json)
        printOut(anyPrinted ? QStringLiteral("\n]\n") : QStringLiteral("[]\n"));
    return status;
}

} // namespace tw::cli
