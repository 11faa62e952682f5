/*
 * Accepts only the exact canonical PCM layout in a file's first 44 bytes and extracts its format
 * and chunk sizes, reading the little-endian fields by hand.
 */
#include "platform/wav/WavHeader.h"

#include <QFile>

namespace tw {

namespace {

quint32 le32(const QByteArray& b, int at)
{
    // The quint8 casts stop a negative char from sign-extending into the higher bytes.
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

quint16 le16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

bool tagAt(const QByteArray& b, int at, const char* tag)
{
    return b.mid(at, 4) == QByteArray(tag, 4);
}

} // namespace

bool ParseCanonicalWavHeader(const QByteArray& b, CanonicalWavHeader* header)
{
    // The fmt chunk must be 16 bytes long with format tag 1 (PCM), and "data" must sit at byte 36.
    if (b.size() < kCanonicalWavHeaderSize || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")
        || !tagAt(b, 12, "fmt ") || le32(b, 16) != 16 || le16(b, 20) != 1 || !tagAt(b, 36, "data"))
        return false;
    PcmFormat format{int(le32(b, 24)), le16(b, 22), le16(b, 34)};
    // Block align and byte rate must agree with the format: 22 050 Hz 16-bit mono needs 2 and 44
    // 100.
    if (!format.isValid() || le16(b, 32) != format.bytesPerFrame()
        || le32(b, 28) != quint32(format.bytesPerSecond()))
        return false;
    header->format = format;
    header->riffSize = le32(b, 4);
    header->dataBytes = le32(b, 40);
    return true;
}

bool ReadCanonicalWavHeader(const QString& path, CanonicalWavHeader* header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than 44 bytes yields fewer bytes and fails the size check.
    return ParseCanonicalWavHeader(file.read(kCanonicalWavHeaderSize), header);
}

} // namespace tw
