#pragma once

#include <QProxyStyle>

class QAction;
class QMenu;
class QStyleOptionMenuItem;

namespace tw {

class CCoolMenu;

// Measures and draws the items of the menus a CCoolMenu made its own.
class CoolMenuStyle : public QProxyStyle
{
public:
    explicit CoolMenuStyle(const CCoolMenu* owner);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;

    // The item as drawn, in item coordinates (origin at its top-left).
    struct ItemState
    {
        bool selected = false, checked = false, disabled = false, pointerOutside = false;
        bool isDefault = false;
        bool separator = false;
        int command = 0;
        QString text;
    };
    void drawItem(QPainter* painter, const QRect& rect, const ItemState& state,
                  const QWidget* menu) const;

private:
    const QAction* actionAt(const QWidget* menu, const QRect& rect) const;
    const CCoolMenu* m_owner;
};

} // namespace tw
