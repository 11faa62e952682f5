// The skin tables: defaults, every section of skin.xml, the colour-scheme
// rule, failing sections, command ids by number and name.
#include "SkinFixture.h"

#include "skin/core/SkinManager.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

#include <sys/stat.h>

using namespace tw::skin;

namespace {

QByteArray skin(const QByteArray& sections)
{
    return "<?xml version=\"1.0\"?>\n<skin>" + sections + "</skin>";
}

QString hexOf(QRgb c)
{
    return QStringLiteral("%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestSkinManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWithoutSkin();
    void mixColour();
    void colourScheme_data();
    void colourScheme();
    void rootMustBeSkin();
    void failingSectionKeepsEarlierOnes();
    void strings_data();
    void strings();
    void resolveCommandId_data();
    void resolveCommandId();
    void menus();
    void toolbars();
    void keptElementsAndPaths();
    void fonts();
    void commandImages();
    void missingPicturesFailTheSection();
    void skinFileLookup();
    void badFiles_data();
    void badFiles();
};

void TestSkinManager::defaultsWithoutSkin()
{
    SkinManager skins;
    QVERIFY(!skins.LoadSkinFile(QString()));
    QVERIFY(!skins.IsLoaded());
    const QPalette p = QGuiApplication::palette();
    const QRgb window = p.color(QPalette::Base).rgb();
    const QRgb midtone = p.color(QPalette::Button).rgb();
    const QRgb highlight = p.color(QPalette::Highlight).rgb();
    QCOMPARE(skins.Colour(QStringLiteral("system.base.window")), window);
    QCOMPARE(skins.Colour(QStringLiteral("system.back.normal")), MixColour(midtone, window, 215));
    QCOMPARE(skins.Colour(QStringLiteral("system.margin")), MixColour(midtone, window, 39));
    QCOMPARE(skins.Colour(QStringLiteral("system.border")), highlight);
    QCOMPARE(skins.Colour(QStringLiteral("dialog.back")), MixColour(midtone, window, 200));
    QCOMPARE(hexOf(skins.Colour(QStringLiteral("taskpanel.back"))), QStringLiteral("7AA1E6"));
    QCOMPARE(hexOf(skins.Colour(QStringLiteral("schema.row2"))), QStringLiteral("D6DFF7"));
    QCOMPARE(hexOf(skins.Colour(QStringLiteral("panel.caption.back"))), QStringLiteral("3C3C3C"));
    QCOMPARE(skins.PlainFont().family(), QStringLiteral("Tahoma"));
    QCOMPARE(skins.PlainFont().pixelSize(), 11);
    QCOMPARE(skins.BoldFont().weight(), QFont::Bold);
    // The check mark is image 0, the picture of command 32774.
    QCOMPARE(skins.ImageForCommand(kCheckMarkCommand), 0);
    QCOMPARE(skins.CommandImage(kCheckMarkCommand).size(), QSize(16, 16));
}

void TestSkinManager::mixColour()
{
    QCOMPARE(MixColour(qRgb(255, 0, 100), qRgb(0, 255, 100), 0), qRgb(255, 0, 100));
    QCOMPARE(MixColour(qRgb(255, 0, 100), qRgb(0, 255, 100), 255), qRgb(0, 255, 100));
    // floor(200 * 155 / 255) + floor(100 * 100 / 255) = 121 + 39
    QCOMPARE(qRed(MixColour(qRgb(200, 0, 0), qRgb(100, 0, 0), 100)), 160);
}

void TestSkinManager::colourScheme_data()
{
    QTest::addColumn<QByteArray>("colours");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // RRGGBB, or "mix:" for the recomputed margin

    QTest::newRow("base window feeds the derived margin")
        << QByteArray("<colour name=\"system.base.window\" value=\"000000\"/>"
                      "<colour name=\"system.base.midtone\" value=\"FFFFFF\"/>")
        << QStringLiteral("system.margin") << hexOf(MixColour(0xFFFFFFFF, 0xFF000000, 39));
    QTest::newRow("base window feeds back.normal")
        << QByteArray("<colour name=\"system.base.window\" value=\"000000\"/>"
                      "<colour name=\"system.base.midtone\" value=\"FFFFFF\"/>")
        << QStringLiteral("system.back.normal") << hexOf(MixColour(0xFFFFFFFF, 0xFF000000, 215));
    QTest::newRow("explicit margin kept")
        << QByteArray("<colour name=\"system.base.window\" value=\"000000\"/>"
                      "<colour name=\"system.margin\" value=\"123456\"/>")
        << QStringLiteral("system.margin") << QStringLiteral("123456");
    QTest::newRow("base after a derived colour feeds nothing")
        << QByteArray("<colour name=\"system.base.midtone\" value=\"FFFFFF\"/>"
                      "<colour name=\"system.base.window\" value=\"000000\"/>"
                      "<colour name=\"system.border\" value=\"111111\"/>"
                      "<colour name=\"system.base.highlight\" value=\"00FF00\"/>")
        << QStringLiteral("system.back.selected") << QStringLiteral("keep-selected");
    QTest::newRow("name in capitals") << QByteArray("<colour name=\"Banner.Back\" value=\"ABCDEF\"/>")
                                      << QStringLiteral("banner.back") << QStringLiteral("ABCDEF");
    QTest::newRow("five digits ignored") << QByteArray("<colour name=\"banner.back\" value=\"ABCDE\"/>")
                                         << QStringLiteral("banner.back") << QStringLiteral("7AA1E6");
    QTest::newRow("seven digits ignored")
        << QByteArray("<colour name=\"banner.back\" value=\"ABCDEF0\"/>")
        << QStringLiteral("banner.back") << QStringLiteral("7AA1E6");
    QTest::newRow("not hexadecimal ignored")
        << QByteArray("<colour name=\"banner.back\" value=\"+12345\"/>")
        << QStringLiteral("banner.back") << QStringLiteral("7AA1E6");
    QTest::newRow("unknown name ignored") << QByteArray("<colour name=\"banner.other\" value=\"ABCDEF\"/>")
                                          << QStringLiteral("banner.back") << QStringLiteral("7AA1E6");
}

void TestSkinManager::colourScheme()
{
    QFETCH(QByteArray, colours);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(skin("<colourScheme>" + colours + "</colourScheme>"), QString()));
    if (expected == QLatin1String("keep-selected")) {
        // Recomputed once, before system.border, from black window and
        // the desktop highlight: the later green highlight is not used.
        const QRgb highlight = QGuiApplication::palette().color(QPalette::Highlight).rgb();
        QCOMPARE(hexOf(skins.Colour(name)), hexOf(MixColour(highlight, 0xFF000000, 178)));
        QCOMPARE(hexOf(skins.Colour(QStringLiteral("system.border"))), QStringLiteral("111111"));
        return;
    }
    QCOMPARE(hexOf(skins.Colour(name)), expected);
}

void TestSkinManager::rootMustBeSkin()
{
    SkinManager skins;
    QVERIFY(!skins.LoadSkinText("<notskin><strings><string id=\"5\" value=\"x\"/></strings></notskin>",
                                QString()));
    QVERIFY(!skins.SkinString(5));
    QVERIFY(skins.LoadSkinText("<SKIN><strings><string id=\"5\" value=\"x\"/></strings></SKIN>", QString()));
    QCOMPARE(skins.SkinString(5).value_or(QString()), QStringLiteral("x"));
}

void TestSkinManager::failingSectionKeepsEarlierOnes()
{
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(skin("<strings><string id=\"7\" value=\"before\"/></strings>"
                                    "<commandMap><command code=\"1\" id=\"ONE\"/>"
                                    "<command code=\"x\" id=\"BAD\"/><command code=\"3\" id=\"THREE\"/></commandMap>"
                                    "<strings><string id=\"8\" value=\"after\"/></strings>"),
                               QString()));
    QCOMPARE(skins.SkinString(7).value_or(QString()), QStringLiteral("before"));
    QCOMPARE(skins.CommandFromName(QStringLiteral("one")), 1);
    QCOMPARE(skins.CommandFromName(QStringLiteral("THREE")), 0);
    QVERIFY(!skins.SkinString(8));
}

void TestSkinManager::strings_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("backslash-n is a line break")
        << QByteArray("<strings><string id=\"100\" value=\"one\\ntwo\"/></strings>") << 100
        << QStringLiteral("one\ntwo");
    QTest::newRow("tip gives message and tooltip")
        << QByteArray("<commandTips><tip id=\"32776\" message=\"Open a file\" tip=\"Open it\"/></commandTips>")
        << 32776 << QStringLiteral("Open a file\nOpen it");
    QTest::newRow("tip without tooltip")
        << QByteArray("<commandTips><tip id=\"32776\" message=\"Open a file\"/></commandTips>") << 32776
        << QStringLiteral("Open a file");
    QTest::newRow("by command name")
        << QByteArray("<commandMap><command code=\"32779\" id=\"ID_TOFILE\"/></commandMap>"
                      "<strings><string id=\"id_tofile\" value=\"To file\"/></strings>")
        << 32779 << QStringLiteral("To file");
    QTest::newRow("a later string replaces")
        << QByteArray("<strings><string id=\"9\" value=\"a\"/><string id=\"9\" value=\"b\"/></strings>") << 9
        << QStringLiteral("b");
}

void TestSkinManager::strings()
{
    QFETCH(QByteArray, section);
    QFETCH(int, id);
    QFETCH(QString, text);
    SkinManager skins;
    skins.SetStringResources([](int n) { return n == 1 ? QStringLiteral("resource") : QString(); });
    QVERIFY(skins.LoadSkinText(skin(section), QString()));
    QString got;
    QVERIFY(skins.GetSkinString(id, &got));
    QCOMPARE(got, text);
    QVERIFY(skins.GetSkinString(1, &got));
    QCOMPARE(got, QStringLiteral("resource"));
    QVERIFY(!skins.GetSkinString(2, &got));
    QCOMPARE(got, QString());
}

void TestSkinManager::resolveCommandId_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("id");
    QTest::newRow("number") << QStringLiteral("32776") << 32776;
    QTest::newRow("number with trailing text") << QStringLiteral("57abc") << 57;
    QTest::newRow("name") << QStringLiteral("ID_SPEAK") << 32777;
    QTest::newRow("name any case") << QStringLiteral("id_speak") << 32777;
    QTest::newRow("unknown name") << QStringLiteral("ID_NONE") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("sign is no digit") << QStringLiteral("-5") << 0;
}

void TestSkinManager::resolveCommandId()
{
    QFETCH(QString, value);
    QFETCH(int, id);
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(skin("<commandMap><command code=\"32777\" id=\"ID_SPEAK\"/></commandMap>"),
                               QString()));
    XmlElement e;
    auto attribute = std::make_unique<XmlAttribute>(&e);
    attribute->name = QStringLiteral("id");
    attribute->value = value;
    e.attributes[QStringLiteral("id")] = std::move(attribute);
    QCOMPARE(skins.ResolveCommandId(&e), id);
}

void TestSkinManager::menus()
{
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(
        skin("<commandMap><command code=\"32777\" id=\"ID_SPEAK\"/></commandMap><menus>"
             "<menu name=\"Speak\"><item id=\"1\" text=\"old\"/></menu>"
             "<menu name=\"speak\"><item id=\"ID_SPEAK\" text=\"_Open_Now\" shortcut=\"Ctrl+O\"/>"
             "<item id=\"ID_NONE\" text=\"dropped\"/><separator/>"
             "<menu text=\"_More\"><item id=\"5\" text=\"Five\"/></menu></menu>"
             "<menu><item id=\"1\" text=\"nameless\"/></menu>"
             "<menu name=\"Main\" type=\"bar\"/></menus>"),
        QString()));
    const SkinMenu* menu = skins.Menu(QStringLiteral("SPEAK"));
    QVERIFY(menu);
    QVERIFY(!menu->bar);
    QCOMPARE(menu->items.size(), size_t(3));
    QCOMPARE(menu->items[0].command, 32777);
    QCOMPARE(menu->items[0].text, QStringLiteral("&Open_Now\tCtrl+O"));
    QCOMPARE(int(menu->items[1].kind), int(SkinMenuItem::Kind::Separator));
    QCOMPARE(int(menu->items[2].kind), int(SkinMenuItem::Kind::Popup));
    QCOMPARE(menu->items[2].text, QStringLiteral("_More"));
    QCOMPARE(menu->items[2].popup->items[0].command, 5);
    QVERIFY(skins.Menu(QStringLiteral("main"))->bar);
}

void TestSkinManager::toolbars()
{
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(
        skin("<toolbars><toolbar name=\"Main\"><button id=\"32776\" text=\"Open\" colour=\"FF0000\" "
             "tip=\"Open it\" visible=\"no\"/><button id=\"0\" text=\"skipped\"/><separator/><rightalign/>"
             "<control id=\"1010\" width=\"120\" height=\"20\"/><label text=\"Voice\" tip=\"t\"/>"
             "</toolbar></toolbars>"),
        QString()));
    const SkinToolbar* bar = skins.Toolbar(QStringLiteral("main"));
    QVERIFY(bar);
    QCOMPARE(bar->size(), size_t(5));
    QCOMPARE((*bar)[0].command, 32776);
    QCOMPARE((*bar)[0].colour.value_or(0) & 0xFFFFFF, 0xFF0000u);
    QVERIFY((*bar)[0].hidden);
    QCOMPARE((*bar)[0].tip, QStringLiteral("Open it"));
    QCOMPARE(int((*bar)[2].kind), int(SkinToolbarItem::Kind::RightAlign));
    QCOMPARE((*bar)[3].width, 120);
    QCOMPARE((*bar)[4].text, QStringLiteral("Voice"));
}

void TestSkinManager::keptElementsAndPaths()
{
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(
        skin("<dialogs><dialog name=\"CDlgSettings\" cookie=\"Bu\"><control caption=\"x\"/></dialog></dialogs>"
             "<documents><document name=\"Welcome\">Hello there</document></documents>"
             "<watermarks><watermark target=\"CCoolMenu\" path=\"pics/menu.png\"/>"
             "<watermark target=\"\" path=\"x.png\"/><watermark target=\"Other\"/></watermarks>"
             "<listColumns><list name=\"Voices\"><column from=\"Name\" to=\"Voice\"/>"
             "<column from=\"\" to=\"x\"/><column from=\"Lang\" to=\"Language\"/></list></listColumns>"),
        QStringLiteral("/skins/blue")));
    QVERIFY(skins.Dialog(QStringLiteral("cdlgsettings")));
    QVERIFY(!skins.Dialog(QStringLiteral("cdlgsettings"))->parent);
    QCOMPARE(skins.Document(QStringLiteral("welcome"))->text, QStringLiteral("Hello there"));
    QCOMPARE(skins.WatermarkPath(QStringLiteral("ccoolmenu")), QStringLiteral("/skins/blue/pics/menu.png"));
    QCOMPARE(skins.WatermarkPath(QStringLiteral("Other")), QString());
    QCOMPARE(skins.ListColumns(QStringLiteral("voices")), QStringLiteral("Name=Voice|Lang=Language"));
    // The picture is read at every call; a missing file gives none.
    QVERIFY(skins.GetWatermark(QStringLiteral("CCoolMenu")).isNull());
}

void TestSkinManager::fonts()
{
    const QString fontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    if (!QFileInfo::exists(fontFile))
        QSKIP("fonts-dejavu-core is not installed");
    QTemporaryDir dir;
    QVERIFY(QFile::copy(fontFile, dir.filePath(QStringLiteral("mono.ttf"))));
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(
        skin("<fonts><font name=\"system.plain\" face=\"DejaVu Sans Mono\" size=\"14\" weight=\"bold\"/>"
             "<font name=\"system.bold\" face=\"Serif\" weight=\"600\"/>"
             "<font name=\"other\" face=\"X\"/><import path=\"mono.ttf\"/><import path=\"missing.ttf\"/>"
             "</fonts>"),
        dir.path()));
    QCOMPARE(skins.PlainFont().family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(skins.PlainFont().pixelSize(), 14);
    QCOMPARE(skins.PlainFont().weight(), QFont::Bold);
    QCOMPARE(skins.BoldFont().pixelSize(), 11);
    QCOMPARE(int(skins.BoldFont().weight()), 600);
    QCOMPARE(skins.ImportedFonts().size(), size_t(1));
    const int id = skins.ImportedFonts().front();
    QVERIFY(!QFontDatabase::applicationFontFamilies(id).isEmpty());
    skins.Unload();
    QVERIFY(QFontDatabase::applicationFontFamilies(id).isEmpty());
    QCOMPARE(skins.PlainFont().family(), QStringLiteral("Tahoma"));
}

void TestSkinManager::commandImages()
{
    SkinFolder folder;
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(
        skin("<commandMap><command code=\"32777\" id=\"ID_SPEAK\"/></commandMap><commandImages>"
             "<icon id=\"32776\" path=\"frame.png\"/><icon id=\"32778\" path=\"missing.png\"/>"
             "<bitmap path=\"strip.bmp\"><image index=\"1\" id=\"ID_SPEAK\"/>"
             "<image id=\"32780\" id1=\"32781\"/><image id=\"32782\"/></bitmap></commandImages>"),
        folder.folder()));
    QCOMPARE(skins.CommandImage(32776).size(), QSize(16, 16));
    QCOMPARE(skins.ImageForCommand(32778), -1);
    const int speak = skins.ImageForCommand(32777);
    QVERIFY(speak > 0);
    QCOMPARE(skins.ImageForCommand(32780), speak + 1);
    QCOMPARE(skins.ImageForCommand(32781), speak + 1);
    // Index 3 is past the strip's three images.
    QCOMPARE(skins.ImageForCommand(32782), -1);
    const QImage image = skins.CommandImage(32777);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // the green mask is transparent
    QCOMPARE(qRed(image.pixel(8, 8)), 100);
}

void TestSkinManager::missingPicturesFailTheSection()
{
    SkinFolder folder;
    SkinManager skins;
    QVERIFY(skins.LoadSkinText(skin("<commandImages><bitmap path=\"folder.png\"/>"
                                    "<icon id=\"32776\" path=\"frame.png\"/></commandImages>"
                                    "<strings><string id=\"3\" value=\"later\"/></strings>"),
                               folder.folder()));
    QCOMPARE(skins.ImageForCommand(32776), -1);
    QVERIFY(!skins.SkinString(3));
}

void TestSkinManager::skinFileLookup()
{
    // The test's configuration folder is private to it.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Varrow/skin.xml");
    QFile::remove(user);
    QVERIFY(!SkinManager::FindSkinFile().endsWith(QLatin1String("/Varrow/skin.xml")));
    QDir().mkpath(QFileInfo(user).absolutePath());
    QFile f(user);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(skin("<strings><string id=\"4\" value=\"user skin\"/></strings>"));
    f.close();
    QCOMPARE(SkinManager::FindSkinFile(), user);
    SkinManager skins;
    skins.LoadSkin();
    QCOMPARE(skins.SkinString(4).value_or(QString()), QStringLiteral("user skin"));
    QCOMPARE(skins.SkinFolder(), QFileInfo(user).absolutePath() + QLatin1Char('/'));
    QFile::remove(user);
}

void TestSkinManager::badFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("4 MiB + 1") << QStringLiteral("big");
    QTest::newRow("missing") << QStringLiteral("missing");
}

void TestSkinManager::badFiles()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skin.xml"));
    if (kind == QLatin1String("folder")) {
        QDir().mkdir(path);
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("big")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(skin("<strings><string id=\"4\" value=\"x\"/></strings>"));
        f.write(QByteArray(kMaxXmlFileSize + 1 - f.size(), ' '));
    }
    SkinManager skins;
    QVERIFY(!skins.LoadSkinFile(path));
    QVERIFY(!skins.IsLoaded());
    QVERIFY(!skins.SkinString(4));
    QCOMPARE(skins.PlainFont().family(), QStringLiteral("Tahoma"));
}

QTEST_MAIN(TestSkinManager)
#include "tst_skinmanager.moc"
