/*
 * Measures and paints the menu items, panels and frames of the menus a CCoolMenu owns, and hands
 * every other element to the base style. sizeFromContents and drawControl both ask the owner for
 * the item's stored text through its QAction, so the measured width and the drawn text come from
 * the same string. drawControl turns the option's flags into an ItemState and passes it to
 * drawItem, which paints in item coordinates. With the program-wide restyling on, menus get a
 * one-pixel frame and no margins, and items lose the extra pixel of height they otherwise get.
 * Colours are looked up by name in the skin tables each time they are used.
 */
#include "skin/widgets/CoolMenuStyle.h"

#include "skin/core/SkinManager.h"
#include "skin/widgets/CCoolMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace tw {

namespace {

// Width of the left strip filled with system.margin when the owner has no watermark.
constexpr int kMarginWidth = 24;
// Left edge of the item text and of the separator line, in item coordinates. It is also added to
// every measured item width.
constexpr int kTextLeft = 32;
// The desktop adds the width of a check mark to every owner-drawn item
// (13 pixels where these menus were first drawn); without it the longest
// text runs into the item's right edge.
constexpr int kCheckMarkWidth = 13;

// The colour is read from the skin manager again on every call, so a paint always uses the current
// skin tables. The name is taken as Latin-1.
QColor skinColour(const char* name)
{
    return QColor::fromRgb(skin::SkinManager::instance().Colour(QString::fromLatin1(name)));
}


// The picture tinted by `colour` at 25 % where it is opaque.
QImage blend25(const QImage& image, const QColor& colour)
{
    // Works on a premultiplied copy, so the caller's image is left unchanged.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceAtop paints only where the copy already has alpha: transparent pixels stay
    // transparent, and opaque ones keep 75 % of their own colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setOpacity(0.25);
    p.fillRect(out.rect(), colour);
    return out;
}

// The picture's shape in one colour.
QImage silhouette(const QImage& image, const QColor& colour)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceIn keeps each pixel's alpha but replaces its colour, which gives the flat shape used
    // as a shadow.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), colour);
    return out;
}

} // namespace

// Every measuring and drawing call reads the owner's stored texts and watermark, so the owner has
// to outlive the style.
CoolMenuStyle::CoolMenuStyle(const CCoolMenu* owner) : m_owner(owner) {}

// Picks the action under the centre of the item rectangle, in the menu's coordinates. Returns null
// when the widget is not a QMenu or no action lies there.
const QAction* CoolMenuStyle::actionAt(const QWidget* widget, const QRect& rect) const
{
    const auto* menu = qobject_cast<const QMenu*>(widget);
    return menu ? menu->actionAt(rect.center()) : nullptr;
}

int CoolMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const
{
    // Only with the program-wide restyling on: a one-pixel panel frame, which drawPrimitive draws,
    // and no margins, so items reach the frame.
    if (CCoolMenu::IsProgramWideEnabled()) {
        switch (metric) {
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize CoolMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // Items and separators are one pixel taller when the program-wide restyling is off.
    const int extra = CCoolMenu::IsProgramWideEnabled() ? 0 : 1;
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(16, 2 + extra);
    QString text = item->text;
    // The stored text of the item this option describes, when it is found.
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
        // Compares each action's text with the option's text up to its first tab. When several
        // actions match, the first one that has a stored text wins.
        for (const QAction* action : menu->actions()) {
            QString stored;
            if (action->text() == item->text.section(QLatin1Char('\t'), 0, 0) &&
                m_owner->StoredText(menu, action, &stored)) {
                text = stored;
                break;
            }
        }
    }
    // Measured in the skin's plain font with the ampersands removed, because drawItem shows
    // mnemonics as underlines rather than characters. For example, a 100-pixel text gives 100 + 32
    // + 13 = 145.
    const QFontMetrics metrics(skin::SkinManager::instance().PlainFont());
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    return QSize(metrics.horizontalAdvance(shown) + kTextLeft + kCheckMarkWidth,
                 CCoolMenu::kItemHeightFlat + extra);
}

void CoolMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    // The frame is a rectangle in system.disabled. It is shrunk by one pixel at the right and
    // bottom so those lines fall inside the option rect.
    if (CCoolMenu::IsProgramWideEnabled() && element == PE_FrameMenu) {
        painter->save();
        painter->setPen(skinColour("system.disabled"));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    // The panel background is always filled; the frame is drawn over it only with the program-wide
    // restyling on.
    if (element == PE_PanelMenu) {
        painter->fillRect(option->rect, skinColour("system.back.normal"));
        if (CCoolMenu::IsProgramWideEnabled())
            drawPrimitive(PE_FrameMenu, option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CoolMenuStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The space below the last item gets the plain background colour, even when the items carry a
    // watermark.
    if (element == CE_MenuEmptyArea) {
        painter->fillRect(option->rect, skinColour("system.back.normal"));
        return;
    }
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    ItemState state;
    state.separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    state.selected = item->state & State_Selected;
    state.disabled = !(item->state & State_Enabled);
    state.checked = item->checked;
    state.isDefault = item->menuItemType == QStyleOptionMenuItem::DefaultItem;
    // The action is found by the item's position, since the option does not carry it.
    const QAction* action = actionAt(widget, item->rect);
    if (!state.separator && action) {
        state.command = action->data().toInt();
        // Only items the owner holds a text for are drawn with text.
        if (!m_owner->StoredText(qobject_cast<const QMenu*>(widget), action, &state.text))
            state.separator = true; // an item without a stored text
    }
    if (widget) {
        // pointerOutside is true when the cursor is not over this item. drawItem uses it to decide
        // whether a disabled selected item gets a box.
        const QPoint cursor = widget->mapFromGlobal(QCursor::pos());
        state.pointerOutside = !item->rect.contains(cursor);
    }
    drawItem(painter, item->rect, state, widget);
}

// Paints the background, then the selection and check boxes, the icon and the text, in that order.
// After the translate, every position is relative to the item's top-left.
void CoolMenuStyle::drawItem(QPainter* painter, const QRect& rect, const ItemState& state,
                             const QWidget* menu) const
{
    Q_UNUSED(menu);
    const skin::SkinManager& skins = skin::SkinManager::instance();
    const int w = rect.width();
    painter->save();
    // The clip keeps the tiled watermark and the boxes inside this item.
    painter->setClipRect(rect);
    // Background: the watermark runs on from item to item.
    if (!m_owner->Watermark().isNull()) {
        painter->drawTiledPixmap(rect, m_owner->Watermark(), rect.topLeft());
    } else {
        // Without a watermark, the item gets the margin strip on the left and the normal
        // background across the rest of its width.
        painter->fillRect(QRect(rect.left(), rect.top(), kMarginWidth, rect.height()),
                          skinColour("system.margin"));
        painter->fillRect(QRect(rect.left() + kMarginWidth, rect.top(), w - kMarginWidth,
                                rect.height()),
                          skinColour("system.back.normal"));
    }
    painter->translate(rect.topLeft());
    if (state.separator) {
        // A separator is a one-pixel line at y 1, running from the text column to the right edge,
        // and nothing else.
        painter->fillRect(QRect(kTextLeft, 1, w - kTextLeft, 1), skinColour("system.disabled"));
        painter->restore();
        return;
    }
    // A one-pixel border in system.border with `fill` inside it.
    const auto framedBox = [painter](const QRect& outer, const QColor& fill) {
        painter->fillRect(outer, skinColour("system.border"));
        painter->fillRect(outer.adjusted(1, 1, -1, -1), fill);
    };
    // The selection box is 22 pixels high, inset by one pixel. An enabled item gets the selected
    // colour. A disabled item gets the normal colour, but only while the pointer is outside it, so
    // it has no box when the pointer is over it.
    if (state.selected && !state.disabled)
        framedBox(QRect(1, 1, w - 2, 22), skinColour("system.back.selected"));
    else if (state.selected && state.pointerOutside)
        framedBox(QRect(1, 1, w - 2, 22), skinColour("system.back.normal"));
    // The check box is 20 by 20 at (2,2), under the icon. It uses the selected variant only for an
    // enabled, selected item.
    if (state.checked)
        framedBox(QRect(2, 2, 20, 20), state.selected && !state.disabled
                                           ? skinColour("system.back.checked.selected")
                                           : skinColour("system.back.checked"));
    QImage image = skins.CommandImage(state.command);
    // A checked item without a command picture uses the first skin image, if there is one, as its
    // mark.
    if (image.isNull() && state.checked)
        image = skins.Images().empty() ? QImage() : skins.Images().front();
    // The icon goes at (4,4), tinted 25 % toward the disabled or margin colour. A checked item
    // shows it untinted. An enabled selected item shows it raised at (3,3) over its shadow at
    // (5,5).
    if (!image.isNull()) {
        if (state.disabled) {
            painter->drawImage(4, 4, blend25(image, skinColour("system.disabled")));
        } else if (state.checked) {
            painter->drawImage(4, 4, image);
        } else if (state.selected) {
            painter->drawImage(5, 5, silhouette(image, skinColour("system.shadow")));
            painter->drawImage(3, 3, image);
        } else {
            painter->drawImage(4, 4, blend25(image, skinColour("system.margin")));
        }
    }
    // Bold only for an enabled default item.
    painter->setFont(state.isDefault && !state.disabled ? skins.BoldFont() : skins.PlainFont());
    painter->setPen(state.disabled   ? skinColour("system.disabled")
                    : state.selected ? skinColour("system.text.selected")
                                     : skinColour("system.text"));
    const int height = CCoolMenu::kItemHeightFlat;
    // The text box covers the item height from kTextLeft to 2 pixels short of the right edge. For
    // example, a 145-wide item gives a box 111 wide.
    QRect textRect(kTextLeft, 0, w - 2 - kTextLeft, height);
    // TextShowMnemonic underlines the letter after an ampersand.
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const qsizetype tab = state.text.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        painter->drawText(textRect, flags | Qt::AlignLeft, state.text);
    } else {
        // The text after the tab is right-aligned 8 pixels inside the box, and the text before it
        // is left-aligned.
        textRect.setRight(textRect.right() - 8);
        painter->drawText(textRect, flags | Qt::AlignLeft, state.text.left(tab));
        painter->drawText(textRect, flags | Qt::AlignRight, state.text.mid(tab + 1));
    }
    painter->restore();
}

} // namespace tw
