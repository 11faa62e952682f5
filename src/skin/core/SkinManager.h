#pragma once

#include "skin/core/SkinColours.h"
#include "skin/core/WindowSkin.h"
#include "skin/core/XmlReader.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tw::skin {

// One item of a skin menu: a command, a nested popup or a separator.
struct SkinMenu;
struct SkinMenuItem
{
    enum class Kind { Command, Popup, Separator };
    Kind kind = Kind::Command;
    int command = 0;
    QString text; // "&" marks the accelerator; a tab precedes the shortcut
    std::unique_ptr<SkinMenu> popup;
};

struct SkinMenu
{
    bool bar = false;
    std::vector<SkinMenuItem> items;
};

struct SkinToolbarItem
{
    enum class Kind { Button, Separator, RightAlign, Control, Label };
    Kind kind = Kind::Button;
    int command = 0;
    QString text, tip;
    std::optional<QRgb> colour;
    bool hidden = false;
    int width = 0, height = 0;
};

using SkinToolbar = std::vector<SkinToolbarItem>;

// The program-wide skin: colours, fonts, command images, menus, tool bar
// layouts, window frames, watermarks, list columns, replacement texts and
// dialog translations. Filled with defaults, then with what skin.xml gives.
class SkinManager
{
public:
    SkinManager();
    ~SkinManager();
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

    static SkinManager& instance();

    // skin.xml in the user's configuration folder (~/.config/Varrow), else
    // in the program data folder; empty when neither exists.
    static QString FindSkinFile();

    // Unloads, sets the defaults and reads the skin file found above.
    void LoadSkin();
    // The same with a given file (empty: defaults only). True when a skin
    // file was read (even partly).
    bool LoadSkinFile(const QString& path);
    // The same from text, with the folder that relative paths complete.
    bool LoadSkinText(const QByteArray& text, const QString& skinFolder);
    // Frees everything the skin loaded and sets the defaults.
    void Unload();

    // Whether a skin file is in effect (the defaults alone leave the
    // program's own look untouched).
    bool IsLoaded() const { return m_loaded; }
    QString SkinFolder() const { return m_skinFolder; }

    // Strings: the skin's text, else the program's string resource, else
    // empty with a false result.
    bool GetSkinString(int id, QString* text) const;
    void SetStringResources(std::function<QString(int)> lookup) { m_stringResources = std::move(lookup); }
    std::optional<QString> SkinString(int id) const;

    // The attribute read as a decimal number when it starts with a digit,
    // otherwise a command name; 0 when not found.
    int ResolveCommandId(const XmlElement* element, QStringView attribute = u"id") const;

    // Tables.
    QRgb Colour(const QString& name) const { return m_colours.get(name.toLower()); }
    const ColourScheme& colours() const { return m_colours; }
    QFont Font(const QString& name) const;
    QFont PlainFont() const { return Font(QStringLiteral("system.plain")); }
    QFont BoldFont() const { return Font(QStringLiteral("system.bold")); }
    const SkinMenu* Menu(const QString& name) const;
    const SkinToolbar* Toolbar(const QString& name) const;
    const XmlElement* Dialog(const QString& name) const;
    const XmlElement* Document(const QString& name) const;
    QString WatermarkPath(const QString& target) const;
    // The watermark picture of a target, read at every call; null when the
    // target has none or the file cannot be read.
    QImage GetWatermark(const QString& target) const;
    QString ListColumns(const QString& name) const;
    int CommandFromName(const QString& name) const;

    // Command images: 16 x 16 pictures and the command -> index table.
    int ImageForCommand(int command) const;
    QImage CommandImage(int command) const;
    int AddCommandIcon(int command, const QImage& image);
    const std::vector<QImage>& Images() const { return m_images; }

    // Window frames, the one read last first.
    const WindowSkin* GetWindowSkin(const QString& name, const QString& suffix) const;
    // For a class chain (most derived first): each class with the suffixes
    // ".Basic", ".Tabbed" and "".
    const WindowSkin* GetWindowSkin(const QStringList& classChain) const;
    const std::vector<std::unique_ptr<WindowSkin>>& WindowSkins() const { return m_windowSkins; }

    // Font files registered for this process.
    const std::vector<int>& ImportedFonts() const { return m_importedFonts; }

private:
    using Handler = bool (SkinManager::*)(XmlElement* section);
    struct SectionEntry
    {
        const char* name;
        Handler handler;
    };
    static const SectionEntry kSections[];

    void SetDefaults();
    bool LoadRoot(XmlElement* root);

    bool OnManifest(XmlElement* section);
    bool OnCommandMap(XmlElement* section);
    bool OnStrings(XmlElement* section);
    bool OnMenus(XmlElement* section);
    bool OnToolbars(XmlElement* section);
    bool OnDialogs(XmlElement* section);
    bool OnDocuments(XmlElement* section);
    bool OnWatermarks(XmlElement* section);
    bool OnListColumns(XmlElement* section);
    bool OnColourScheme(XmlElement* section);
    bool OnFonts(XmlElement* section);
    bool OnCommandImages(XmlElement* section);
    bool OnWindowSkins(XmlElement* section);

    bool ReadMenu(const XmlElement* element, SkinMenu* menu) const;
    bool AddBitmapStrip(const XmlElement* bitmap);
    void SetFont(const QString& name, const QString& face, int pixelSize, int weight);

    bool m_loaded = false;
    QString m_skinFolder;
    std::map<int, QString> m_strings;
    std::map<QString, int> m_commandNames; // lower-case name
    std::map<int, int> m_commandImages;    // command -> index
    std::vector<QImage> m_images;
    std::map<QString, std::unique_ptr<SkinMenu>> m_menus;
    std::map<QString, SkinToolbar> m_toolbars;
    std::map<QString, std::unique_ptr<XmlElement>> m_dialogs;
    std::map<QString, std::unique_ptr<XmlElement>> m_documents;
    std::map<QString, QString> m_watermarks;
    std::map<QString, QString> m_listColumns;
    std::vector<std::unique_ptr<WindowSkin>> m_windowSkins;
    ColourScheme m_colours;
    std::map<QString, QFont> m_fonts;
    std::vector<int> m_importedFonts;
    std::function<QString(int)> m_stringResources;
};

// The check mark every checked menu item without its own picture shows.
inline constexpr int kCheckMarkCommand = 32774;

} // namespace tw::skin
