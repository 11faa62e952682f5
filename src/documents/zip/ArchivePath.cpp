/*
 * Turns a reference found in an archive document into a normalized path from the archive root,
 * refusing any reference that points outside the archive.
 */
#include "documents/zip/ArchivePath.h"

#include <QStringList>
#include <QUrl>

namespace tw::zip {

namespace {

bool HasScheme(const QString& href)
{
    const qsizetype colon = href.indexOf(u':');
    if (colon <= 0)
        return false;
    const qsizetype slash = href.indexOf(u'/');
    return slash < 0 || colon < slash;
}

} // namespace

std::optional<QString> ResolveInArchive(const QString& fromPath, const QString& href)
{
    QString target = href;
    if (const qsizetype hash = target.indexOf(u'#'); hash >= 0)
        target.truncate(hash);
    target = QUrl::fromPercentEncoding(target.toUtf8());
    if (target.startsWith(u'/') || HasScheme(target))
        return std::nullopt;
    const qsizetype lastSlash = fromPath.lastIndexOf(u'/');
    // The base is fromPath's folder, including its slash: "OEBPS/text/ch1.xhtml" with
    // "../img/a.png" resolves to "OEBPS/img/a.png".
    const QString base = lastSlash < 0 ? QString() : fromPath.left(lastSlash + 1);
    QStringList parts;
    for (const QString& part : QString(base + target).split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    // A reference that resolves to the root itself, such as an empty href from a root-level
    // document, is refused as well.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'/');
}

} // namespace tw::zip
