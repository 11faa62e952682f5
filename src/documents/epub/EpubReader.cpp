#include "documents/epub/EpubReader.h"

#include "documents/epub/EpubPackage.h"
#include "documents/zip/ZipArchive.h"
#include "platform/converters/FileReading.h"
#include "platform/converters/HtmlToText.h"
#include "platform/converters/TextDecoding.h"

#include <QSet>

namespace tw::epub {

namespace {

const QString kContainer = QStringLiteral("META-INF/container.xml");
const QString kEncryption = QStringLiteral("META-INF/encryption.xml");

EpubBook Failure(QString cause)
{
    return {ConversionResult::failure(std::move(cause)), {}};
}

// The cause when any of the book's text is encrypted, else empty.
QString EncryptionCause(zip::ZipArchive& archive, const QStringList& contentPaths)
{
    if (!archive.contains(kEncryption))
        return {};
    const zip::ZipEntry list = archive.read(kEncryption);
    if (!list.ok)
        return list.cause;
    QString cause;
    const QStringList encryptedList = ParseEncryptedPaths(list.bytes, &cause);
    const QSet<QString> encrypted(encryptedList.cbegin(), encryptedList.cend());
    if (!cause.isEmpty())
        return cause;
    for (const QString& path : contentPaths) {
        if (encrypted.contains(path))
            return QStringLiteral("the book is encrypted (protected by DRM), so its text cannot "
                                  "be read");
    }
    return {};
}

} // namespace

EpubBook ReadEpubBytes(const QByteArray& bytes)
{
    QString cause;
    const std::unique_ptr<zip::ZipArchive> archive = zip::ZipArchive::open(bytes, &cause);
    if (!archive)
        return Failure(QStringLiteral("it is not an EPUB book (%1)").arg(cause));
    const zip::ZipEntry container = archive->read(kContainer);
    if (!container.ok)
        return Failure(container.missing
                           ? QStringLiteral("it is not an EPUB book (it has no META-INF/container.xml)")
                           : container.cause);
    const ContainerInfo containerInfo = ParseContainer(container.bytes);
    if (!containerInfo.cause.isEmpty())
        return Failure(containerInfo.cause);
    const zip::ZipEntry packageDocument = archive->read(containerInfo.packagePath);
    if (!packageDocument.ok)
        return Failure(packageDocument.cause);
    const PackageInfo package = ParsePackage(packageDocument.bytes, containerInfo.packagePath);
    if (!package.cause.isEmpty())
        return Failure(package.cause);
    if (const QString encrypted = EncryptionCause(*archive, package.contentPaths); !encrypted.isEmpty())
        return Failure(encrypted);

    QStringList chapters;
    for (const QString& path : package.contentPaths) {
        const zip::ZipEntry chapter = archive->read(path);
        if (!chapter.ok)
            return Failure(chapter.missing
                               ? QStringLiteral("its reading order names \"%1\", which is not in the "
                                                "archive")
                                     .arg(path)
                               : chapter.cause);
        QString text = HtmlToText(DecodeText(chapter.bytes, TextKind::Html));
        if (!text.isEmpty())
            chapters.append(std::move(text));
    }
    QString text = chapters.join(QStringLiteral("\n\n"));
    if (!text.isEmpty())
        text += u'\n';
    return {ConversionResult::success(std::move(text)), package.title};
}

EpubBook ReadEpubFile(const QString& path)
{
    const FileBytes file = ReadFileBytes(path);
    if (!file.ok)
        return Failure(file.message);
    EpubBook book = ReadEpubBytes(file.bytes);
    if (!book.content.ok)
        book.content.message = CannotReadMessage(path, book.content.message);
    return book;
}

} // namespace tw::epub
