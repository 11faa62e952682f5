#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tw::epub {

// The parts of an EPUB's package that say what to read and in which order.
// Every function takes the bytes of one document of the archive and gives
// either its findings or a cause meant for the user.

struct ContainerInfo
{
    QString packagePath; // the package document's path in the archive
    QString cause;       // set when there is none
};

// META-INF/container.xml: the first rootfile of the OEBPS package type.
ContainerInfo ParseContainer(const QByteArray& xml);

struct PackageInfo
{
    QString title;            // the first dc:title, white space collapsed
    QStringList contentPaths; // spine documents, archive paths, in reading order
    QString cause;            // set when the package cannot be read
};

// The package document found at `packagePath`: its manifest and spine.
// Items marked linear="no" (covers, pop-up notes) are read only when the
// spine has nothing else; items other than XHTML or HTML (SVG pages,
// images) are passed over. A spine item that the manifest lacks, or whose
// href leaves the archive, is a cause.
PackageInfo ParsePackage(const QByteArray& xml, const QString& packagePath);

// META-INF/encryption.xml: the archive paths of the encrypted resources.
// Fonts are often obfuscated this way without any DRM; the caller decides
// by what is encrypted.
QStringList ParseEncryptedPaths(const QByteArray& xml, QString* cause);

} // namespace tw::epub
