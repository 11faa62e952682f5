#pragma once

#include <QRgb>
#include <QString>

#include <array>
#include <optional>

namespace tw::skin {

// For each channel: floor(a * (255 - w) / 255) + floor(b * w / 255).
QRgb MixColour(QRgb a, QRgb b, int w);

// The desktop colours the defaults are made from.
struct SystemColours
{
    QRgb window, buttonFace, highlight, windowText, highlightText, buttonShadow, menuText,
        grayText, tooltipBack, tooltipText;
    // Taken from the application palette (needs a QGuiApplication); fixed
    // light colours without one.
    static SystemColours fromPalette();
};

// The skin's named colours. Names are lower case.
class ColourScheme
{
public:
    // Every name with its default; the derived system colours computed from
    // the base ones.
    void reset(const SystemColours& system);
    // Recomputes the derived "system." colours from the five base colours.
    void recomputeSystem();

    bool isKnown(const QString& name) const { return indexOf(name) >= 0; }
    void set(const QString& name, QRgb colour);
    // The colour of a name; black for an unknown one.
    QRgb get(const QString& name) const;

    // Every colour name, in table order.
    static constexpr int kCount = 34;
    static QString nameAt(int index);
    QRgb at(int index) const { return m_colours[size_t(index)]; }

    // Whether a name is one of the derived system colours (a "system." name
    // without ".base.").
    static bool isDerivedSystem(const QString& name);

private:
    static int indexOf(const QString& name);
    void put(const char* name, QRgb colour);
    QRgb value(const char* name) const;

    std::array<QRgb, kCount> m_colours{};
    SystemColours m_system{};
};

// Six hexadecimal digits RRGGBB; anything else gives nothing.
std::optional<QRgb> ParseColour(const QString& text);

} // namespace tw::skin
