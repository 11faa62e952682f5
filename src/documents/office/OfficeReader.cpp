/*
 * Opens DOCX and ODT packages, from bytes or from files, and passes their XML parts to DocxToText
 * or OdtToText. For a DOCX, the package relationships give the main part, and the main part's
 * relationships give the notes and numbering parts. When a relationship is missing, the usual
 * word/ paths are used. A part that is present but unreadable records the first failure in a
 * shared cause, which fails the whole conversion. The file functions read the file and hand an OLE
 * file named .docx to WordToText. They also prefix any cause with the file name through
 * CannotReadMessage.
 */
#include "documents/office/OfficeReader.h"

#include "documents/office/OdtText.h"
#include "documents/zip/ArchivePath.h"
#include "documents/zip/ZipArchive.h"
#include "platform/converters/FileReading.h"
#include "platform/converters/WordToText.h"

namespace tw::office {

namespace {

// An optional part: empty when absent; `cause` set when present but bad.
QByteArray OptionalPart(zip::ZipArchive& archive, const QString& name, QString* cause)
{
    // An empty name, as PartPath gives for a target it cannot resolve, counts as an absent part,
    // with no cause.
    if (name.isEmpty() || !archive.contains(name))
        return {};
    zip::ZipEntry entry = archive.read(name);
    // Only the first failure is kept, so the cause reported names the earliest bad part.
    if (!entry.ok && cause->isEmpty())
        *cause = entry.cause;
    return std::move(entry.bytes);
}

QString PartPath(const QString& fromPart, const QString& target)
{
    // A target with a leading '/' is absolute within the package.
    if (target.startsWith(u'/'))
        return zip::ResolveInArchive(QString(), target.mid(1)).value_or(QString());
    // Relative targets are resolved from fromPart. When ResolveInArchive gives nothing, the empty
    // path makes the part count as absent.
    return zip::ResolveInArchive(fromPart, target).value_or(QString());
}

QString RelationshipsOf(const QString& part)
{
    // For example, "word/document.xml" gives "word/_rels/document.xml.rels". A part with no slash
    // has slash -1 and gives "_rels/<part>.rels".
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

ConversionResult FileResult(const QString& path, OfficeText text)
{
    if (!text.cause.isEmpty())
        return ConversionResult::failure(CannotReadMessage(path, text.cause));
    return ConversionResult::success(std::move(text.text));
}

} // namespace

OfficeText DocxBytesToText(const QByteArray& bytes)
{
    // Checked before opening the ZIP, so an OLE file gets this specific message rather than a ZIP
    // error.
    if (zip::LooksLikeOleCompoundFile(bytes))
        return {{}, QStringLiteral("it is a Word 97-2003 document (.doc) with a .docx name")};
    QString cause;
    const std::unique_ptr<zip::ZipArchive> archive = zip::ZipArchive::open(bytes, &cause);
    if (!archive)
        return {{}, QStringLiteral("it is not a DOCX document (%1)").arg(cause)};

    QString main = QStringLiteral("word/document.xml");
    // A bad _rels/.rels leaves its failure in cause; reading goes on, but cause then fails the
    // result at the end.
    const QByteArray packageRels = OptionalPart(*archive, QStringLiteral("_rels/.rels"), &cause);
    // The officeDocument target is used only when it resolves; otherwise word/document.xml is
    // tried.
    if (const QString target = ParseRelationships(packageRels).value(QStringLiteral("officeDocument"));
        !target.isEmpty() && !PartPath(QString(), target).isEmpty())
        main = PartPath(QString(), target);

    DocxParts parts;
    const zip::ZipEntry document = archive->read(main);
    if (!document.ok)
        return {{}, document.missing ? QStringLiteral("it is not a DOCX document (it has no %1)").arg(main)
                                     : document.cause};
    parts.document = document.bytes;
    const QHash<QString, QString> related =
        ParseRelationships(OptionalPart(*archive, RelationshipsOf(main), &cause));
    // Without a relationship of this kind the usual path is used. With one, its target is resolved
    // from the main part, and an unresolvable target reads as absent.
    const auto relatedPart = [&](const char* kind, const char* usual) {
        const QString target = related.value(QString::fromLatin1(kind));
        return target.isEmpty() ? QString::fromLatin1(usual) : PartPath(main, target);
    };
    parts.footnotes = OptionalPart(*archive, relatedPart("footnotes", "word/footnotes.xml"), &cause);
    parts.endnotes = OptionalPart(*archive, relatedPart("endnotes", "word/endnotes.xml"), &cause);
    parts.numbering = OptionalPart(*archive, relatedPart("numbering", "word/numbering.xml"), &cause);
    // Any optional part that exists but could not be read fails the whole document rather than
    // giving partial text.
    if (!cause.isEmpty())
        return {{}, cause};
    return DocxToText(parts);
}

OfficeText OdtBytesToText(const QByteArray& bytes)
{
    QString cause;
    const std::unique_ptr<zip::ZipArchive> archive = zip::ZipArchive::open(bytes, &cause);
    if (!archive)
        return {{}, QStringLiteral("it is not an OpenDocument text (%1)").arg(cause)};
    const zip::ZipEntry content = archive->read(QStringLiteral("content.xml"));
    if (!content.ok)
        return {{}, content.missing ? QStringLiteral("it is not an OpenDocument text (it has no content.xml)")
                                    : content.cause};
    const QByteArray styles = OptionalPart(*archive, QStringLiteral("styles.xml"), &cause);
    if (!cause.isEmpty())
        return {{}, cause};
    return OdtToText(content.bytes, styles);
}

ConversionResult DocxFileToText(const QString& path, int converterTimeLimitMs)
{
    const FileBytes file = ReadFileBytes(path);
    if (!file.ok)
        return ConversionResult::failure(file.message);
    // The OLE check is repeated here because only the file path lets WordToText convert it, with
    // the time limit. DocxBytesToText could only report it.
    if (zip::LooksLikeOleCompoundFile(file.bytes))
        return WordToText(path, converterTimeLimitMs);
    return FileResult(path, DocxBytesToText(file.bytes));
}

ConversionResult OdtFileToText(const QString& path)
{
    const FileBytes file = ReadFileBytes(path);
    if (!file.ok)
        return ConversionResult::failure(file.message);
    return FileResult(path, OdtBytesToText(file.bytes));
}

} // namespace tw::office
