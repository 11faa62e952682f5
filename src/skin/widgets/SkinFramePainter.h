#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

class QPainter;

namespace tw::skin {

class WindowSkin;

// Paints a skinned window's frame (caption strip, borders, buttons, icon
// and caption text) in window coordinates.
struct FrameLook
{
    QSize window;
    bool active = true;
    QIcon icon;
    QString title;
};

void PaintWindowFrame(QPainter& painter, const WindowSkin& skin, const FrameLook& look);

} // namespace tw::skin
