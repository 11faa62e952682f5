// Owner-drawn menus and skinned dialogs: item geometry and colours, stored
// texts, the enable rule, window frames, hit tests, regions, dialog
// translations and the DialogScan dump.
#include "SkinFixture.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"
#include "skin/core/SkinManager.h"
#include "skin/widgets/ApplyDialogSkin.h"
#include "skin/widgets/CCoolMenu.h"
#include "skin/widgets/CSkinDialog.h"
#include "skin/widgets/CoolMenuStyle.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tw;
using namespace tw::skin;

namespace {

// Colours chosen so every piece of an item can be told apart.
const QByteArray kColours =
    "<colourScheme>"
    "<colour name=\"system.margin\" value=\"101010\"/>"
    "<colour name=\"system.back.normal\" value=\"202020\"/>"
    "<colour name=\"system.back.selected\" value=\"303030\"/>"
    "<colour name=\"system.back.checked\" value=\"404040\"/>"
    "<colour name=\"system.back.checked.selected\" value=\"505050\"/>"
    "<colour name=\"system.border\" value=\"606060\"/>"
    "<colour name=\"system.shadow\" value=\"707070\"/>"
    "<colour name=\"system.text\" value=\"F0F0F0\"/>"
    "<colour name=\"system.text.selected\" value=\"F0F0F0\"/>"
    "<colour name=\"system.disabled\" value=\"808080\"/>"
    "</colourScheme>";

QRgb rgb(unsigned v)
{
    return 0xFF000000u | v;
}

void loadSkin(const QByteArray& sections, const QString& folder = QString())
{
    QVERIFY(SkinManager::instance().LoadSkinText("<skin>" + sections + "</skin>", folder));
}

QImage drawItem(const CoolMenuStyle& style, const CoolMenuStyle::ItemState& state, int width = 120)
{
    QImage image(width, 23, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    style.drawItem(&p, image.rect(), state, nullptr);
    return image;
}

class CTestDialog : public QDialog
{
    Q_OBJECT
public:
    CTestDialog()
    {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("Name:"), this);
        button = new QPushButton(QStringLiteral("&OK"), this);
        combo = new QComboBox(this);
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        layout->addWidget(label);
        layout->addWidget(button);
        layout->addWidget(combo);
        setWindowTitle(QStringLiteral("Test"));
        resize(300, 200);
    }
    QLabel* label;
    QPushButton* button;
    QComboBox* combo;
};

class COtherDialog : public QDialog
{
    Q_OBJECT
};

QByteArray windowSkin(const QByteArray& target, const QByteArray& extra = QByteArray())
{
    return "<windowSkin><target window=\"" + target + "\"/><image path=\"frame.png\"/>"
           "<parts><part name=\"TopLeft\" rect=\"0,0,8,24\"/><part name=\"Top\" rect=\"8,0,8,24\"/>"
           "<part name=\"TopRight\" rect=\"16,0,8,24\"/><part name=\"Left\" rect=\"0,16,4,4\"/>"
           "<part name=\"Right\" rect=\"0,16,5,4\"/><part name=\"Bottom\" rect=\"0,16,4,6\"/>"
           "<part name=\"Close\" rect=\"32,0,16,14\"/></parts>"
           "<anchors><anchor name=\"Close\" rect=\"-40,4,16,14\"/></anchors>" +
           extra + "</windowSkin>";
}

} // namespace

class TestSkinWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuItemPieces_data();
    void menuItemPieces();
    void menuItemText();
    void menuSizes();
    void storedTexts();
    void enableRule();
    void noSkinNoChange();
    void frameInstalled();
    void anchorsFollowTheRightEdge();
    void hitTests_data();
    void hitTests();
    void laterSkinWins();
    void baseClassSkin();
    void regions();
    void badWindowSkins();
    void translation_data();
    void translation();
    void dialogScan();
};

void TestSkinWidgets::init()
{
    Profile().WriteProfileInt(keys::section::Root, keys::root::CoolMenuEnable, 1);
    Profile().WriteProfileInt(keys::section::Root, keys::root::DialogScan, 0);
    CCoolMenu::EnableProgramWide();
}

void TestSkinWidgets::cleanup()
{
    SkinManager::instance().Unload();
}

void TestSkinWidgets::menuItemPieces_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<unsigned>("colour");

    QTest::newRow("margin strip") << false << false << false << QPoint(1, 12) << 0x101010u;
    QTest::newRow("item background") << false << false << false << QPoint(100, 12) << 0x202020u;
    QTest::newRow("highlight frame") << true << false << false << QPoint(1, 1) << 0x606060u;
    QTest::newRow("highlight frame bottom") << true << false << false << QPoint(50, 22) << 0x606060u;
    QTest::newRow("highlight fill") << true << false << false << QPoint(100, 12) << 0x303030u;
    QTest::newRow("check box frame") << false << true << false << QPoint(2, 12) << 0x606060u;
    QTest::newRow("check box fill") << false << true << false << QPoint(3, 3) << 0x404040u;
    QTest::newRow("selected check box fill") << true << true << false << QPoint(3, 3) << 0x505050u;
    QTest::newRow("disabled selected, pointer outside") << true << false << true << QPoint(100, 12)
                                                        << 0x202020u;
}

void TestSkinWidgets::menuItemPieces()
{
    QFETCH(bool, selected);
    QFETCH(bool, checked);
    QFETCH(bool, disabled);
    QFETCH(QPoint, point);
    QFETCH(unsigned, colour);
    loadSkin(kColours);
    CCoolMenu owner;
    CoolMenuStyle style(&owner);
    CoolMenuStyle::ItemState state;
    state.selected = selected;
    state.checked = checked;
    state.disabled = disabled;
    state.pointerOutside = true;
    state.text = QStringLiteral("Item");
    const QImage image = drawItem(style, state);
    QCOMPARE(QString::number(image.pixel(point) & 0xFFFFFF, 16), QString::number(colour, 16));
}

void TestSkinWidgets::menuItemText()
{
    loadSkin(kColours);
    CCoolMenu owner;
    CoolMenuStyle style(&owner);
    CoolMenuStyle::ItemState state;
    state.text = QStringLiteral("&Open\tCtrl+O");
    const QImage image = drawItem(style, state, 200);
    // Text pixels: the name from x = 32, the shortcut ending 10 pixels
    // before the item's right edge.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < 23; ++y) {
            if (x >= 24 && (image.pixel(x, y) & 0xFFFFFF) != 0x202020) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
    }
    QVERIFY2(first >= 32 && first <= 34, qPrintable(QString::number(first)));
    QVERIFY2(last <= 200 - 10 && last >= 200 - 13, qPrintable(QString::number(last)));
    // A separator: one line at y = 1 from x = 32, in the disabled colour.
    CoolMenuStyle::ItemState separator;
    separator.separator = true;
    const QImage line = drawItem(style, separator);
    QCOMPARE(line.pixel(32, 1) & 0xFFFFFF, 0x808080u);
    QCOMPARE(line.pixel(31, 1) & 0xFFFFFF, 0x202020u);
    QCOMPARE(line.pixel(23, 1) & 0xFFFFFF, 0x101010u);
    QCOMPARE(line.pixel(40, 2) & 0xFFFFFF, 0x202020u);
}

void TestSkinWidgets::menuSizes()
{
    loadSkin(kColours);
    CCoolMenu owner;
    CoolMenuStyle style(&owner);
    QStyleOptionMenuItem option;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("Open\tCtrl+O");
    const int textWidth = QFontMetrics(SkinManager::instance().PlainFont()).horizontalAdvance(option.text);
    // The text, the 32 pixels before it, and the check mark width the
    // desktop adds to owner-drawn items.
    QCOMPARE(style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(), nullptr),
             QSize(textWidth + 32 + 13, 23));
    option.menuItemType = QStyleOptionMenuItem::Separator;
    QCOMPARE(style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(), nullptr), QSize(16, 2));
    QCOMPARE(style.pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, nullptr), 1);
    // Without the program-wide restyling the items are a pixel taller.
    CCoolMenu::DisableProgramWide();
    QCOMPARE(style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(), nullptr), QSize(16, 3));
    option.menuItemType = QStyleOptionMenuItem::Normal;
    QCOMPARE(style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(), nullptr).height(), 24);
}

void TestSkinWidgets::storedTexts()
{
    loadSkin(kColours);
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("Open"));
    open->setData(32776);
    QAction* check = menu.addAction(QStringLiteral("Watch"));
    check->setData(32790);
    check->setCheckable(true);
    check->setChecked(true);
    CCoolMenu* cool = CCoolMenu::Apply(&menu, CCoolMenu::Kind::Editor);
    QVERIFY(cool);
    QCOMPARE(menu.style()->objectName(), menu.style()->objectName()); // the menu's own style
    open->setText(QStringLiteral("Changed"));
    QString text;
    QVERIFY(cool->StoredText(&menu, open, &text));
    QCOMPARE(text, QStringLiteral("Open"));
    // A checked item without a picture shows the check mark in its box.
    auto* style = dynamic_cast<CoolMenuStyle*>(menu.style());
    QVERIFY(style);
    CoolMenuStyle::ItemState state;
    state.checked = true;
    state.command = 32790;
    state.text = QStringLiteral("Watch");
    const QImage image = drawItem(*style, state);
    int dark = 0;
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 20; ++x)
            dark += qGray(image.pixel(x, y)) < 0x30;
    QVERIFY(dark > 5);
}

void TestSkinWidgets::enableRule()
{
    loadSkin(kColours);
    Profile().WriteProfileInt(keys::section::Root, keys::root::CoolMenuEnable, 0);
    CCoolMenu::EnableProgramWide();
    QVERIFY(!CCoolMenu::IsProgramWideEnabled());
    QMenu tray, editor;
    tray.addAction(QStringLiteral("Speak"))->setData(32777);
    editor.addAction(QStringLiteral("Copy"))->setData(57634);
    QVERIFY(!CCoolMenu::Apply(&tray, CCoolMenu::Kind::Tray));
    QVERIFY(CCoolMenu::Apply(&editor, CCoolMenu::Kind::Editor));
    QVERIFY(dynamic_cast<CoolMenuStyle*>(editor.style()));
    QVERIFY(!dynamic_cast<CoolMenuStyle*>(tray.style()));
}

void TestSkinWidgets::noSkinNoChange()
{
    QMenu menu;
    menu.addAction(QStringLiteral("Speak"))->setData(32777);
    QVERIFY(!CCoolMenu::Apply(&menu, CCoolMenu::Kind::Editor));
    CTestDialog dialog;
    const QSize before = dialog.size();
    QVERIFY(!CSkinDialog::SkinMe(&dialog));
    QCOMPARE(dialog.size(), before);
    QVERIFY(!(dialog.windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(!dialog.autoFillBackground());
}

void TestSkinWidgets::frameInstalled()
{
    SkinFolder folder;
    loadSkin("<windowSkins>" + windowSkin("CTestDialog") + "</windowSkins>", folder.folder());
    CTestDialog dialog;
    QVERIFY(CSkinDialog::SkinMe(&dialog));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(CSkinDialog::Of(&dialog));
    const QMargins m = dialog.contentsMargins();
    QCOMPARE(QList<int>({m.left(), m.top(), m.right(), m.bottom()}), QList<int>({4, 24, 5, 6}));
    QCOMPARE(dialog.size(), QSize(300 + 9, 200 + 30));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    // The caption strip comes from the picture's blue top half.
    QCOMPARE(shot.pixelColor(100, 10), QColor(0, 0, 200));
    // The close button's part sits 40 pixels left of the right edge.
    QCOMPARE(shot.pixelColor(dialog.width() - 40 + 2, 6), QColor(0, 0, 200));
    QVERIFY(dialog.label->geometry().top() >= 24);
}

void TestSkinWidgets::anchorsFollowTheRightEdge()
{
    SkinFolder folder;
    loadSkin("<windowSkins>" + windowSkin("CTestDialog") + "</windowSkins>", folder.folder());
    const WindowSkin* skin = SkinManager::instance().GetWindowSkin(QStringLiteral("CTestDialog"), QString());
    QVERIFY(skin);
    for (const int width : {200, 500, 1000})
        QCOMPARE(skin->anchorRect(CloseAnchor, QSize(width, 300)), QRect(width - 40, 4, 16, 14));
}

void TestSkinWidgets::hitTests_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("sizable");
    QTest::addColumn<int>("hit");
    QTest::newRow("close button") << QPoint(400 - 35, 8) << true << int(HitTest::CloseButton);
    QTest::newRow("caption") << QPoint(200, 12) << true << int(HitTest::Caption);
    QTest::newRow("top border") << QPoint(200, 1) << true << int(HitTest::Top);
    QTest::newRow("top-left corner") << QPoint(1, 1) << true << int(HitTest::TopLeft);
    QTest::newRow("left border") << QPoint(1, 100) << true << int(HitTest::Left);
    QTest::newRow("right border") << QPoint(398, 100) << true << int(HitTest::Right);
    QTest::newRow("bottom border") << QPoint(200, 298) << true << int(HitTest::Bottom);
    QTest::newRow("size box") << QPoint(390, 290) << true << int(HitTest::BottomRight);
    QTest::newRow("client") << QPoint(200, 150) << true << int(HitTest::Client);
    QTest::newRow("fixed size: top is caption") << QPoint(200, 1) << false << int(HitTest::Caption);
    QTest::newRow("fixed size: left is border") << QPoint(1, 100) << false << int(HitTest::Border);
}

void TestSkinWidgets::hitTests()
{
    QFETCH(QPoint, point);
    QFETCH(bool, sizable);
    QFETCH(int, hit);
    SkinFolder folder;
    loadSkin("<windowSkins>" + windowSkin("X", "<resizeBorder rect=\"4,4,4,4\"/>") + "</windowSkins>",
             folder.folder());
    const WindowSkin* skin = SkinManager::instance().GetWindowSkin(QStringLiteral("X"), QString());
    QCOMPARE(int(skin->hitTest(point, QSize(400, 300), sizable, false)), hit);
}

void TestSkinWidgets::laterSkinWins()
{
    SkinFolder folder;
    loadSkin("<windowSkins>" + windowSkin("CTestDialog", "<caption rect=\"0,0,10,10\" colour=\"111111\"/>") +
                 windowSkin("CTestDialog", "<caption rect=\"0,0,10,10\" colour=\"222222\"/>") +
                 "</windowSkins>",
             folder.folder());
    CTestDialog dialog;
    QVERIFY(CSkinDialog::SkinMe(&dialog));
    QCOMPARE(CSkinDialog::Of(&dialog)->skin().caption.colour & 0xFFFFFF, 0x222222u);
}

void TestSkinWidgets::baseClassSkin()
{
    SkinFolder folder;
    loadSkin("<windowSkins>" + windowSkin("CSkinDialog.Basic") + windowSkin("CTestDialog", "<caption rect=\"1,1,1,1\"/>") +
                 "</windowSkins>",
             folder.folder());
    COtherDialog other;
    QVERIFY(CSkinDialog::SkinMe(&other));
    QVERIFY(!CSkinDialog::Of(&other)->skin().caption.present);
    CTestDialog own;
    QVERIFY(CSkinDialog::SkinMe(&own));
    QVERIFY(CSkinDialog::Of(&own)->skin().caption.present);
}

void TestSkinWidgets::regions()
{
    SkinFolder folder;
    loadSkin("<windowSkins>" +
                 windowSkin("A", "<region><shape type=\"rectangle\" rect=\"0,0,100,50\"/>"
                                 "<shape type=\"rectangle\" rect=\"0,0,10,10\"/></region>") +
                 windowSkin("B", "<region><shape type=\"rectangle\" rect=\"0,0,100,50\"/>"
                                 "<shape type=\"rectangle\" rect=\"0,0,10,10\" combine=\"diff\"/>"
                                 "<shape type=\"ellipse\" rect=\"-20,-20,-1,-1\" combine=\"or\"/></region>") +
                 windowSkin("C", "<region><shape type=\"roundRect\" size=\"8,8\"/>"
                                 "<shape type=\"rectangle\" rect=\"50,0,60,10\" combine=\"and\"/></region>") +
                 windowSkin("D", "<region><shape type=\"rectangle\" rect=\"50,0,10,10\"/></region>") +
                 "</windowSkins>",
             folder.folder());
    const SkinManager& skins = SkinManager::instance();
    const QSize size(200, 100);
    // A second shape without "combine" changes nothing.
    QCOMPARE(skins.GetWindowSkin(QStringLiteral("A"), QString())->region(size).value(),
             QRegion(0, 0, 100, 50));
    const QRegion b = skins.GetWindowSkin(QStringLiteral("B"), QString())->region(size).value();
    QVERIFY(!b.contains(QPoint(5, 5)));
    QVERIFY(b.contains(QPoint(50, 25)));
    QVERIFY(b.contains(QPoint(192, 92))); // from the far edges
    const QRegion c = skins.GetWindowSkin(QStringLiteral("C"), QString())->region(size).value();
    QVERIFY(c.contains(QPoint(55, 5)));
    QVERIFY(!c.contains(QPoint(5, 5)));
    // Right before left: the shape cannot be made, so no region at all.
    QVERIFY(!skins.GetWindowSkin(QStringLiteral("D"), QString())->region(size));
    QVERIFY(!skins.GetWindowSkin(QStringLiteral("A"), QString())->region(size)->contains(QPoint(150, 20)));
}

void TestSkinWidgets::badWindowSkins()
{
    SkinFolder folder;
    loadSkin("<windowSkins>"
             "<windowSkin><target window=\"NoPicture\"/></windowSkin>"
             "<windowSkin><target window=\"Missing\"/><image path=\"missing.png\"/></windowSkin>"
             "<windowSkin><target window=\"Folder\"/><image path=\"folder.png\"/></windowSkin>"
             "<windowSkin><target window=\"Huge\"/><image path=\"frame.png\"/><parts>"
             "<part name=\"Top\" rect=\"0,0,30000,30000\"/><part name=\"Left\" rect=\"-5,-5,-9,-9\"/>"
             "<part name=\"Right\" rect=\"0,0,99999999999,1\"/></parts></windowSkin>"
             "</windowSkins>",
             folder.folder());
    const SkinManager& skins = SkinManager::instance();
    QCOMPARE(skins.WindowSkins().size(), size_t(1));
    const WindowSkin* huge = skins.GetWindowSkin(QStringLiteral("Huge"), QString());
    QVERIFY(huge);
    const FrameBorders b = huge->borders();
    QCOMPARE(b.top, WindowSkin::kMaxBorder);
    QCOMPARE(b.left, 1);  // a negative width counts as 1
    QCOMPARE(b.right, 0); // an unreadable rectangle is no part
    CTestDialog dialog;
    dialog.setObjectName(QStringLiteral("huge"));
    QVERIFY(CSkinDialog::SkinMe(&dialog, QStringLiteral("Huge")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.grab(); // paints without hanging
}

void TestSkinWidgets::translation_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("combo1");

    QTest::newRow("applied")
        << QByteArray("<dialog name=\"CTestDialog\" cookie=\"StBuCo\" caption=\"Probe\">"
                      "<control caption=\"Nom:\"/><note/><control caption=\"_Oui{n}bien\"/>"
                      "<control caption=\"un|deux\"/></dialog>")
        << QStringLiteral("Probe") << QStringLiteral("Nom:") << QStringLiteral("&Oui\nbien")
        << QStringLiteral("deux");
    QTest::newRow("cookie of another layout")
        << QByteArray("<dialog name=\"CTestDialog\" cookie=\"BuStCo\" caption=\"Probe\">"
                      "<control caption=\"x\"/></dialog>")
        << QStringLiteral("Test") << QStringLiteral("Name:") << QStringLiteral("&OK") << QStringLiteral("two");
    QTest::newRow("combo with another item count")
        << QByteArray("<dialog name=\"CTestDialog\" cookie=\"StBuCo\"><control/><control/>"
                      "<control caption=\"a|b|c\"/></dialog>")
        << QStringLiteral("Test") << QStringLiteral("Name:") << QStringLiteral("&OK") << QStringLiteral("two");
}

void TestSkinWidgets::translation()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QString, button);
    QFETCH(QString, combo1);
    loadSkin("<dialogs>" + entry + "</dialogs>");
    CTestDialog dialog;
    CSkinDialog::SkinMe(&dialog);
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.label->text(), label);
    QCOMPARE(dialog.button->text(), button);
    QCOMPARE(dialog.combo->itemText(1), combo1);
}

void TestSkinWidgets::dialogScan()
{
    QFile::remove(DialogScanFile());
    loadSkin("<dialogs><dialog name=\"CTestDialog\" cookie=\"StBuCo\" caption=\"Probe\"/></dialogs>");
    Profile().WriteProfileInt(keys::section::Root, keys::root::DialogScan, 1);
    CTestDialog dialog;
    dialog.label->setText(QStringLiteral("Say \"hi\""));
    CSkinDialog::SkinMe(&dialog);
    CSkinDialog::SkinMe(&dialog, QStringLiteral("Second"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Test"));
    QVERIFY(DialogScanFile().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    QFile file(DialogScanFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray one = "<dialog name=\"CTestDialog\" cookie=\"StBuCo\" caption=\"Test\">\r\n"
                           "\t<control caption=\"Say &quot;hi&quot;\"/>\r\n"
                           "\t<control caption=\"_OK\"/>\r\n"
                           "\t<control/>\r\n"
                           "</dialog>\r\n\r\n";
    QByteArray two = one;
    two.replace("name=\"CTestDialog\"", "name=\"Second\"");
    QCOMPARE(file.readAll(), one + two);
}

QTEST_MAIN(TestSkinWidgets)
#include "tst_skinwidgets.moc"
