/*
 * Turns one "windowSkin" element into a WindowSkin and answers the geometry questions a skinned
 * frame needs. Read walks the element's children once and sends the parts, anchors, caption, image
 * and size elements to the helpers below. It keeps the region element itself, so that region() can
 * build the shape again for each window size. borders(), anchorRect() and hitTest() then work from
 * the part and anchor slots filled here, and SnapToWorkArea stands apart, serving windows being
 * moved.
 */
#include "skin/core/WindowSkin.h"

#include "skin/core/SkinColours.h"
#include "skin/core/SkinFiles.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace tw::skin {

namespace {

// Bound for every number parseNumbers accepts, in either sign.
constexpr int kMaxCoordinate = 32767;

// Indexed by the Part enum, so the order must match it entry for entry; PartIndex returns the
// position found here.
const char* const kPartNames[PartCount] = {
    "TopLeft", "Top", "TopRight", "TopLeftIA", "TopIA", "TopRightIA",
    "LeftTop", "Left", "LeftBottom", "RightTop", "Right", "RightBottom",
    "BottomLeft", "Bottom", "BottomRight",
    "System", "SystemHover", "SystemDown", "Minimise", "MinimiseHover", "MinimiseDown",
    "Maximise", "MaximiseHover", "MaximiseDown", "Close", "CloseHover", "CloseDown",
};

// Indexed by the Anchor enum in the same way.
const char* const kAnchorNames[AnchorCount] = {"Icon", "System", "Minimise", "Maximise", "Close"};

// Comma-separated decimal integers, exactly `count` of them.
bool parseNumbers(const QString& text, int count, int* out)
{
    // Empty fields are kept, so "1,,2" has three fields and the empty one fails toInt.
    const QStringList fields = text.split(QLatin1Char(','));
    // Example: "1, 2,3" with count 3 gives {1,2,3}, while "1,2" with count 4 fails at once.
    if (fields.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const int v = fields[i].trimmed().toInt(&ok);
        if (!ok || v < -kMaxCoordinate || v > kMaxCoordinate)
            return false;
        // Numbers are written as they pass, so on failure the leading slots of out may already
        // hold values; callers act only on a true result.
        out[i] = v;
    }
    return true;
}

int indexOfName(QStringView name, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        // Case-insensitive, so "topleft" and "TOPLEFT" both find slot 0; -1 means no name matched.
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void readParts(WindowSkin& skin, const XmlElement* parts)
{
    for (const auto& child : parts->children) {
        if (!child->isNamed(u"part"))
            continue;
        const std::optional<SkinRect> r = ParseRect(child.get());
        // A malformed rect or point skips just this part. For a point right() and bottom() are 0,
        // so the size becomes max(1, -x) by max(1, -y): a point at 5,5 cuts a 1 x 1 source.
        if (!r)
            continue;
        // A zero (or, here, negative) width or height becomes 1.
        const QRect source(r->left(), r->top(), std::max(1, r->right() - r->left()),
                           std::max(1, r->bottom() - r->top()));
        const QString name = GetAttributeValue(child.get(), u"name");
        const int slot = PartIndex(name);
        if (slot < 0) {
            // A name outside kPartNames is kept under its spelling as written, so lookups in
            // namedParts are case-sensitive.
            skin.namedParts[name] = source;
            continue;
        }
        skin.parts[slot].present = true;
        // Any mode other than "stretch", or none, clears stretching, so a later part of the same
        // name replaces every field of an earlier one.
        skin.parts[slot].stretch =
            GetAttributeValue(child.get(), u"mode").compare(u"stretch", Qt::CaseInsensitive) == 0;
        skin.parts[slot].source = source;
    }
}

void readAnchors(WindowSkin& skin, const XmlElement* anchors)
{
    for (const auto& child : anchors->children) {
        if (!child->isNamed(u"anchor"))
            continue;
        const std::optional<SkinRect> r = ParseRect(child.get());
        if (!r)
            continue;
        const QString name = GetAttributeValue(child.get(), u"name");
        const int slot = AnchorIndex(name);
        if (slot < 0) {
            // Unknown anchor names land in namedAnchors as written; known ones keep the raw
            // SkinRect so anchorRect can still see negative coordinates.
            skin.namedAnchors[name] = *r;
            continue;
        }
        skin.anchors[slot] = {true, *r};
    }
}

int fontWeight(const QString& text, int defaultWeight)
{
    // Example: "Bold" gives 700, "600" gives 600, "1500" is clamped to 1000, and empty or other
    // text gives defaultWeight, since toInt fails on it.
    if (text.compare(u"bold", Qt::CaseInsensitive) == 0)
        return 700;
    if (text.compare(u"normal", Qt::CaseInsensitive) == 0)
        return 400;
    bool ok = false;
    const int w = text.toInt(&ok);
    return ok ? std::clamp(w, 1, 1000) : defaultWeight;
}

void readCaption(WindowSkin::Caption& caption, const XmlElement* e)
{
    // Without a rect or point the caption stays absent, but its font, colours and alignment are
    // still read.
    if (const std::optional<SkinRect> r = ParseRect(e)) {
        caption.present = true;
        caption.rect = *r;
    }
    const QString face = GetAttributeValue(e, u"fontFace");
    // A font is only made when a face is named; fontSize and fontWeight alone have no effect.
    if (!face.isEmpty()) {
        QFont font(face);
        const QString sizeText = GetAttributeValue(e, u"fontSize", QStringLiteral("13"));
        // A "pt" anywhere in the size means tenths of a point: "90pt" becomes 9.0 points and "5pt"
        // is raised to 1 point. The cap of 512 comes before the division, so 51.2 points is the
        // most.
        const bool points = sizeText.contains(QLatin1String("pt"), Qt::CaseInsensitive);
        QString digits = sizeText;
        digits.remove(QLatin1String("pt"), Qt::CaseInsensitive);
        bool ok = false;
        int size = digits.trimmed().toInt(&ok);
        // Unreadable or non-positive sizes fall back to 13, in pixels or tenths of a point as the
        // suffix says.
        if (!ok || size <= 0)
            size = 13;
        size = std::min(size, 512);
        if (points)
            font.setPointSizeF(std::max(1.0, size / 10.0));
        else
            font.setPixelSize(size);
        // Caption fonts are bold (700) when fontWeight is missing or unreadable.
        font.setWeight(QFont::Weight(fontWeight(GetAttributeValue(e, u"fontWeight"), 700)));
        caption.font = font;
    }
    // A colour ParseColour cannot read leaves the default or earlier value.
    if (auto c = ParseColour(GetAttributeValue(e, u"colour")))
        caption.colour = *c;
    if (auto c = ParseColour(GetAttributeValue(e, u"inactiveColour")))
        caption.inactiveColour = *c;
    if (auto c = ParseColour(GetAttributeValue(e, u"fill")))
        caption.fill = *c;
    // fill is read before fillColour, so when both are given fillColour wins.
    if (auto c = ParseColour(GetAttributeValue(e, u"fillColour")))
        caption.fill = *c;
    if (auto c = ParseColour(GetAttributeValue(e, u"shadowColour")))
        caption.shadow = *c;
    if (auto c = ParseColour(GetAttributeValue(e, u"outlineColour")))
        caption.outline = *c;
    // Any non-empty value, whatever its text, turns caps on; nothing here turns it off.
    if (!GetAttributeValue(e, u"caps").isEmpty())
        caption.caps = true;
    const QString align = GetAttributeValue(e, u"align");
    // Other align values leave the current alignment, Left by default.
    if (align.compare(u"left", Qt::CaseInsensitive) == 0)
        caption.align = CaptionAlign::Left;
    else if (align.compare(u"center", Qt::CaseInsensitive) == 0)
        caption.align = CaptionAlign::Center;
    else if (align.compare(u"right", Qt::CaseInsensitive) == 0)
        caption.align = CaptionAlign::Right;
}

// False when the picture cannot be loaded, which rejects the whole skin.
bool readImage(WindowSkin& skin, const XmlElement* e, const QString& skinFolder)
{
    const QString language = GetAttributeValue(e, u"language");
    if (!language.isEmpty()) {
        // An image for another language returns success without loading, so it neither adds a
        // picture nor rejects the skin; an "en" image records the language.
        if (language.compare(u"en", Qt::CaseInsensitive) != 0)
            return true;
        skin.language = QStringLiteral("en");
    }
    const QString path = GetAttributeValue(e, u"path");
    QImage image;
    if (!path.isEmpty()) {
        // The path is appended to skinFolder as plain text, with no separator added.
        image = LoadSkinImage(skinFolder + path);
    } else {
        bool ok = false;
        const int res = GetAttributeValue(e, u"res").toInt(&ok);
        // With no path, a numeric res picks a picture built into the program's resources.
        if (ok)
            image = LoadSkinImage(QStringLiteral(":/skin/bitmaps/%1.png").arg(res));
    }
    // An element with neither a path nor a numeric res also ends here and rejects the skin.
    if (image.isNull())
        return false;
    // Any type other than watermark, water or alpha, including none, sets the frame picture, so
    // the last such image wins.
    const QString type = GetAttributeValue(e, u"type").toLower();
    if (type == QLatin1String("watermark") || type == QLatin1String("water"))
        skin.watermark = image;
    else if (type == QLatin1String("alpha"))
        skin.alpha = image;
    else
        skin.frame = image;
    return true;
}

int partHeight(const WindowSkin& skin, int part)
{
    // Absent parts count as 0, so they never widen a border.
    return skin.parts[part].present ? skin.parts[part].source.height() : 0;
}

int partWidth(const WindowSkin& skin, int part)
{
    return skin.parts[part].present ? skin.parts[part].source.width() : 0;
}

// A shape coordinate counts from the far edge when negative.
int shapeCoordinate(int value, int extent)
{
    // Example for an extent of 100: -1 gives 101, the far edge of the default box, and -3 gives
    // 99; values of 0 and up stay as they are.
    return value < 0 ? value + extent + 2 : value;
}

std::optional<QRegion> shapeRegion(const XmlElement* shape, const QSize& window)
{
    // Without a rect the shape spans from 0 to one pixel past the window's last column and row.
    QRect box(0, 0, window.width() + 1, window.height() + 1);
    if (const std::optional<SkinRect> r = ParseRect(shape)) {
        // The four rect numbers are read here as left, top, right and bottom, not x, y, width and
        // height: "0,0,-1,-1" on a 100 x 50 window gives the box from 0,0 to 101,51.
        const int left = shapeCoordinate(r->x, window.width());
        const int top = shapeCoordinate(r->y, window.height());
        const int right = shapeCoordinate(r->w, window.width());
        const int bottom = shapeCoordinate(r->h, window.height());
        // An empty or inverted box fails the shape, and region() then gives up on the whole shape
        // list.
        if (right <= left || bottom <= top)
            return std::nullopt;
        box = QRect(left, top, right - left, bottom - top);
    }
    const QString type = GetAttributeValue(shape, u"type");
    if (type.compare(u"rectangle", Qt::CaseInsensitive) == 0)
        return QRegion(box);
    if (type.compare(u"ellipse", Qt::CaseInsensitive) == 0)
        return QRegion(box, QRegion::Ellipse);
    if (type.compare(u"roundRect", Qt::CaseInsensitive) == 0) {
        int size[2] = {0, 0};
        if (!parseNumbers(GetAttributeValue(shape, u"size"), 2, size))
            return std::nullopt;
        QPainterPath path;
        // The size attribute gives the corner ellipse's full width and height, halved here into
        // radii, with negatives taken as 0: "20,10" gives radii 10 and 5.
        path.addRoundedRect(box, std::max(0, size[0]) / 2.0, std::max(0, size[1]) / 2.0);
        // The rounded path is flattened to a polygon, so the curved corners become straight
        // segments in the region.
        return QRegion(path.toFillPolygon().toPolygon());
    }
    // The empty region marks an unknown type; region() checks the type name again to tell it from
    // a known shape that came out empty.
    return QRegion(); // an unknown type is skipped
}

} // namespace

std::optional<SkinRect> ParseRect(const XmlElement* element)
{
    int n[4] = {0, 0, 0, 0};
    const QString rect = GetAttributeValue(element, u"rect");
    if (!rect.isEmpty()) {
        // A rect that is given but unreadable fails outright rather than falling back to point.
        if (!parseNumbers(rect, 4, n))
            return std::nullopt;
        return SkinRect{n[0], n[1], n[2], n[3], false};
    }
    const QString point = GetAttributeValue(element, u"point");
    if (!point.isEmpty() && parseNumbers(point, 2, n))
        return SkinRect{n[0], n[1], 0, 0, true};
    return std::nullopt;
}

int PartIndex(QStringView name)
{
    return indexOfName(name, kPartNames, PartCount);
}

int AnchorIndex(QStringView name)
{
    return indexOfName(name, kAnchorNames, AnchorCount);
}

std::unique_ptr<WindowSkin> WindowSkin::Read(XmlElement* element, const QString& skinFolder)
{
    auto skin = std::make_unique<WindowSkin>();
    // Children are taken out (the region) while walking: walk a copy of
    // the pointers.
    std::vector<XmlElement*> children;
    for (const auto& child : element->children)
        children.push_back(child.get());
    for (XmlElement* child : children) {
        int n[4] = {0, 0, 0, 0};
        if (child->isNamed(u"target")) {
            const QString window = GetAttributeValue(child, u"window");
            // Each target is wrapped in bars, so "Main" and "Tool" give "|Main||Tool|" and
            // targets() can match whole names only.
            if (!window.isEmpty())
                skin->targetList += QLatin1Char('|') + window + QLatin1Char('|');
        } else if (child->isNamed(u"parts")) {
            readParts(*skin, child);
        } else if (child->isNamed(u"anchors")) {
            readAnchors(*skin, child);
        } else if (child->isNamed(u"region")) {
            // takeChild removes the element from the tree and hands over ownership; a later region
            // element replaces and frees an earlier one.
            skin->regionElement = element->takeChild(child);
        } else if (child->isNamed(u"caption")) {
            readCaption(skin->caption, child);
        } else if (child->isNamed(u"image")) {
            // A failed picture ends the read at once, dropping everything gathered so far.
            if (!readImage(*skin, child, skinFolder))
                return nullptr;
        } else if (child->isNamed(u"maximiseCrop")) {
            // Here the numbers are x, y, width and height; an unreadable rect keeps the default
            // crop.
            if (parseNumbers(GetAttributeValue(child, u"rect"), 4, n))
                skin->maximiseCrop = QRect(n[0], n[1], n[2], n[3]);
        } else if (child->isNamed(u"resizeBorder")) {
            // These four are read as the left, top, right and bottom widths, in FrameBorders field
            // order; an unreadable rect keeps 4 on each side.
            if (parseNumbers(GetAttributeValue(child, u"rect"), 4, n))
                skin->resizeBorder = {n[0], n[1], n[2], n[3]};
        } else if (child->isNamed(u"minimumSize")) {
            // Missing or unreadable sizes become 0.
            skin->minimumSize = QSize(GetAttributeValue(child, u"width").toInt(),
                                      GetAttributeValue(child, u"height").toInt());
        }
    }
    // A skin with only watermark, alpha or skipped-language images has no frame picture and is
    // dropped.
    if (skin->frame.isNull())
        return nullptr;
    return skin;
}

bool WindowSkin::targets(const QString& name) const
{
    // Example: with "|Main||Tool|", "main" matches case-insensitively, while "Ma" does not, since
    // bars must surround it.
    return targetList.contains(QLatin1Char('|') + name + QLatin1Char('|'), Qt::CaseInsensitive);
}

FrameBorders WindowSkin::borders() const
{
    const auto clampBorder = [](int v) { return std::clamp(v, 0, kMaxBorder); };
    FrameBorders b;
    // Top and bottom take the tallest of their three parts, while left and right take only the
    // middle Left and Right parts; each is clamped to 0..kMaxBorder.
    b.top = clampBorder(std::max({partHeight(*this, TopLeft), partHeight(*this, Top),
                                  partHeight(*this, TopRight)}));
    b.left = clampBorder(partWidth(*this, Left));
    b.right = clampBorder(partWidth(*this, Right));
    b.bottom = clampBorder(std::max({partHeight(*this, BottomLeft), partHeight(*this, Bottom),
                                     partHeight(*this, BottomRight)}));
    return b;
}

QRect WindowSkin::anchorRect(int anchor, const QSize& window) const
{
    const SkinRect& r = anchors[anchor].rect;
    // Example: anchor rect "-40,4,16,14" in a window 300 wide gives left 260 and width -24 - (-40)
    // = 16, so QRect(260,4,16,14).
    const int dx = r.left() < 0 ? window.width() : 0;
    const int dy = r.top() < 0 ? window.height() : 0;
    return QRect(QPoint(r.left() + dx, r.top() + dy), QSize(std::max(0, r.right() - r.left()),
                                                          std::max(0, r.bottom() - r.top())));
}

HitTest WindowSkin::hitTest(const QPoint& p, const QSize& window, bool sizable, bool maximised) const
{
    static constexpr HitTest kButtons[] = {HitTest::SystemMenu, HitTest::MinButton,
                                           HitTest::MaxButton, HitTest::CloseButton};
    // Only the four button anchors are tested, in order, and the first present one containing the
    // point wins; the Icon anchor is never a button here, and kButtons is indexed from
    // SystemAnchor.
    for (int a = SystemAnchor; a <= CloseAnchor; ++a) {
        if (anchors[a].present && anchorRect(a, window).contains(p))
            return kButtons[a - SystemAnchor];
    }
    const int w = window.width();
    const int h = window.height();
    if (sizable && !maximised) {
        // The size box comes before the edge strips: in a 400 x 300 window, (390,290) lies in the
        // 16 pixel box and gives BottomRight.
        if (p.x() >= w - kSizeBoxWidth && p.y() >= h - kSizeBoxWidth)
            return HitTest::BottomRight;
        const bool aboveTop = p.y() < resizeBorder.top;
        const bool aboveBottom = p.y() < h - resizeBorder.bottom;
        // The y tests pick the corner or edge: with the default 4 pixel borders, (2,2) gives
        // TopLeft and (2,150) gives Left.
        if (p.x() < resizeBorder.left)
            return aboveTop ? HitTest::TopLeft : aboveBottom ? HitTest::Left : HitTest::BottomLeft;
        if (p.x() >= w - resizeBorder.right)
            return aboveTop ? HitTest::TopRight : aboveBottom ? HitTest::Right : HitTest::BottomRight;
        if (aboveTop)
            return HitTest::Top;
        if (!aboveBottom)
            return HitTest::Bottom;
    }
    // Outside the resize zones, or when not sizable or maximised, the frame parts decide: any
    // point above the client area, at any x, counts as Caption.
    const FrameBorders b = borders();
    const QRect client(b.left, b.top, w - b.left - b.right, h - b.top - b.bottom);
    if (p.y() < client.top())
        return HitTest::Caption;
    return client.contains(p) ? HitTest::Client : HitTest::Border;
}

std::optional<QRegion> WindowSkin::region(const QSize& window) const
{
    // No region element means the window keeps its plain rectangle.
    if (!regionElement)
        return std::nullopt;
    std::optional<QRegion> result;
    for (const auto& shape : regionElement->children) {
        if (!shape->isNamed(u"shape"))
            continue;
        const std::optional<QRegion> made = shapeRegion(shape.get(), window);
        // One bad shape drops the whole region, not just that shape.
        if (!made)
            return std::nullopt;
        const QString type = GetAttributeValue(shape.get(), u"type");
        if (made->isEmpty() && type.compare(u"rectangle", Qt::CaseInsensitive) != 0 &&
            type.compare(u"ellipse", Qt::CaseInsensitive) != 0 &&
            type.compare(u"roundRect", Qt::CaseInsensitive) != 0)
            continue; // unknown type
        // The first usable shape starts the region whatever its combine attribute says.
        if (!result) {
            result = *made;
            continue;
        }
        // A missing or unknown combine on a later shape leaves the region as it was.
        const QString combine = GetAttributeValue(shape.get(), u"combine").toLower();
        if (combine == QLatin1String("and"))
            *result &= *made;
        else if (combine == QLatin1String("or"))
            *result |= *made;
        else if (combine == QLatin1String("xor"))
            *result ^= *made;
        else if (combine == QLatin1String("copy"))
            *result = *made;
        else if (combine == QLatin1String("diff"))
            *result -= *made;
    }
    // With no usable shape the result stays empty, the same as having no region element.
    return result;
}

QPoint SnapToWorkArea(const QRect& window, const QRect& area)
{
    QPoint pos = window.topLeft();
    // Left is checked before right and top before bottom, so a window near both edges snaps to the
    // left or top one.
    if (std::abs(window.left() - area.left()) < kSnapDistance)
        pos.setX(area.left());
    else if (std::abs(window.right() - area.right()) < kSnapDistance)
        pos.setX(area.right() - window.width() + 1);
    if (std::abs(window.top() - area.top()) < kSnapDistance)
        pos.setY(area.top());
    else if (std::abs(window.bottom() - area.bottom()) < kSnapDistance)
        pos.setY(area.bottom() - window.height() + 1);
    return pos;
}

} // namespace tw::skin
