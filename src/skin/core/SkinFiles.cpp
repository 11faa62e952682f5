/*
 * Reads the files a skin names within size limits. ReadSkinFile opens a path without blocking,
 * accepts only a regular file no larger than maxSize and returns its bytes. LoadSkinImage decodes
 * those bytes only after the header shows both sides within kMaxSkinImageSide.
 */
#include "skin/core/SkinFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::skin {

std::optional<QByteArray> ReadSkinFile(const QString& path, qint64 maxSize)
{
    if (path.isEmpty())
        return std::nullopt;
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; fstat then checks the very
    // descriptor that was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSize) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
        // A read may return fewer bytes than asked, so the loop repeats; an error or end of file
        // stops it.
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    // A file that came up short returns the bytes read so far.
    bytes.truncate(got);
    return bytes;
}

QImage LoadSkinImage(const QString& path)
{
    const std::optional<QByteArray> bytes = ReadSkinFile(path);
    if (!bytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // size() reads only the header, so oversized pictures are refused before decoding.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSkinImageSide || size.height() > kMaxSkinImageSide)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    // ARGB32 lets callers walk scan lines as QRgb values.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace tw::skin
