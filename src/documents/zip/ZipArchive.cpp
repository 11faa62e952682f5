/*
 * Opens a zip archive held in memory through libzip and expands single entries on request,
 * refusing archives that exceed ZipLimits. open reads the entry count from the end record itself
 * before libzip builds its tables, then checks libzip's own count once more. read checks an
 * entry's declared size and ratio first, then the real bytes chunk by chunk. An entry counts
 * towards the running total only once it has been read whole. The archive object keeps the bytes
 * alive because libzip's buffer source reads them without owning them.
 */
#include "documents/zip/ZipArchive.h"

#include <zip.h>

#include <algorithm>

namespace tw::zip {

namespace {

QString Megabytes(qint64 bytes)
{
    // 1048576 bytes gives "1.0".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

quint32 ReadLittle32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 ReadLittle16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// The entry count the end-of-central-directory record declares, or -1
// when there is none. libzip sizes its tables by this count, so it is
// checked before libzip sees the archive. 0xFFFF means "see the Zip64
// record": more entries than any limit here allows.
int DeclaredEntryCount(const QByteArray& bytes)
{
    constexpr qsizetype kRecordSize = 22;
    constexpr qsizetype kMaxComment = 0xFFFF;
    // The record is 22 bytes, followed by a comment of at most 0xFFFF bytes. The scan therefore
    // runs backwards from the last offset where a record fits down to the farthest one the comment
    // allows; a 100-byte file is scanned from 78 down to 0. A file shorter than 22 bytes is not
    // scanned at all.
    const qsizetype lowest = std::max<qsizetype>(0, bytes.size() - kRecordSize - kMaxComment);
    for (qsizetype at = bytes.size() - kRecordSize; at >= lowest; --at) {
        if (ReadLittle32(bytes, at) == 0x06054b50u)
            return ReadLittle16(bytes, at + 10);
    }
    return -1;
}

QString LibzipCause(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

struct ZipArchive::Handle
{
    zip_t* archive = nullptr;
    ~Handle()
    {
        // zip_discard closes the archive without writing anything and also frees the source it was
        // opened from.
        if (archive)
            zip_discard(archive);
    }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle, QByteArray bytes, ZipLimits limits)
    : m_handle(std::move(handle)), m_bytes(std::move(bytes)), m_limits(limits)
{
}

ZipArchive::~ZipArchive() = default;

bool LooksLikeZip(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayLiteral("PK\x03\x04")) ||
           bytes.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

bool LooksLikeOleCompoundFile(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
}

std::unique_ptr<ZipArchive> ZipArchive::open(QByteArray bytes, QString* cause, ZipLimits limits)
{
    const int declared = DeclaredEntryCount(bytes);
    // The end record must be found and the bytes must also begin with a zip signature; bytes that
    // have anything else in front fail the start check.
    if (declared < 0 || !LooksLikeZip(bytes)) {
        *cause = QStringLiteral("it is not a zip archive");
        return nullptr;
    }
    if (declared > limits.maxEntries) {
        *cause = QStringLiteral("it holds too many files (more than %1)").arg(limits.maxEntries);
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 libzip reads bytes.constData() without taking ownership. bytes is later moved
    // into the archive object, which keeps the same buffer.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        *cause = LibzipCause(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!handle->archive) {
        // When the open fails, the source still belongs to this code and is freed here. When it
        // succeeds, the source belongs to the archive and goes with the Handle.
        zip_source_free(source);
        *cause = QStringLiteral("it is not a readable zip archive (%1)").arg(LibzipCause(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    // libzip's own count is checked as well, in case it differs from the declared one. Returning
    // here destroys the Handle and discards the archive.
    if (zip_get_num_entries(handle->archive, 0) > limits.maxEntries) {
        *cause = QStringLiteral("it holds too many files (more than %1)").arg(limits.maxEntries);
        return nullptr;
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(handle), std::move(bytes), limits));
}

bool ZipArchive::contains(const QString& name) const
{
    return zip_name_locate(m_handle->archive, name.toUtf8().constData(), 0) >= 0;
}

ZipEntry ZipArchive::read(const QString& name)
{
    ZipEntry entry;
    const zip_int64_t index = zip_name_locate(m_handle->archive, name.toUtf8().constData(), 0);
    if (index < 0) {
        entry.missing = true;
        entry.cause = QStringLiteral("\"%1\" is missing from the archive").arg(name);
        return entry;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_handle->archive, zip_uint64_t(index), 0, &stat) != 0) {
        entry.cause = QStringLiteral("\"%1\" cannot be read (%2)")
                          .arg(name, QString::fromUtf8(zip_strerror(m_handle->archive)));
        return entry;
    }
    // This is what is left of the total for this archive: with a 128 MB limit and 100 MB already
    // read, 28 MB remain.
    const qint64 budget = m_limits.maxTotalBytes - m_expandedBytes;
    const auto tooLarge = [&] {
        return QStringLiteral("its contents expand to more than %1 MB; it may be a zip bomb")
            .arg(Megabytes(m_limits.maxTotalBytes));
    };
    // No entry is packed into more bytes than the archive has, whatever its
    // header says.
    const qint64 packed = std::min<qint64>(
        (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(std::min<zip_uint64_t>(stat.comp_size, zip_uint64_t(1) << 62)) : 0,
        m_bytes.size());
    // An unknown packed size counts as 0, so any entry that expands past the floor fails the
    // ratio. With the defaults, 1 KB packed into 2 MB fails: 2 MB exceeds both the 1 MB floor and
    // 200 KB.
    const auto ratioBroken = [&](qint64 expanded) {
        return expanded > m_limits.ratioFloorBytes && expanded > packed * m_limits.maxRatio;
    };
    const auto bomb = [&] {
        return QStringLiteral("\"%1\" expands to more than %2 times its packed size; it may be "
                              "a zip bomb")
            .arg(name)
            .arg(m_limits.maxRatio);
    };
    // The declared sizes are checked first, the bytes really expanded as
    // they come: the header may lie.
    if (stat.valid & ZIP_STAT_SIZE) {
        // The size is capped at 2^62 so that converting it to qint64 cannot turn negative and slip
        // past the comparison.
        if (qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62)) > budget) {
            entry.cause = tooLarge();
            return entry;
        }
        if (ratioBroken(qint64(stat.size))) {
            entry.cause = bomb();
            return entry;
        }
    }
    zip_file_t* file = zip_fopen_index(m_handle->archive, zip_uint64_t(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(m_handle->archive));
        // Encryption errors get their own message; every other open failure reports libzip's text.
        entry.cause = (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD ||
                       code == ZIP_ER_ENCRNOTSUPP)
                          ? QStringLiteral("\"%1\" is protected by a password").arg(name)
                          : QStringLiteral("\"%1\" cannot be read (%2)")
                                .arg(name, QString::fromUtf8(zip_strerror(m_handle->archive)));
        return entry;
    }
    // The reservation uses the declared size, which the checks above already held within the
    // budget.
    if (stat.valid & ZIP_STAT_SIZE)
        entry.bytes.reserve(qsizetype(stat.size)); // within the budget, checked above
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            entry.cause = QStringLiteral("\"%1\" is damaged (%2)")
                              .arg(name, QString::fromUtf8(zip_file_strerror(file)));
            break;
        }
        if (got == 0) {
            entry.ok = true;
            break;
        }
        // The budget is checked before appending, so the bytes never exceed it even when the
        // header understated the size.
        if (entry.bytes.size() + got > budget) {
            entry.cause = tooLarge();
            break;
        }
        entry.bytes.append(chunk, qsizetype(got));
        if (ratioBroken(entry.bytes.size())) {
            entry.cause = bomb();
            break;
        }
    }
    zip_fclose(file);
    // A failed read returns no partial bytes and adds nothing to the total.
    if (!entry.ok) {
        entry.bytes.clear();
        return entry;
    }
    // The total grows with every successful read, so reading the same entry twice counts it twice.
    m_expandedBytes += entry.bytes.size();
    return entry;
}

} // namespace tw::zip
