#pragma once

#include <QSize>
#include <QtMath>

namespace tw {

// The dialogs were laid out in dialog units; these turn them into pixels
// (1.5 px across, 1.625 px down) for minimum sizes and spacing, and Qt
// layouts do the rest.
inline int DialogUnitsX(int units)
{
    return qRound(units * 1.5);
}
inline int DialogUnitsY(int units)
{
    return qRound(units * 1.625);
}
inline QSize DialogUnitsSize(int width, int height)
{
    return {DialogUnitsX(width), DialogUnitsY(height)};
}

} // namespace tw
