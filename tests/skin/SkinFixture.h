#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

// A skin folder with small real pictures: frame.png (64 x 32, blue top
// half, grey bottom half), strip.bmp (three 16 x 16 images on green) and a
// folder named like a picture.
struct SkinFolder
{
    SkinFolder()
    {
        QImage frame(64, 32, QImage::Format_ARGB32);
        frame.fill(QColor(0, 0, 200));
        for (int y = 16; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                frame.setPixel(x, y, qRgb(128, 128, 128));
        frame.save(path(QStringLiteral("frame.png")));
        QImage strip(48, 16, QImage::Format_RGB32);
        strip.fill(qRgb(0, 255, 0));
        for (int i = 0; i < 3; ++i)
            strip.setPixel(i * 16 + 8, 8, qRgb(i * 100, 0, 0));
        strip.save(path(QStringLiteral("strip.bmp")));
        QImage(1, 1, QImage::Format_RGB32).save(path(QStringLiteral("tiny.png")));
        QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QTemporaryDir dir;
};
