/*
 * Builds the skin's palette of 34 named colours. SystemColours::fromPalette reads the desktop
 * colours. ColourScheme::reset writes each table default, copies five desktop colours into the
 * "system.base." slots, then derives the other "system." colours and a few more by blending with
 * MixColour. A name maps to an array slot by its position in kColourNames, so the table and the
 * array share one order. ParseColour turns the skin's RRGGBB texts into opaque colours.
 */
#include "skin/core/SkinColours.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace tw::skin {

QRgb MixColour(QRgb a, QRgb b, int w)
{
    // Integer weighting per channel, each term floored: with a = 0, b = 255 and w = 200 the
    // channel is 0 + 255 * 200 / 255 = 200. A weight of 0 yields a and a weight of 255 yields b.
    const auto mix = [w](int x, int y) { return x * (255 - w) / 255 + y * w / 255; };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

SystemColours SystemColours::fromPalette()
{
    // With no GUI application there is no palette to read, so a fixed set is returned, in member
    // order from window to tooltipText.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {qRgb(255, 255, 255), qRgb(240, 240, 240), qRgb(0, 120, 215), qRgb(0, 0, 0),
                qRgb(255, 255, 255), qRgb(160, 160, 160), qRgb(0, 0, 0),    qRgb(109, 109, 109),
                qRgb(255, 255, 225), qRgb(0, 0, 0)};
    }
    const QPalette p = QGuiApplication::palette();
    const auto c = [&p](QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
        // Alpha is forced to full, so every colour read from the desktop is opaque.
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
    // Sets alpha to full; callers pass 24-bit RRGGBB values.
    return 0xFF000000u | rrggbb;
}

// Fixed colours; zero marks the ones computed from the desktop's.
struct ColourName
{
    const char* name;
    unsigned fixed;
};

// Slot i of ColourScheme's array holds the colour named at position i here. An entry that reset
// does not overwrite keeps hex(fixed), so a zero there becomes opaque black.
constexpr ColourName kColourNames[ColourScheme::kCount] = {
    {"system.base.window", 0},          {"system.base.midtone", 0},
    {"system.base.highlight", 0},       {"system.base.text", 0},
    {"system.base.hitext", 0},          {"system.back.normal", 0},
    {"system.back.selected", 0},        {"system.back.checked", 0},
    {"system.back.checked.selected", 0}, {"system.margin", 0},
    {"system.border", 0},               {"system.shadow", 0},
    {"system.text", 0},                 {"system.text.selected", 0},
    {"system.disabled", 0},             {"tooltip.back", 0},
    {"tooltip.text", 0},                {"tooltip.border", 0},
    {"tooltip.warnings", 0x404040},     {"taskpanel.back", 0x7AA1E6},
    {"taskbox.caption.back", 0xFAFAFF}, {"taskbox.caption.text", 0x225DD9},
    {"taskbox.primary.back", 0x1E57C7}, {"taskbox.primary.text", 0xFFFFFF},
    {"taskbox.caption.hover", 0x548FFF}, {"taskbox.client", 0xD6DFF7},
    {"dialog.back", 0},                 {"panel.caption.back", 0x3C3C3C},
    {"panel.caption.text", 0xFFFFFF},   {"panel.caption.border", 0x000000},
    {"banner.back", 0x7AA1E6},          {"banner.text", 0xFAFAFF},
    {"schema.row1", 0xF5F5FF},          {"schema.row2", 0xD6DFF7},
};

int indexOfLatin1(const char* name)
{
    // Case-sensitive exact match, so callers must pass the lower-case spelling used in the table.
    for (int i = 0; i < ColourScheme::kCount; ++i) {
        if (qstrcmp(kColourNames[i].name, name) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString ColourScheme::nameAt(int index)
{
    return QString::fromLatin1(kColourNames[index].name);
}

int ColourScheme::indexOf(const QString& name)
{
    for (int i = 0; i < kCount; ++i) {
        if (name == QLatin1String(kColourNames[i].name))
            return i;
    }
    return -1;
}

void ColourScheme::put(const char* name, QRgb colour)
{
    // put and value require a name spelled exactly as in the table.
    m_colours[size_t(indexOfLatin1(name))] = colour;
}

QRgb ColourScheme::value(const char* name) const
{
    return m_colours[size_t(indexOfLatin1(name))];
}

void ColourScheme::set(const QString& name, QRgb colour)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_colours[size_t(i)] = colour;
}

QRgb ColourScheme::get(const QString& name) const
{
    const int i = indexOf(name);
    // An unknown name gives opaque black rather than failing.
    return i < 0 ? hex(0) : m_colours[size_t(i)];
}

void ColourScheme::reset(const SystemColours& system)
{
    // Stored first because recomputeSystem reads buttonShadow, menuText and grayText from
    // m_system.
    m_system = system;
    for (int i = 0; i < kCount; ++i)
        m_colours[size_t(i)] = hex(kColourNames[i].fixed);
    put("system.base.window", system.window);
    put("system.base.midtone", system.buttonFace);
    put("system.base.highlight", system.highlight);
    put("system.base.text", system.windowText);
    put("system.base.hitext", system.highlightText);
    // Runs only after the five base colours are in place, since the derived colours are blended
    // from them; with the fixed fallback colours (window 255, midtone 240 per channel)
    // system.back.normal is 240 * 40 / 255 + 215 = 37 + 215 = 252.
    recomputeSystem();
    put("tooltip.back", system.tooltipBack);
    put("tooltip.text", system.tooltipText);
    put("tooltip.border", MixColour(system.tooltipBack, qRgb(0, 0, 0), 100));
    put("dialog.back", MixColour(system.buttonFace, system.window, 200));
}

void ColourScheme::recomputeSystem()
{
    const QRgb window = value("system.base.window");
    const QRgb midtone = value("system.base.midtone");
    const QRgb highlight = value("system.base.highlight");
    put("system.back.normal", MixColour(midtone, window, 215));
    put("system.back.selected", MixColour(highlight, window, 178));
    put("system.back.checked", MixColour(highlight, window, 200));
    put("system.back.checked.selected", MixColour(highlight, window, 127));
    put("system.margin", MixColour(midtone, window, 39));
    put("system.border", highlight);
    put("system.shadow", MixColour(highlight, m_system.buttonShadow, 200));
    put("system.text", m_system.menuText);
    put("system.text.selected", m_system.menuText);
    put("system.disabled", m_system.grayText);
}

bool ColourScheme::isDerivedSystem(const QString& name)
{
    // For example, "system.border" counts as derived, while "system.base.text" and "tooltip.back"
    // do not.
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
        // For example, "12AB3f" passes and gives 0xFF12AB3F, while "+12345" has six characters but
        // fails here.
        if (!ch.isDigit() && !QStringLiteral("abcdefABCDEF").contains(ch))
            return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return hex(value);
}

} // namespace tw::skin
