#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <memory>

class QAction;
class QMenu;
class QStyle;

namespace tw {

// Owner-drawn popup menus in the skin's colours, fonts, command images and
// watermark: a margin strip for the images, a framed highlight, framed
// check boxes, and (while the program-wide restyling is on) a flat
// one-pixel border instead of the desktop's frame.
class CCoolMenu : public QObject
{
    Q_OBJECT

public:
    enum class Kind { SpeakDropDown, Tray, Editor };

    // The menus are drawn by the skin engine only while a skin file is in
    // effect; otherwise the desktop's own menus stay. Returns the object
    // that draws `menu` (a child of the menu), or null.
    static CCoolMenu* Apply(QMenu* menu, Kind kind);

    // The program-wide restyling of menu windows (the flat border and
    // items 23 pixels high); on when "CoolMenuEnable" is non-zero.
    static void EnableProgramWide();
    static void DisableProgramWide();
    static bool IsProgramWideEnabled();
    // The enable rule: "CoolMenuEnable" (default 1) is non-zero.
    static bool EnableRule();

    explicit CCoolMenu(QObject* parent = nullptr);
    ~CCoolMenu() override;

    // Makes every item of the menu (and its submenus) drawn here and keeps
    // its text as it is now. 0 when not enabled.
    int AddMenu(QMenu* menu);
    void SetWatermark(const QImage& image);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // The stored text of an item (a text changed later is not seen).
    bool StoredText(const QMenu* menu, const QAction* action, QString* text) const;
    const QPixmap& Watermark() const { return m_watermark; }

    // The item key: the menu's low 16 address bits above the command's
    // low 16 bits.
    static quint32 ItemKey(const QMenu* menu, int command);

    static constexpr int kItemHeightFlat = 23;
    static constexpr int kItemHeightFramed = 24;

private:
    QHash<quint32, QString> m_texts;
    QPixmap m_watermark;
    bool m_enabled = true;
    std::unique_ptr<QStyle> m_style;
    QList<QPointer<QWidget>> m_menus;
};

} // namespace tw
