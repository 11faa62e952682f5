// libFuzzer entry for the skin loader: the text is taken as skin.xml in a
// folder that holds a few real pictures, so picture paths resolve. Every
// loaded window frame is then measured, hit-tested and shaped, and every
// dialog translation is tried on a fixed dialog.
#include "skin/core/DialogSkin.h"
#include "skin/core/SkinManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString g_folder;
QGuiApplication* g_app = nullptr;

void exerciseFrames(const tw::skin::SkinManager& skins)
{
    const QSize sizes[] = {QSize(400, 300), QSize(1, 1), QSize(0, 0)};
    for (const auto& skin : skins.WindowSkins()) {
        const tw::skin::FrameBorders b = skin->borders();
        if (b.top < 0 || b.top > tw::skin::WindowSkin::kMaxBorder)
            __builtin_trap();
        for (const QSize& size : sizes) {
            for (int a = 0; a < tw::skin::AnchorCount; ++a)
                skin->anchorRect(a, size);
            for (const QPoint p : {QPoint(0, 0), QPoint(5, 5), QPoint(200, 150), QPoint(399, 299)})
                skin->hitTest(p, size, true, false);
            skin->region(size);
        }
    }
}

void exerciseDialogs(const tw::skin::SkinManager& skins)
{
    const std::vector<tw::skin::DialogControl> controls = {
        {QStringLiteral("Button"), QStringLiteral("&OK"), -1},
        {QStringLiteral("Static"), QStringLiteral("Label \"x\""), -1},
        {QStringLiteral("ComboBox"), QString(), 2},
    };
    for (const char* name : {"CDlgSettings", "CVOXDESKDlg", "x"}) {
        tw::skin::TranslateDialog(skins.Dialog(QString::fromLatin1(name)), controls);
        tw::skin::DialogScanText(QString::fromLatin1(name), tw::skin::DialogCookie(controls),
                                 QStringLiteral("c"), controls);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: Qt's font caches outlive a static application.
    g_app = new QGuiApplication(*argc, *argv);
    static QTemporaryDir dir;
    g_folder = dir.path() + QLatin1Char('/');
    QImage frame(64, 32, QImage::Format_ARGB32);
    frame.fill(qRgb(10, 20, 30));
    frame.save(g_folder + QStringLiteral("frame.png"));
    QImage strip(48, 16, QImage::Format_RGB32);
    strip.fill(qRgb(0, 255, 0));
    strip.save(g_folder + QStringLiteral("strip.bmp"));
    QDir().mkdir(g_folder + QStringLiteral("folder"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh manager per input, so that every input frees what it took.
    tw::skin::SkinManager skins;
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    skins.LoadSkinText(text, g_folder);
    exerciseFrames(skins);
    exerciseDialogs(skins);
    QString s;
    skins.GetSkinString(32776, &s);
    skins.Colour(QStringLiteral("system.margin"));
    skins.GetWatermark(QStringLiteral("CCoolMenu"));
    return 0;
}
