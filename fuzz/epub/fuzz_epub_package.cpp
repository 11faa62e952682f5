// libFuzzer entry for the EPUB readers: the bytes as container.xml, as a
// package document and as an encryption list; a zip archive as a whole
// book. Every path the package gives must stay inside the archive.
#include "documents/epub/EpubPackage.h"
#include "documents/epub/EpubReader.h"
#include "documents/zip/ZipArchive.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

bool InsideArchive(const QString& path)
{
    return !path.isEmpty() && !path.startsWith(u'/') && !path.split(u'/').contains(QStringLiteral(".."));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (tw::zip::LooksLikeZip(bytes)) {
        const tw::epub::EpubBook book = tw::epub::ReadEpubBytes(bytes);
        if (book.content.ok == !book.content.message.isEmpty())
            __builtin_trap();
        return 0;
    }
    const tw::epub::ContainerInfo container = tw::epub::ParseContainer(bytes);
    if (container.cause.isEmpty() && !InsideArchive(container.packagePath))
        __builtin_trap();
    const tw::epub::PackageInfo package = tw::epub::ParsePackage(bytes, QStringLiteral("OEBPS/content.opf"));
    for (const QString& path : package.contentPaths) {
        if (!InsideArchive(path))
            __builtin_trap();
    }
    QString cause;
    for (const QString& path : tw::epub::ParseEncryptedPaths(bytes, &cause)) {
        if (!InsideArchive(path))
            __builtin_trap();
    }
    return 0;
}
