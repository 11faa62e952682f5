#pragma once

#include "skin/core/XmlReader.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace tw::skin {

// The four numbers of a "rect" attribute (or the two of a "point").
struct SkinRect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool isPoint = false;
    int left() const { return x; }
    int top() const { return y; }
    int right() const { return isPoint ? 0 : x + w; }
    int bottom() const { return isPoint ? 0 : y + h; }
};

// "rect" = "x,y,w,h", else "point" = "x,y"; numbers beyond +-32767 (or any
// other text) fail the read.
std::optional<SkinRect> ParseRect(const XmlElement* element);

enum Part {
    TopLeft, Top, TopRight, TopLeftIA, TopIA, TopRightIA,
    LeftTop, Left, LeftBottom, RightTop, Right, RightBottom,
    BottomLeft, Bottom, BottomRight,
    SystemPart, SystemHover, SystemDown, Minimise, MinimiseHover, MinimiseDown,
    Maximise, MaximiseHover, MaximiseDown, Close, CloseHover, CloseDown,
    PartCount
};

enum Anchor { IconAnchor, SystemAnchor, MinimiseAnchor, MaximiseAnchor, CloseAnchor, AnchorCount };

enum class CaptionAlign { Left = 0, Center = 1, Right = 2 };

// Where a point of a skinned window lies.
enum class HitTest {
    Client, Caption, Border, SystemMenu, MinButton, MaxButton, CloseButton,
    Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight
};

struct FrameBorders
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One accepted "windowSkin" element: the frame of the windows it targets,
// cut from one picture.
class WindowSkin
{
public:
    struct PartSlot
    {
        bool present = false;
        bool stretch = false;
        QRect source;
    };
    struct AnchorSlot
    {
        bool present = false;
        SkinRect rect;
    };
    struct Caption
    {
        bool present = false;
        SkinRect rect;
        std::optional<QFont> font;
        QRgb colour = 0xFFFFFFFF;
        QRgb inactiveColour = 0xFF808080;
        std::optional<QRgb> fill, shadow, outline;
        bool caps = false;
        CaptionAlign align = CaptionAlign::Left;
    };

    // Reads one "windowSkin" element; nothing when it has no frame picture
    // or a picture cannot be loaded.
    static std::unique_ptr<WindowSkin> Read(XmlElement* element, const QString& skinFolder);

    bool targets(const QString& name) const;
    FrameBorders borders() const;
    // The anchor's rectangle inside a window of the given size (negative
    // coordinates count from the right or bottom edge).
    QRect anchorRect(int anchor, const QSize& window) const;
    // The hit test of a point in window coordinates.
    HitTest hitTest(const QPoint& point, const QSize& window, bool sizable, bool maximised) const;
    // The window's shape; nothing when it keeps its plain rectangle (or a
    // shape could not be made).
    std::optional<QRegion> region(const QSize& window) const;

    QString targetList;
    QString language;
    QImage frame, watermark, alpha;
    std::array<PartSlot, PartCount> parts;
    std::map<QString, QRect> namedParts;
    std::array<AnchorSlot, AnchorCount> anchors;
    std::map<QString, SkinRect> namedAnchors;
    std::unique_ptr<XmlElement> regionElement;
    Caption caption;
    FrameBorders resizeBorder{4, 4, 4, 4};
    QRect maximiseCrop{-1, 0, -1, -1};
    QSize minimumSize{0, 0};
    // Button under the mouse and button held down (anchor 1 to 4, 0: none),
    // shared by every window that uses the skin.
    int hotButton = 0;
    int pressedButton = 0;

    static constexpr int kSizeBoxWidth = 16;
    // No border of a skin frame is taken wider than this.
    static constexpr int kMaxBorder = 256;
};

// The part and anchor names, in slot order.
int PartIndex(QStringView name);
int AnchorIndex(QStringView name);

// A window being moved snaps to the work area's edges when it comes within
// this distance of them.
inline constexpr int kSnapDistance = 6;
QPoint SnapToWorkArea(const QRect& window, const QRect& workArea);

} // namespace tw::skin
