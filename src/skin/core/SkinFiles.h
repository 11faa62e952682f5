#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace tw::skin {

// The files a skin names are read only when they are regular files of a
// sane size (a FIFO or a device must not hang the program).
inline constexpr qint64 kMaxSkinFileSize = 16 * 1024 * 1024;
// Pictures larger than this in either direction are refused before decoding.
inline constexpr int kMaxSkinImageSide = 4096;

std::optional<QByteArray> ReadSkinFile(const QString& path, qint64 maxSize = kMaxSkinFileSize);
// A picture file (any format Qt reads); a null image when it cannot be used.
QImage LoadSkinImage(const QString& path);

} // namespace tw::skin
