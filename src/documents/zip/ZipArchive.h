#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace tw::zip {

// What one archive may cost. An archive past any of these is refused
// whole: a zip bomb, or a package no reader needs.
struct ZipLimits
{
    int maxEntries = 10000;
    // Expanded bytes of all entries read from one archive together.
    qint64 maxTotalBytes = qint64(128) * 1024 * 1024;
    // Expanded : packed, checked once an entry has expanded past
    // `ratioFloorBytes` (small entries of repeated bytes pack very well).
    int maxRatio = 200;
    qint64 ratioFloorBytes = qint64(1) << 20;
};

struct ZipEntry
{
    bool ok = false;
    QByteArray bytes;
    QString cause; // for the user, without the archive's name, when !ok
    bool missing = false; // no entry of that name
};

// A zip archive read from memory. Entries are looked up by their name in
// the archive and expanded into memory only: nothing ever reaches the file
// system, whatever the names say. Every entry read counts towards the
// limits.
class ZipArchive
{
public:
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The archive, or null with `cause` set when the bytes are not a zip
    // archive or break the entry limit.
    static std::unique_ptr<ZipArchive> open(QByteArray bytes, QString* cause, ZipLimits limits = {});

    bool contains(const QString& name) const;
    ZipEntry read(const QString& name);

private:
    struct Handle;
    ZipArchive(std::unique_ptr<Handle> handle, QByteArray bytes, ZipLimits limits);

    std::unique_ptr<Handle> m_handle;
    QByteArray m_bytes; // libzip reads from these bytes; kept alive here
    ZipLimits m_limits;
    qint64 m_expandedBytes = 0;
};

// Whether the bytes begin as a zip archive does (a local file header or an
// empty archive's end record).
bool LooksLikeZip(const QByteArray& bytes);

// Whether the bytes begin as an OLE compound file does: a Word 97-2003
// document, for one.
bool LooksLikeOleCompoundFile(const QByteArray& bytes);

} // namespace tw::zip
