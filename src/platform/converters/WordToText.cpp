/*
 * Converts a document with headless LibreOffice into a UTF-8 .txt file, then reads that file back
 * with ReadTextLines. LibreOffice gets a profile folder under the private temporary folder, at the
 * same path on every call, and an output folder that is new on every call. The output folder is a
 * QTemporaryDir, so it and its contents are removed when WordToText returns. The checks run in
 * order: input readable, program found, folders created, run finished with status 0, one text file
 * produced, text read. Each failing check returns a failure naming the document.
 */
#include "platform/converters/WordToText.h"

#include "platform/converters/ConverterProcess.h"
#include "platform/converters/FileReading.h"
#include "platform/converters/ReadTextLines.h"
#include "platform/shell/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace tw {

namespace {

// Kept for the life of the process: creating a profile costs seconds, and
// it lives in the private temporary folder, removed at exit.
QString ProfileFolder()
{
    // An empty root gives an empty result, which the caller reports as no temporary folder, rather
    // than a profile made relative to the working directory.
    const QString tempRoot = ProgramPaths::privateTempFolder();
    if (tempRoot.isEmpty())
        return {};
    const QString folder = tempRoot + QStringLiteral("libreoffice-profile");
    // mkpath also succeeds when the folder already exists, so later calls reuse the same profile.
    return QDir().mkpath(folder) ? folder : QString();
}

QString SingleTextFileIn(const QString& folder)
{
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // The output file's name is not predicted. Because the folder is new, a single .txt file in it
    // is the conversion's output; none, or more than one, gives an empty string, treated as no
    // output.
    return files.size() == 1 ? files.front().absoluteFilePath() : QString();
}

} // namespace

QString FindLibreOffice()
{
    // Only PATH is searched, with soffice tried first; unlike pdftotext, no copy beside the
    // program is looked for.
    for (const QString& name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

ConversionResult WordToText(const QString& documentPath, int timeLimitMs)
{
    const QFileInfo input(documentPath);
    if (const QString cause = UnreadableCause(documentPath); !cause.isEmpty())
        return ConversionResult::failure(CannotReadMessage(documentPath, cause));
    const QString program = FindLibreOffice();
    if (program.isEmpty())
        return ConversionResult::failure(CannotConvertMessage(
            documentPath, QStringLiteral("LibreOffice is not installed (it comes with the package "
                                         "libreoffice-writer)")));

    const QString profile = ProfileFolder();
    QTemporaryDir outDir(ProgramPaths::privateTempFolder() + QStringLiteral("word-XXXXXX"));
    // An empty private temporary root also shows up here, because ProfileFolder then returns
    // empty.
    if (profile.isEmpty() || !outDir.isValid())
        return ConversionResult::failure(CannotConvertMessage(
            documentPath, QStringLiteral("no private temporary folder could be created")));

    const QStringList arguments = {
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--convert-to"),
        QStringLiteral("txt:Text (encoded):UTF8"),
        QStringLiteral("--outdir"),
        outDir.path(),
        // An absolute path begins with '/', so no file name reads as an option.
        input.absoluteFilePath(),
    };
    const ConverterRun run = RunConverter(program, arguments, timeLimitMs);
    // A run that did not finish, or a nonzero exit code, is described by DescribeFailedRun.
    if (run.status != ConverterRun::Finished || run.exitCode != 0)
        return ConversionResult::failure(CannotConvertMessage(
            documentPath, DescribeFailedRun(QStringLiteral("LibreOffice"), run, timeLimitMs)));

    // LibreOffice ends with status 0 even when it could not load the file.
    const QString output = SingleTextFileIn(outDir.path());
    if (output.isEmpty()) {
        // When MainComplaint finds something in LibreOffice's error output, it is added in
        // parentheses to the message.
        const QString complaint = MainComplaint(run.errorOutput);
        return ConversionResult::failure(CannotConvertMessage(
            documentPath, complaint.isEmpty()
                              ? QStringLiteral("LibreOffice produced no output")
                              : QStringLiteral("LibreOffice produced no output (%1)").arg(complaint)));
    }
    // If ReadTextLines fails, its own message is kept inside the conversion message.
    ConversionResult text = ReadTextLines(output);
    if (!text.ok)
        return ConversionResult::failure(CannotConvertMessage(
            documentPath, QStringLiteral("its text could not be read back (%1)").arg(text.message)));
    return text;
}

} // namespace tw
