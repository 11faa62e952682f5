#pragma once

#include "platform/audio/PcmFormat.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tw {

// The canonical WAV layout this program writes and its MP3 encoder reads:
// "RIFF", size, "WAVE", a 16-byte PCM "fmt " chunk, then "data" at byte 36
// with the samples from byte 44 to the end of the file.
constexpr int kCanonicalWavHeaderSize = 44;

struct CanonicalWavHeader
{
    PcmFormat format;
    quint32 dataBytes = 0;
    quint32 riffSize = 0;
};

// Parses the first 44 bytes of a file. False when they are not a canonical
// PCM header (another chunk order, a compressed format, a short file).
bool ParseCanonicalWavHeader(const QByteArray& first44, CanonicalWavHeader* header);
// Reads and parses the header of the file at `path`.
bool ReadCanonicalWavHeader(const QString& path, CanonicalWavHeader* header);

} // namespace tw
