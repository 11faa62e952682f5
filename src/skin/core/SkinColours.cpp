#include "skin/core/SkinColours.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace tw::skin {

QRgb MixColour(QRgb a, QRgb b, int w)
{
    const auto mix = [w](int x, int y) { return x * (255 - w) / 255 + y * w / 255; };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

SystemColours SystemColours::fromPalette()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {qRgb(255, 255, 255), qRgb(240, 240, 240), qRgb(0, 120, 215), qRgb(0, 0, 0),
                qRgb(255, 255, 255), qRgb(160, 160, 160), qRgb(0, 0, 0),    qRgb(109, 109, 109),
                qRgb(255, 255, 225), qRgb(0, 0, 0)};
    }
    const QPalette p = QGuiApplication::palette();
    const auto c = [&p](QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
        return p.color(group, role).rgb() | 0xFF000000u;
    };
    return {c(QPalette::Base),          c(QPalette::Button),     c(QPalette::Highlight),
            c(QPalette::Text),          c(QPalette::HighlightedText), c(QPalette::Dark),
            c(QPalette::WindowText),    c(QPalette::Text, QPalette::Disabled),
            c(QPalette::ToolTipBase),   c(QPalette::ToolTipText)};
}

namespace {

QRgb hex(unsigned rrggbb)
{
    return 0xFF000000u | rrggbb;
}

} // namespace

void ColourScheme::reset(const SystemColours& system)
{
    m_system = system;
    m_colours.clear();
    m_colours[QStringLiteral("system.base.window")] = system.window;
    m_colours[QStringLiteral("system.base.midtone")] = system.buttonFace;
    m_colours[QStringLiteral("system.base.highlight")] = system.highlight;
    m_colours[QStringLiteral("system.base.text")] = system.windowText;
    m_colours[QStringLiteral("system.base.hitext")] = system.highlightText;
    recomputeSystem();
    m_colours[QStringLiteral("tooltip.back")] = system.tooltipBack;
    m_colours[QStringLiteral("tooltip.text")] = system.tooltipText;
    m_colours[QStringLiteral("tooltip.border")] = MixColour(system.tooltipBack, qRgb(0, 0, 0), 100);
    const struct
    {
        const char* name;
        unsigned value;
    } fixed[] = {
        {"tooltip.warnings", 0x404040},     {"taskpanel.back", 0x7AA1E6},
        {"taskbox.caption.back", 0xFAFAFF}, {"taskbox.caption.text", 0x225DD9},
        {"taskbox.primary.back", 0x1E57C7}, {"taskbox.primary.text", 0xFFFFFF},
        {"taskbox.caption.hover", 0x548FFF}, {"taskbox.client", 0xD6DFF7},
        {"panel.caption.back", 0x3C3C3C},   {"panel.caption.text", 0xFFFFFF},
        {"panel.caption.border", 0x000000}, {"banner.back", 0x7AA1E6},
        {"banner.text", 0xFAFAFF},          {"schema.row1", 0xF5F5FF},
        {"schema.row2", 0xD6DFF7},
    };
    for (const auto& f : fixed)
        m_colours[QString::fromLatin1(f.name)] = hex(f.value);
    m_colours[QStringLiteral("dialog.back")] = MixColour(system.buttonFace, system.window, 200);
}

void ColourScheme::recomputeSystem()
{
    const QRgb window = get(QStringLiteral("system.base.window"));
    const QRgb midtone = get(QStringLiteral("system.base.midtone"));
    const QRgb highlight = get(QStringLiteral("system.base.highlight"));
    m_colours[QStringLiteral("system.back.normal")] = MixColour(midtone, window, 215);
    m_colours[QStringLiteral("system.back.selected")] = MixColour(highlight, window, 178);
    m_colours[QStringLiteral("system.back.checked")] = MixColour(highlight, window, 200);
    m_colours[QStringLiteral("system.back.checked.selected")] = MixColour(highlight, window, 127);
    m_colours[QStringLiteral("system.margin")] = MixColour(midtone, window, 39);
    m_colours[QStringLiteral("system.border")] = highlight;
    m_colours[QStringLiteral("system.shadow")] = MixColour(highlight, m_system.buttonShadow, 200);
    m_colours[QStringLiteral("system.text")] = m_system.menuText;
    m_colours[QStringLiteral("system.text.selected")] = m_system.menuText;
    m_colours[QStringLiteral("system.disabled")] = m_system.grayText;
}

QRgb ColourScheme::get(const QString& name) const
{
    const auto it = m_colours.find(name);
    return it == m_colours.end() ? hex(0) : it->second;
}

bool ColourScheme::isDerivedSystem(const QString& name)
{
    return name.startsWith(QLatin1String("system.")) && !name.contains(QLatin1String(".base."));
}

std::optional<QRgb> ParseColour(const QString& text)
{
    if (text.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // toUInt accepts a sign or "0x"; six plain hex digits only.
    for (const QChar ch : text) {
        if (!ch.isDigit() && !QStringLiteral("abcdefABCDEF").contains(ch))
            return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return hex(value);
}

} // namespace tw::skin
