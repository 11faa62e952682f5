/*
 * Reads a skin XML file and keeps what its sections give: strings, command names and images,
 * menus, toolbars, dialog and document elements, watermarks, list columns, colours, fonts and
 * window skins. Every load first calls Unload, which clears each table and restores the defaults.
 * LoadRoot then hands each child of the skin root to the kSections handler whose name matches, in
 * file order. Command names resolve only against commandMap entries read earlier, and file paths
 * are built from m_skinFolder, which is set before LoadRoot runs. Lookups lowercase the name and
 * return null, empty or a default when nothing matches.
 */
#include "skin/core/SkinManager.h"

#include "skin/core/SkinFiles.h"
#include "platform/shell/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>

namespace tw::skin {

namespace {

// Command images are normalised to 16x16, and bitmap strips are cut into 16-pixel-wide pieces.
constexpr int kImageSide = 16;
const QLatin1String kInterfaceFace("Tahoma");
constexpr int kInterfaceHeight = 11;

QString lower(const QString& s)
{
    return s.toLower();
}

// The built-in check mark, the command image of kCheckMarkCommand; drawn
// once, every skin load starts from it.
QImage drawCheckMark()
{
    QImage image(kImageSide, kImageSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12.5, 4.5)}));
    return image;
}

const QImage& checkMarkImage()
{
    // Drawn on first use and shared; SetDefaults adds it to m_images again on each call.
    static const QImage image = drawCheckMark();
    return image;
}

bool hasGuiApplication()
{
    // Fonts and palettes need a QGuiApplication; this test lets the manager run under a plain
    // QCoreApplication or with no application at all.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Leading decimal digits of a text; nothing when it does not start with one.
std::optional<int> leadingNumber(const QString& text)
{
    // For example, "12abc" gives 12, while "abc" and "" give nothing; values past INT_MAX clamp,
    // so "99999999999" gives 2147483647.
    if (text.isEmpty() || !text.front().isDigit())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            break;
        value = std::min<qint64>(value * 10 + (ch.unicode() - '0'), INT_MAX);
    }
    return int(value);
}

int readWeight(const QString& text, int defaultWeight)
{
    // "bold" gives 700 and "normal" gives 400, in any case; a number is clamped to 1..1000, so
    // "2000" gives 1000; any other text gives defaultWeight.
    if (text.compare(u"bold", Qt::CaseInsensitive) == 0)
        return 700;
    if (text.compare(u"normal", Qt::CaseInsensitive) == 0)
        return 400;
    bool ok = false;
    const int w = text.toInt(&ok);
    return ok ? std::clamp(w, 1, 1000) : defaultWeight;
}

QImage toCommandImage(const QImage& image)
{
    if (image.isNull())
        return image;
    if (image.size() == QSize(kImageSide, kImageSide))
        return image;
    // Any other size is stretched to 16x16 without keeping the aspect ratio.
    return image.scaled(kImageSide, kImageSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Section names match case-insensitively. commandTips shares OnStrings because that handler reads
// both string and tip elements. A section with no entry here is skipped.
const SkinManager::SectionEntry SkinManager::kSections[] = {
    {"manifest", &SkinManager::OnManifest},
    {"commandMap", &SkinManager::OnCommandMap},
    {"strings", &SkinManager::OnStrings},
    {"commandTips", &SkinManager::OnStrings},
    {"menus", &SkinManager::OnMenus},
    {"toolbars", &SkinManager::OnToolbars},
    {"dialogs", &SkinManager::OnDialogs},
    {"documents", &SkinManager::OnDocuments},
    {"watermarks", &SkinManager::OnWatermarks},
    {"listColumns", &SkinManager::OnListColumns},
    {"colourScheme", &SkinManager::OnColourScheme},
    {"fonts", &SkinManager::OnFonts},
    {"commandImages", &SkinManager::OnCommandImages},
    {"windowSkins", &SkinManager::OnWindowSkins},
};

SkinManager::SkinManager()
{
    // Colours, fonts and the check mark are usable before any skin is loaded.
    SetDefaults();
}

SkinManager::~SkinManager()
{
    // Application fonts stay registered until removed; without a GUI application OnFonts imports
    // none.
    if (hasGuiApplication()) {
        for (const int id : m_importedFonts)
            QFontDatabase::removeApplicationFont(id);
    }
}

SkinManager& SkinManager::instance()
{
    static SkinManager manager;
    return manager;
}

QString SkinManager::FindSkinFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString user = config + QStringLiteral("/Varrow/skin.xml");
    // A skin in the user's configuration folder takes precedence over the shipped one; if neither
    // exists the result is an empty path.
    if (QFileInfo::exists(user))
        return user;
    const QString shipped = ProgramPaths::dataFile(QStringLiteral("skin.xml"));
    return QFileInfo::exists(shipped) ? shipped : QString();
}

void SkinManager::LoadSkin()
{
    // With no skin file, LoadSkinFile unloads and returns false, leaving the defaults in place.
    LoadSkinFile(FindSkinFile());
}

bool SkinManager::LoadSkinFile(const QString& path)
{
    // Unload runs first, so a failed load leaves the defaults rather than part of the previous
    // skin.
    Unload();
    if (path.isEmpty())
        return false;
    std::unique_ptr<XmlElement> root = LoadXmlFile(path, false);
    if (!root)
        return false;
    // The folder keeps a trailing slash so handlers can append relative paths directly.
    m_skinFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    return LoadRoot(root.get());
}

bool SkinManager::LoadSkinText(const QByteArray& text, const QString& skinFolder)
{
    Unload();
    std::unique_ptr<XmlElement> root = ParseXmlText(text, false);
    if (!root)
        return false;
    m_skinFolder = skinFolder;
    // For example, "skins/blue" becomes "skins/blue/"; an empty folder stays empty, so paths are
    // used as written.
    if (!m_skinFolder.isEmpty() && !m_skinFolder.endsWith(QLatin1Char('/')))
        m_skinFolder += QLatin1Char('/');
    return LoadRoot(root.get());
}

bool SkinManager::LoadRoot(XmlElement* root)
{
    // A root with another name leaves m_loaded false and reads nothing.
    if (!root->isNamed(u"skin"))
        return false;
    m_loaded = true;
    // Sections take children out of the tree (dialogs, documents, regions):
    // walk a copy of the pointers.
    std::vector<XmlElement*> sections;
    for (const auto& child : root->children)
        sections.push_back(child.get());
    for (XmlElement* section : sections) {
        for (const SectionEntry& entry : kSections) {
            if (section->name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0)
                continue;
            // A handler returns false on content it cannot skip, such as a non-numeric command
            // code or a bitmap strip that fails to load; reading stops there.
            if (!(this->*entry.handler)(section))
                return true; // the sections read so far stay
            // Each section goes only to the first handler that matches.
            break;
        }
    }
    return true;
}

void SkinManager::Unload()
{
    if (hasGuiApplication()) {
        for (const int id : m_importedFonts)
            QFontDatabase::removeApplicationFont(id);
    }
    m_importedFonts.clear();
    m_loaded = false;
    m_skinFolder.clear();
    m_strings.clear();
    m_commandNames.clear();
    m_commandImages.clear();
    m_images.clear();
    m_menus.clear();
    m_toolbars.clear();
    m_dialogs.clear();
    m_documents.clear();
    m_watermarks.clear();
    m_listColumns.clear();
    m_windowSkins.clear();
    // SetDefaults runs after m_images is cleared, so the check mark becomes image 0 again after
    // every unload.
    SetDefaults();
}

namespace {

// The interface fonts without a skin, made once.
const std::map<QString, QFont>& defaultFonts()
{
    // Built on the first call; SetDefaults copies the map, so changes to m_fonts never touch it.
    static const std::map<QString, QFont> fonts = [] {
        const auto make = [](int pixelSize, int weight) {
            QFont font(kInterfaceFace);
            font.setPixelSize(pixelSize);
            font.setWeight(QFont::Weight(weight));
            return font;
        };
        std::map<QString, QFont> f;
        f[QStringLiteral("system.plain")] = make(kInterfaceHeight, 400);
        f[QStringLiteral("system.bold")] = make(kInterfaceHeight, 700);
        f[QStringLiteral("panel.caption")] = make(13, 700);
        QFont underline = make(kInterfaceHeight, 400);
        underline.setUnderline(true);
        f[QStringLiteral("system.underline")] = underline;
        QFont italic = make(kInterfaceHeight, 400);
        italic.setItalic(true);
        f[QStringLiteral("system.italic")] = italic;
        QFont boldItalic = make(kInterfaceHeight, 700);
        boldItalic.setItalic(true);
        f[QStringLiteral("system.bolditalic")] = boldItalic;
        return f;
    }();
    return fonts;
}

} // namespace

void SkinManager::SetDefaults()
{
    m_colours.reset(SystemColours::fromPalette());
    m_fonts = defaultFonts();
    AddCommandIcon(kCheckMarkCommand, checkMarkImage());
}

void SkinManager::SetFont(const QString& name, const QString& face, int pixelSize, int weight)
{
    QFont font(face);
    // The pixel size is clamped to 1..512.
    font.setPixelSize(std::clamp(pixelSize, 1, 512));
    font.setWeight(QFont::Weight(weight));
    m_fonts[name] = font;
}

QFont SkinManager::Font(const QString& name) const
{
    const auto it = m_fonts.find(lower(name));
    // Falls back to system.plain, which SetDefaults copies in from defaultFonts.
    return it == m_fonts.end() ? m_fonts.at(QStringLiteral("system.plain")) : it->second;
}

bool SkinManager::GetSkinString(int id, QString* text) const
{
    // Skin strings take precedence; otherwise m_stringResources, when set, supplies the text. An
    // empty resource counts as missing and leaves *text empty.
    if (const std::optional<QString> s = SkinString(id)) {
        *text = *s;
        return true;
    }
    const QString resource = m_stringResources ? m_stringResources(id) : QString();
    *text = resource;
    return !resource.isEmpty();
}

std::optional<QString> SkinManager::SkinString(int id) const
{
    const auto it = m_strings.find(id);
    if (it == m_strings.end())
        return std::nullopt;
    return it->second;
}

int SkinManager::ResolveCommandId(const XmlElement* element, QStringView attribute) const
{
    const QString value = GetAttributeValue(element, attribute);
    // For example, "123" and "123abc" give 123, while "fileOpen" is looked up in the command map;
    // an unknown name gives 0, which callers treat as no command.
    if (const std::optional<int> number = leadingNumber(value))
        return *number;
    return CommandFromName(value);
}

int SkinManager::CommandFromName(const QString& name) const
{
    const auto it = m_commandNames.find(lower(name));
    return it == m_commandNames.end() ? 0 : it->second;
}

const SkinMenu* SkinManager::Menu(const QString& name) const
{
    const auto it = m_menus.find(lower(name));
    return it == m_menus.end() ? nullptr : it->second.get();
}

const SkinToolbar* SkinManager::Toolbar(const QString& name) const
{
    const auto it = m_toolbars.find(lower(name));
    return it == m_toolbars.end() ? nullptr : &it->second;
}

const XmlElement* SkinManager::Dialog(const QString& name) const
{
    const auto it = m_dialogs.find(lower(name));
    return it == m_dialogs.end() ? nullptr : it->second.get();
}

const XmlElement* SkinManager::Document(const QString& name) const
{
    const auto it = m_documents.find(lower(name));
    return it == m_documents.end() ? nullptr : it->second.get();
}

QString SkinManager::WatermarkPath(const QString& target) const
{
    const auto it = m_watermarks.find(lower(target));
    return it == m_watermarks.end() ? QString() : it->second;
}

QImage SkinManager::GetWatermark(const QString& target) const
{
    const QString path = WatermarkPath(target);
    // The picture is read from disk on every call; nothing is cached.
    return path.isEmpty() ? QImage() : LoadSkinImage(path);
}

QString SkinManager::ListColumns(const QString& name) const
{
    const auto it = m_listColumns.find(lower(name));
    return it == m_listColumns.end() ? QString() : it->second;
}

int SkinManager::ImageForCommand(int command) const
{
    const auto it = m_commandImages.find(command);
    return it == m_commandImages.end() ? -1 : it->second;
}

QImage SkinManager::CommandImage(int command) const
{
    const int index = ImageForCommand(command);
    // The index points into m_images; -1 means the command has no image.
    return index < 0 ? QImage() : m_images[size_t(index)];
}

int SkinManager::AddCommandIcon(int command, const QImage& image)
{
    if (image.isNull())
        return -1;
    // The new image's index is the size minus one. Command 0 stores the image without mapping it,
    // which bitmap strips use before they map their pieces.
    m_images.push_back(toCommandImage(image));
    const int index = int(m_images.size()) - 1;
    if (command)
        m_commandImages[command] = index;
    return index;
}

const WindowSkin* SkinManager::GetWindowSkin(const QString& name, const QString& suffix) const
{
    for (const auto& skin : m_windowSkins) {
        if (skin->targets(name + suffix))
            return skin.get();
    }
    return nullptr;
}

const WindowSkin* SkinManager::GetWindowSkin(const QStringList& classChain) const
{
    // Walks the chain from the most derived class, trying ".Basic", ".Tabbed" and then the bare
    // name for each, so a skin for a derived class wins over one for a base class.
    static const QString kSuffixes[] = {QStringLiteral(".Basic"), QStringLiteral(".Tabbed"),
                                        QString()};
    for (const QString& name : classChain) {
        for (const QString& suffix : kSuffixes) {
            if (const WindowSkin* skin = GetWindowSkin(name, suffix))
                return skin;
        }
    }
    return nullptr;
}

// ---- Sections -------------------------------------------------------------

bool SkinManager::OnManifest(XmlElement* section)
{
    GetAttributeValue(section, u"type");
    return true;
}

bool SkinManager::OnCommandMap(XmlElement* section)
{
    for (const auto& child : section->children) {
        if (!child->isNamed(u"command"))
            continue;
        bool ok = false;
        // A code that is not a base-10 integer ends the section and the load; an entry with an
        // empty id is read but not kept.
        const int code = GetAttributeValue(child.get(), u"code").toInt(&ok, 10);
        if (!ok)
            return false;
        const QString id = GetAttributeValue(child.get(), u"id");
        if (!id.isEmpty())
            m_commandNames[lower(id)] = code;
    }
    return true;
}

bool SkinManager::OnStrings(XmlElement* section)
{
    for (const auto& child : section->children) {
        const XmlElement* e = child.get();
        if (e->isNamed(u"string")) {
            const int id = ResolveCommandId(e);
            if (!id)
                continue;
            QString value = GetAttributeValue(e, u"value");
            // A backslash followed by n in the attribute becomes a real newline.
            value.replace(QLatin1String("\\n"), QLatin1String("\n"));
            m_strings[id] = value;
        } else if (e->isNamed(u"tip")) {
            const int id = ResolveCommandId(e);
            if (!id)
                continue;
            QString text = GetAttributeValue(e, u"message");
            const QString tip = GetAttributeValue(e, u"tip");
            // A tip is stored as the message, a newline, then the tip; with no tip, the message
            // alone is stored.
            if (!tip.isEmpty())
                text += QLatin1Char('\n') + tip;
            m_strings[id] = text;
        }
    }
    return true;
}

bool SkinManager::ReadMenu(const XmlElement* element, SkinMenu* menu) const
{
    // Only "bar", in any case, marks a menu bar; nested popups are forced back to false after they
    // are read.
    menu->bar = GetAttributeValue(element, u"type").compare(u"bar", Qt::CaseInsensitive) == 0;
    for (const auto& child : element->children) {
        const XmlElement* e = child.get();
        SkinMenuItem item;
        if (e->isNamed(u"item")) {
            item.command = ResolveCommandId(e);
            if (!item.command)
                continue;
            item.text = GetAttributeValue(e, u"text");
            // Only the first underscore becomes the mnemonic marker: "_File_Open" becomes
            // "&File_Open".
            const qsizetype mark = item.text.indexOf(QLatin1Char('_'));
            if (mark >= 0)
                item.text[mark] = QLatin1Char('&');
            const QString shortcut = GetAttributeValue(e, u"shortcut");
            if (!shortcut.isEmpty())
                item.text += QLatin1Char('\t') + shortcut;
        } else if (e->isNamed(u"menu")) {
            item.kind = SkinMenuItem::Kind::Popup;
            item.text = GetAttributeValue(e, u"text");
            item.popup = std::make_unique<SkinMenu>();
            // A failure in a nested menu fails the whole menus section.
            if (!ReadMenu(e, item.popup.get()))
                return false;
            item.popup->bar = false;
        } else if (e->isNamed(u"separator")) {
            item.kind = SkinMenuItem::Kind::Separator;
        } else {
            continue;
        }
        menu->items.push_back(std::move(item));
    }
    return true;
}

bool SkinManager::OnMenus(XmlElement* section)
{
    for (const auto& child : section->children) {
        if (!child->isNamed(u"menu"))
            continue;
        const QString name = GetAttributeValue(child.get(), u"name");
        if (name.isEmpty())
            continue;
        auto menu = std::make_unique<SkinMenu>();
        if (!ReadMenu(child.get(), menu.get()))
            return false;
        // A later menu with the same name, in any case, replaces the earlier one.
        m_menus[lower(name)] = std::move(menu);
    }
    return true;
}

bool SkinManager::OnToolbars(XmlElement* section)
{
    for (const auto& child : section->children) {
        if (!child->isNamed(u"toolbar"))
            continue;
        SkinToolbar layout;
        for (const auto& grand : child->children) {
            const XmlElement* e = grand.get();
            SkinToolbarItem item;
            if (e->isNamed(u"button")) {
                item.command = ResolveCommandId(e);
                if (!item.command)
                    continue;
                item.text = GetAttributeValue(e, u"text");
                item.colour = ParseColour(GetAttributeValue(e, u"colour"));
                item.tip = GetAttributeValue(e, u"tip");
                item.hidden = !GetAttributeValue(e, u"visible").isEmpty();
            } else if (e->isNamed(u"separator")) {
                item.kind = SkinToolbarItem::Kind::Separator;
            } else if (e->isNamed(u"rightalign")) {
                item.kind = SkinToolbarItem::Kind::RightAlign;
            } else if (e->isNamed(u"control")) {
                item.kind = SkinToolbarItem::Kind::Control;
                // Control ids are plain numbers and are not resolved through the command map; a
                // non-number gives 0.
                item.command = GetAttributeValue(e, u"id").toInt();
                item.width = GetAttributeValue(e, u"width").toInt();
                item.height = GetAttributeValue(e, u"height").toInt();
            } else if (e->isNamed(u"label")) {
                item.kind = SkinToolbarItem::Kind::Label;
                item.text = GetAttributeValue(e, u"text");
                item.tip = GetAttributeValue(e, u"tip");
            } else {
                continue;
            }
            layout.push_back(std::move(item));
        }
        m_toolbars[lower(GetAttributeValue(child.get(), u"name"))] = std::move(layout);
    }
    return true;
}

namespace {

// Takes the named children out of a section and keeps them by name.
void keepChildren(XmlElement* section, QStringView childName,
                  std::map<QString, std::unique_ptr<XmlElement>>& table)
{
    // Children are picked in one pass and taken out in a second, because takeChild changes
    // section->children while the first loop walks it.
    std::vector<XmlElement*> picked;
    for (const auto& child : section->children) {
        if (child->isNamed(childName))
            picked.push_back(child.get());
    }
    for (XmlElement* child : picked) {
        const QString name = GetAttributeValue(child, u"name").toLower();
        // The element moves into the table and so outlives the parsed tree; a repeated name
        // replaces the earlier element.
        table[name] = section->takeChild(child);
    }
}

} // namespace

bool SkinManager::OnDialogs(XmlElement* section)
{
    keepChildren(section, u"dialog", m_dialogs);
    return true;
}

bool SkinManager::OnDocuments(XmlElement* section)
{
    keepChildren(section, u"document", m_documents);
    return true;
}

bool SkinManager::OnWatermarks(XmlElement* section)
{
    for (const auto& child : section->children) {
        if (!child->isNamed(u"watermark"))
            continue;
        const QString target = GetAttributeValue(child.get(), u"target");
        const QString path = GetAttributeValue(child.get(), u"path");
        if (!target.isEmpty() && !path.isEmpty())
            m_watermarks[lower(target)] = m_skinFolder + path;
    }
    return true;
}

bool SkinManager::OnListColumns(XmlElement* section)
{
    for (const auto& child : section->children) {
        if (!child->isNamed(u"list"))
            continue;
        const QString name = GetAttributeValue(child.get(), u"name");
        if (name.isEmpty())
            continue;
        QStringList pairs;
        for (const auto& column : child->children) {
            if (!column->isNamed(u"column"))
                continue;
            const QString from = GetAttributeValue(column.get(), u"from");
            const QString to = GetAttributeValue(column.get(), u"to");
            if (!from.isEmpty() && !to.isEmpty())
                pairs << from + QLatin1Char('=') + to;
        }
        // For example, columns from="a" to="b" and from="c" to="d" give "a=b|c=d"; a column
        // missing either attribute is left out.
        m_listColumns[lower(name)] = pairs.join(QLatin1Char('|'));
    }
    return true;
}

bool SkinManager::OnColourScheme(XmlElement* section)
{
    bool systemGiven = false;
    bool recomputed = false;
    for (const auto& child : section->children) {
        if (!child->isNamed(u"colour"))
            continue;
        const QString name = GetAttributeValue(child.get(), u"name").toLower();
        if (!m_colours.isKnown(name))
            continue;
        const std::optional<QRgb> colour = ParseColour(GetAttributeValue(child.get(), u"value"));
        if (!colour)
            continue;
        // For example, given system.base.window, then system.border, then system.base.highlight:
        // at system.border the derived colours are recomputed from the new window before
        // system.border is set, and the later highlight changes only its base slot.
        if (name.startsWith(QLatin1String("system."))) {
            systemGiven = true;
            // Base colours given before the first derived one feed the
            // derived colours the file does not give.
            if (ColourScheme::isDerivedSystem(name) && !recomputed) {
                m_colours.recomputeSystem();
                recomputed = true;
            }
        }
        m_colours.set(name, *colour);
    }
    if (systemGiven && !recomputed)
        m_colours.recomputeSystem();
    return true;
}

bool SkinManager::OnFonts(XmlElement* section)
{
    for (const auto& child : section->children) {
        const XmlElement* e = child.get();
        if (e->isNamed(u"font")) {
            const QString name = GetAttributeValue(e, u"name").toLower();
            // A skin can set only these three fonts; other names, including system.underline, keep
            // their defaults.
            if (name != QLatin1String("system.plain") && name != QLatin1String("system.bold") &&
                name != QLatin1String("panel.caption"))
                continue;
            bool ok = false;
            int size = GetAttributeValue(e, u"size").toInt(&ok);
            // A missing, non-numeric or non-positive size falls back to 11 pixels, and the weight
            // defaults to 400.
            if (!ok || size <= 0)
                size = kInterfaceHeight;
            SetFont(name, GetAttributeValue(e, u"face"), size,
                    readWeight(GetAttributeValue(e, u"weight"), 400));
        } else if (e->isNamed(u"import")) {
            if (!hasGuiApplication())
                continue;
            const std::optional<QByteArray> data =
                ReadSkinFile(m_skinFolder + GetAttributeValue(e, u"path"));
            if (!data)
                continue;
            // Registered for this program only, never for the desktop.
            const int id = QFontDatabase::addApplicationFontFromData(*data);
            if (id >= 0)
                m_importedFonts.push_back(id);
        }
    }
    return true;
}

bool SkinManager::AddBitmapStrip(const XmlElement* bitmap)
{
    const QString file = m_skinFolder + GetAttributeValue(bitmap, u"id") +
                         GetAttributeValue(bitmap, u"path");
    QImage strip = LoadSkinImage(file);
    // A strip narrower than one image fails the commandImages section.
    if (strip.isNull() || strip.width() < kImageSide)
        return false;
    // A missing or unparsable mask falls back to pure green.
    const QRgb mask = ParseColour(GetAttributeValue(bitmap, u"mask", QStringLiteral("00FF00")))
                          .value_or(qRgb(0, 255, 0));
    // Pixels in the mask colour are transparent.
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            // The comparison ignores alpha, and a matching pixel becomes fully transparent.
            if ((line[x] | 0xFF000000u) == (mask | 0xFF000000u))
                line[x] = 0;
        }
    }
    const int first = int(m_images.size());
    // For example, a 50-pixel-wide strip gives 3 images and drops the last 2 columns; each piece
    // is 16 pixels high, or the strip's height when that is less.
    const int count = strip.width() / kImageSide;
    for (int i = 0; i < count; ++i)
        AddCommandIcon(0, strip.copy(i * kImageSide, 0, kImageSide, std::min(kImageSide, strip.height())));
    int index = -1;
    for (const auto& child : bitmap->children) {
        if (!child->isNamed(u"image"))
            continue;
        bool ok = false;
        const int given = GetAttributeValue(child.get(), u"index").toInt(&ok);
        // An image without an index follows the previous one: indexes 5, none, none give 5, 6, 7,
        // and a first image without one gets 0. Indexes outside 0..count-1 are skipped.
        index = ok ? given : index + 1;
        if (index < 0 || index >= count)
            continue;
        // Both id and id1 can map a command to the same piece.
        for (const QStringView attribute : {QStringView(u"id"), QStringView(u"id1")}) {
            if (const int command = ResolveCommandId(child.get(), attribute))
                m_commandImages[command] = first + index;
        }
    }
    return true;
}

bool SkinManager::OnCommandImages(XmlElement* section)
{
    for (const auto& child : section->children) {
        const XmlElement* e = child.get();
        if (e->isNamed(u"icon")) {
            const int command = ResolveCommandId(e);
            if (!command)
                continue;
            const QImage image = LoadSkinImage(m_skinFolder + GetAttributeValue(e, u"res") +
                                               GetAttributeValue(e, u"path"));
            if (!image.isNull())
                AddCommandIcon(command, image);
        } else if (e->isNamed(u"bitmap")) {
            // A strip that fails ends the section and the load, while a single icon that fails is
            // just skipped.
            if (!AddBitmapStrip(e))
                return false;
        }
    }
    return true;
}

bool SkinManager::OnWindowSkins(XmlElement* section)
{
    std::vector<XmlElement*> skins;
    for (const auto& child : section->children) {
        if (child->isNamed(u"windowSkin"))
            skins.push_back(child.get());
    }
    for (XmlElement* element : skins) {
        if (std::unique_ptr<WindowSkin> skin = WindowSkin::Read(element, m_skinFolder))
            m_windowSkins.insert(m_windowSkins.begin(), std::move(skin));
    }
    return true;
}

} // namespace tw::skin
