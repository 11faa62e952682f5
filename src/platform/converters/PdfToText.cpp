/*
 * Runs pdftotext on a readable PDF so that it writes UTF-8 into a file inside a fresh folder under
 * the private temporary folder, then reads that file back with ReadTextLines. The checks run in a
 * fixed order: input readable, program found, folder created, run finished with status 0, output
 * present, text read, text not blank. Each failing check returns ConversionResult::failure with a
 * message naming the PDF and the cause. The folder is a QTemporaryDir, so it and the output file
 * are removed when PdfToText returns, after the text is already in memory.
 */
#include "platform/converters/PdfToText.h"

#include "platform/converters/ConverterProcess.h"
#include "platform/converters/FileReading.h"
#include "platform/converters/ReadTextLines.h"
#include "platform/shell/ProgramPaths.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tw {

// A copy beside the program wins only when it is a file and executable; otherwise the PATH search
// decides, and it gives an empty string when nothing is found.
QString FindPdfToText()
{
    const QFileInfo beside(ProgramPaths::programFolder() + QStringLiteral("pdftotext"));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

ConversionResult PdfToText(const QString& pdfPath, int timeLimitMs)
{
    const QFileInfo input(pdfPath);
    // This check comes before the program lookup, so a missing PDF is reported as unreadable even
    // when pdftotext is also absent.
    if (const QString cause = UnreadableCause(pdfPath); !cause.isEmpty())
        return ConversionResult::failure(CannotReadMessage(pdfPath, cause));
    const QString program = FindPdfToText();
    if (program.isEmpty())
        return ConversionResult::failure(CannotConvertMessage(
            pdfPath, QStringLiteral("pdftotext is not installed (it comes with the package "
                                    "poppler-utils)")));

    const QString tempRoot = ProgramPaths::privateTempFolder();
    // QTemporaryDir fills in XXXXXX with a unique suffix; a relative template would be taken from
    // the working directory, which is why an empty tempRoot is refused just below.
    QTemporaryDir workDir(tempRoot + QStringLiteral("pdf-XXXXXX"));
    if (tempRoot.isEmpty() || !workDir.isValid())
        return ConversionResult::failure(
            CannotConvertMessage(pdfPath, QStringLiteral("no private temporary folder could be "
                                                         "created")));
    const QString output = workDir.filePath(QStringLiteral("pdftemp.txt"));

    // An absolute path begins with '/', so no file name reads as an option.
    const ConverterRun run =
        RunConverter(program, {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                               input.absoluteFilePath(), output},
                     timeLimitMs);
    // pdftotext's own word for an encrypted file ("Incorrect password")
    // does not tell the user that the file wants one.
    if (run.status == ConverterRun::Finished && run.exitCode != 0 &&
        run.errorOutput.contains(QLatin1String("Incorrect password")))
        return ConversionResult::failure(CannotConvertMessage(
            pdfPath, QStringLiteral("it is protected by a password, and pdftotext cannot open it "
                                    "without one")));
    // Any run that is not Finished, or that has a nonzero exit code without the password message,
    // is described by DescribeFailedRun.
    if (run.status != ConverterRun::Finished || run.exitCode != 0)
        return ConversionResult::failure(
            CannotConvertMessage(pdfPath, DescribeFailedRun(QStringLiteral("pdftotext"), run,
                                                            timeLimitMs)));
    // Exit status 0 alone does not prove that the output file was written.
    if (!QFileInfo::exists(output))
        return ConversionResult::failure(
            CannotConvertMessage(pdfPath, QStringLiteral("pdftotext produced no output")));

    // ReadTextLines gives each line a final "\n"; if it fails, its own message is kept inside the
    // conversion message.
    ConversionResult text = ReadTextLines(output);
    if (!text.ok)
        return ConversionResult::failure(CannotConvertMessage(
            pdfPath, QStringLiteral("its text could not be read back (%1)").arg(text.message)));
    // Pages that are only images (a scan) give nothing but page breaks.
    if (text.text.trimmed().isEmpty())
        return ConversionResult::failure(CannotConvertMessage(
            pdfPath, QStringLiteral("it has no text to read (its pages may be scanned images)")));
    return text;
}

} // namespace tw
