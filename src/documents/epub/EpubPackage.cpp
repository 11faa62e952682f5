#include "documents/epub/EpubPackage.h"

#include "documents/zip/ArchivePath.h"
#include "documents/zip/SafeXml.h"

#include <QHash>
#include <QSet>

namespace tw::epub {

namespace {

using zip::AttributeValue;
using zip::ReadNextSafely;
using zip::ResolveInArchive;

const auto kDublinCore = QLatin1StringView("http://purl.org/dc/elements/1.1/");

struct ManifestItem
{
    QString href;
    QString mediaType;
};

struct SpineItem
{
    QString idref;
    bool linear = true;
};

bool IsContentDocument(const QString& mediaType)
{
    return mediaType == u"application/xhtml+xml" || mediaType == u"text/html";
}

} // namespace

ContainerInfo ParseContainer(const QByteArray& bytes)
{
    zip::XmlBytesReader reader(bytes);
    QXmlStreamReader& xml = reader.xml();
    while (!xml.atEnd()) {
        if (ReadNextSafely(xml) != QXmlStreamReader::StartElement || xml.name() != u"rootfile")
            continue;
        const QStringView mediaType = AttributeValue(xml, QLatin1StringView("media-type"));
        const QStringView fullPath = AttributeValue(xml, QLatin1StringView("full-path"));
        if (!fullPath.isEmpty() &&
            (mediaType.isEmpty() || mediaType == u"application/oebps-package+xml")) {
            const std::optional<QString> path = ResolveInArchive(QString(), fullPath.toString());
            if (!path)
                return {{}, QStringLiteral("its container names a package outside the archive")};
            return {*path, {}};
        }
    }
    if (xml.hasError())
        return {{}, zip::XmlErrorCause(xml, QStringLiteral("container (META-INF/container.xml)"))};
    return {{}, QStringLiteral("its container (META-INF/container.xml) names no package document")};
}

PackageInfo ParsePackage(const QByteArray& bytes, const QString& packagePath)
{
    PackageInfo info;
    QHash<QString, ManifestItem> manifest;
    QList<SpineItem> spine;
    zip::XmlBytesReader reader(bytes);
    QXmlStreamReader& xml = reader.xml();
    bool titleSeen = false;
    while (!xml.atEnd()) {
        if (ReadNextSafely(xml) != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"title" && xml.namespaceUri() == kDublinCore && !titleSeen) {
            titleSeen = true;
            info.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        } else if (xml.name() == u"item") {
            manifest.insert(AttributeValue(xml, QLatin1StringView("id")).toString(),
                            {AttributeValue(xml, QLatin1StringView("href")).toString(),
                             AttributeValue(xml, QLatin1StringView("media-type")).toString()});
        } else if (xml.name() == u"itemref") {
            spine.append({AttributeValue(xml, QLatin1StringView("idref")).toString(),
                          AttributeValue(xml, QLatin1StringView("linear")) != u"no"});
        }
    }
    if (xml.hasError()) {
        info.cause = zip::XmlErrorCause(xml, QStringLiteral("package document (%1)").arg(packagePath));
        return info;
    }
    const bool anyLinear = std::any_of(spine.cbegin(), spine.cend(),
                                       [](const SpineItem& item) { return item.linear; });
    QSet<QString> seen;
    for (const SpineItem& item : spine) {
        if (anyLinear && !item.linear)
            continue;
        const auto found = manifest.constFind(item.idref);
        if (found == manifest.cend()) {
            info.cause = QStringLiteral("its reading order names \"%1\", which its manifest does not list")
                             .arg(item.idref);
            return info;
        }
        if (!IsContentDocument(found->mediaType))
            continue;
        const std::optional<QString> path = ResolveInArchive(packagePath, found->href);
        if (!path) {
            info.cause = QStringLiteral("its reading order names \"%1\", which is outside the archive")
                             .arg(found->href);
            return info;
        }
        // A document the spine names twice is read once.
        if (!seen.contains(*path)) {
            seen.insert(*path);
            info.contentPaths.append(*path);
        }
    }
    if (info.contentPaths.isEmpty())
        info.cause = QStringLiteral("its reading order names no text");
    return info;
}

QStringList ParseEncryptedPaths(const QByteArray& bytes, QString* cause)
{
    QStringList paths;
    zip::XmlBytesReader reader(bytes);
    QXmlStreamReader& xml = reader.xml();
    while (!xml.atEnd()) {
        if (ReadNextSafely(xml) != QXmlStreamReader::StartElement || xml.name() != u"CipherReference")
            continue;
        if (const std::optional<QString> path =
                ResolveInArchive(QString(), AttributeValue(xml, QLatin1StringView("URI")).toString()))
            paths.append(*path);
    }
    if (xml.hasError())
        *cause = zip::XmlErrorCause(xml, QStringLiteral("encryption list (META-INF/encryption.xml)"));
    return paths;
}

} // namespace tw::epub
