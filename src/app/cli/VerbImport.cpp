#include "app/cli/CliOutput.h"
#include "app/cli/VerbParser.h"
#include "app/cli/Verbs.h"
#include "documents/import/DocumentImporter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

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
    QString block = document.text;
    if (!block.isEmpty() && !block.endsWith(u'\n'))
        block += u'\n';
    block += QStringLiteral("\f\n");
    printOut(block);
}

QString JsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.sliced(1, array.size() - 2)); // without [ ]
}

// Written by hand so the keys keep the documented order.
QString ToJson(const ImportedDocument& document)
{
    return QStringLiteral("{\"path\": %1, \"title\": %2, \"text\": %3}")
        .arg(JsonString(document.path), JsonString(document.title), JsonString(document.text));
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

    int status = ExitOk;
    QStringList objects;
    for (const QString& file : parsed.files) {
        const ImportResult result = ImportDocumentFile(file);
        for (const ImportedDocument& document : result.documents) {
            if (parsed.json)
                objects.append(ToJson(document));
            else
                PrintPlain(document);
        }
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
    if (parsed.json) {
        printOut(objects.isEmpty() ? QStringLiteral("[]\n")
                                   : QStringLiteral("[\n  ") + objects.join(QStringLiteral(",\n  ")) +
                                         QStringLiteral("\n]\n"));
    }
    return status;
}

} // namespace tw::cli
