/*
 * Paints a skinned window frame from rectangles of one shared frame image. PaintWindowFrame first
 * draws the caption buttons at their anchors and removes their areas from the clip. It then draws
 * the corner pieces and the pieces that cap each side, and records in an Edge span how much of
 * each side remains. It fills those spans by stretching or tiling, and draws the icon and the
 * caption text last. Inactive variants exist only for the top corners and the top edge.
 */
#include "skin/widgets/SkinFramePainter.h"

#include "skin/core/WindowSkin.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tw::skin {

namespace {

// A half-open span [start, end) along one side that is still to be filled.
struct Edge
{
    int start, end;
};

// Null when the skin lacks the part, which the size helpers treat as zero size.
const WindowSkin::PartSlot* partOf(const WindowSkin& skin, int part)
{
    return skin.parts[part].present ? &skin.parts[part] : nullptr;
}

// The inactive variant when the window is inactive and the skin has it.
const WindowSkin::PartSlot* activePart(const WindowSkin& skin, int part, int inactivePart, bool active)
{
    if (!active && skin.parts[inactivePart].present)
        return &skin.parts[inactivePart];
    return partOf(skin, part);
}

void drawPart(QPainter& p, const WindowSkin& skin, const WindowSkin::PartSlot& part, QPoint at)
{
    // Copies the part's source rectangle of the frame image at its natural size.
    p.drawImage(at, skin.frame, part.source);
}

// A part along an edge, stretched or repeated with the last copy cut.
void fillEdge(QPainter& p, const WindowSkin& skin, const WindowSkin::PartSlot* part,
              bool horizontal, int fixed, Edge edge)
{
    // Nothing is drawn for a missing part or an empty or reversed span, as happens when the
    // corners overlap on a small window.
    if (!part || edge.start >= edge.end)
        return;
    const QRect src = part->source;
    if (horizontal) {
        const int y = fixed;
        if (part->stretch) {
            p.drawImage(QRect(edge.start, y, edge.end - edge.start, src.height()), skin.frame, src);
            return;
        }
        // Each copy is the source width wide except the last, which is cut to what remains. For
        // example, a 10-pixel part over [4, 27) is drawn at 4 and 14, then 3 pixels wide at 24.
        for (int x = edge.start; x < edge.end; x += src.width()) {
            const int w = std::min(src.width(), edge.end - x);
            p.drawImage(QPoint(x, y), skin.frame, QRect(src.left(), src.top(), w, src.height()));
        }
        return;
    }
    const int x = fixed;
    if (part->stretch) {
        p.drawImage(QRect(x, edge.start, src.width(), edge.end - edge.start), skin.frame, src);
        return;
    }
    for (int y = edge.start; y < edge.end; y += src.height()) {
        const int h = std::min(src.height(), edge.end - y);
        p.drawImage(QPoint(x, y), skin.frame, QRect(src.left(), src.top(), src.width(), h));
    }
}

int widthOf(const WindowSkin::PartSlot* part)
{
    // Zero for a missing part, so pieces then sit against the window edge.
    return part ? part->source.width() : 0;
}

int heightOf(const WindowSkin::PartSlot* part)
{
    return part ? part->source.height() : 0;
}

void drawCaption(QPainter& p, const WindowSkin& skin, const FrameLook& look)
{
    const WindowSkin::Caption& c = skin.caption;
    if (!c.present || look.title.isEmpty())
        return;
    const int width = look.window.width();
    // A negative x or w counts back from the window's right edge. For example, w = -60 in a
    // 400-wide window puts the right end at 340.
    const int left = c.rect.x < 0 ? c.rect.x + width : c.rect.x;
    const int right = c.rect.w < 0 ? c.rect.w + width : c.rect.w;
    const int top = c.rect.top();
    const int bottom = c.rect.bottom();
    const QString text = c.caps ? look.title.toUpper() : look.title;
    p.save();
    // The skin's caption font if it has one, otherwise the painter's font in bold.
    if (c.font)
        p.setFont(*c.font);
    else {
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
    }
    const QFontMetrics fm(p.font());
    const int textWidth = fm.horizontalAdvance(text);
    // Text starts one pixel in. Centred or right-aligned text never starts left of that, so an
    // over-long title is cut on the right by the clip.
    int x = left + 1;
    if (c.align == CaptionAlign::Center)
        x = std::max(left + 1, (left + right) / 2 - textWidth / 2);
    else if (c.align == CaptionAlign::Right)
        x = std::max(left + 1, right - textWidth - 1);
    // Baseline that centres the font's height between top and bottom.
    const int y = top + (bottom - top - fm.height()) / 2 + fm.ascent();
    const QRect clip(QPoint(left, top), QPoint(right - 1, bottom - 1));
    p.setClipRect(clip, Qt::IntersectClip);
    // A shadow, drawn one pixel down and right, wins over an outline. An outline draws the text at
    // all eight surrounding offsets.
    if (c.shadow) {
        p.setPen(QColor::fromRgb(*c.shadow));
        p.drawText(x + 1, y + 1, text);
    } else if (c.outline) {
        p.setPen(QColor::fromRgb(*c.outline));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy)
                    p.drawText(x + dx, y + dy, text);
    }
    // The title itself goes on top, in the active or inactive colour.
    p.setPen(QColor::fromRgb(look.active ? c.colour : c.inactiveColour));
    p.drawText(x, y, text);
    p.restore();
}

} // namespace

void PaintWindowFrame(QPainter& p, const WindowSkin& skin, const FrameLook& look)
{
    const int W = look.window.width();
    const int H = look.window.height();
    const FrameBorders borders = skin.borders();
    p.save();
    // 1. Buttons, their areas kept free of the other pieces.
    static constexpr int kButtonParts[] = {SystemPart, Minimise, Maximise, Close};
    // The area still paintable. Each button image is cut out of it, so later pieces never paint
    // over a button.
    QRegion free(0, 0, W, H);
    for (int a = SystemAnchor; a <= CloseAnchor; ++a) {
        if (!skin.anchors[a].present)
            continue;
        const QRect at = skin.anchorRect(a, look.window);
        int part = kButtonParts[a - SystemAnchor];
        // The part after a button's own part is its hot variant, and the one after that its
        // pressed variant.
        if (skin.hotButton == a)
            part += skin.pressedButton == a ? 2 : 1;
        if (skin.parts[part].present) {
            p.drawImage(at.topLeft(), skin.frame, skin.parts[part].source);
            free -= QRect(at.topLeft(), skin.parts[part].source.size());
        }
    }
    p.setClipRegion(free, Qt::IntersectClip);
    // 2, 3. Top corners.
    Edge top{0, W}, left{0, H - borders.bottom}, right{0, H - borders.bottom};
    // Each top corner shortens the top span by its width and starts the side span below it.
    if (const auto* tl = activePart(skin, TopLeft, TopLeftIA, look.active)) {
        drawPart(p, skin, *tl, QPoint(0, 0));
        top.start = widthOf(tl);
        left.start = heightOf(tl);
    }
    if (const auto* tr = activePart(skin, TopRight, TopRightIA, look.active)) {
        drawPart(p, skin, *tr, QPoint(W - widthOf(tr), 0));
        top.end = W - widthOf(tr);
        right.start = heightOf(tr);
    }
    // 4. Bottom corners and the pieces at the ends of the side edges.
    Edge bottom{0, W};
    // The side spans run to the window's bottom unless a bottom corner ends them sooner.
    left.end = H;
    right.end = H;
    if (const auto* bl = partOf(skin, BottomLeft)) {
        drawPart(p, skin, *bl, QPoint(0, H - heightOf(bl)));
        bottom.start = widthOf(bl);
        left.end = H - heightOf(bl);
    }
    if (const auto* br = partOf(skin, BottomRight)) {
        drawPart(p, skin, *br, QPoint(W - widthOf(br), H - heightOf(br)));
        bottom.end = W - widthOf(br);
        right.end = H - heightOf(br);
    }
    // LeftTop and LeftBottom cap the left span below the top corner and above the bottom corner,
    // shortening it further. RightTop and RightBottom do the same on the right.
    if (const auto* lt = partOf(skin, LeftTop)) {
        drawPart(p, skin, *lt, QPoint(0, left.start));
        left.start += heightOf(lt);
    }
    if (const auto* lb = partOf(skin, LeftBottom)) {
        left.end -= heightOf(lb);
        drawPart(p, skin, *lb, QPoint(0, left.end));
    }
    // The right edge is placed by the width of the Right part, so it sits flush with the window's
    // right side.
    const int rightX = W - widthOf(partOf(skin, Right));
    if (const auto* rt = partOf(skin, RightTop)) {
        drawPart(p, skin, *rt, QPoint(W - widthOf(rt), right.start));
        right.start += heightOf(rt);
    }
    if (const auto* rb = partOf(skin, RightBottom)) {
        right.end -= heightOf(rb);
        drawPart(p, skin, *rb, QPoint(W - widthOf(rb), right.end));
    }
    // 5-7. The edges.
    fillEdge(p, skin, partOf(skin, Left), false, 0, left);
    fillEdge(p, skin, activePart(skin, Top, TopIA, look.active), true, 0, top);
    fillEdge(p, skin, partOf(skin, Right), false, rightX, right);
    const auto* bottomPart = partOf(skin, Bottom);
    // The bottom edge is placed its own height above the window's bottom.
    fillEdge(p, skin, bottomPart, true, H - heightOf(bottomPart), bottom);
    // 8. The icon.
    if (skin.anchors[IconAnchor].present && !look.icon.isNull()) {
        const QRect at = skin.anchorRect(IconAnchor, look.window);
        // The icon is drawn as a 16×16 pixmap at the icon anchor.
        p.drawPixmap(at.topLeft(), look.icon.pixmap(16, 16));
    }
    // 9. The caption text.
    drawCaption(p, skin, look);
    p.restore();
}

} // namespace tw::skin
