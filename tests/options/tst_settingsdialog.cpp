/*
 * Qt Test cases for the settings dialog and its General page. They check that opening the page
 * normalises the stored check boxes to 0 or 1, and that it creates or removes the autostart entry
 * to match the Login setting. Every click is written to the Profile at once, and the font and
 * colour choices go through the injectable chooseFont, chooseColor and applyEditorFont services.
 * The dialog cases cover the tab that is opened and remembered, and Enter closing the dialog.
 * init() clears both the profile file and the autostart entry before every case.
 */
#include "clock/widgets/CPageAlarm.h"
#include "options/core/AutostartEntry.h"
#include "options/core/EditorFontChoice.h"
#include "options/widgets/CDlgSettings.h"
#include "options/widgets/CPageGeneral.h"
#include "options/widgets/EditorFontDialog.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using tw::CDlgSettings;
using tw::CPageGeneral;
using tw::Profile;
namespace keys = tw::keys;

namespace {

// The space in the path checks that the autostart entry quotes the program path.
const QString kProgram = QStringLiteral("/opt/Tell wick/voxdesk");

// -12345 stands for a missing entry, and the normalisation rows use the same number to mean "write
// nothing first".
int readInt(const QString& section, const QString& entry)
{
    return Profile().GetProfileInt(section, entry, -12345);
}

QByteArray readEntry()
{
    QFile file(tw::AutostartEntryPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only programPath is set; cases that need the chooser or apply hooks add their own lambdas to a
// copy.
tw::GeneralPageServices services()
{
    tw::GeneralPageServices s;
    s.programPath = kProgram;
    return s;
}

QCheckBox* box(QWidget& page, const char* name)
{
    return page.findChild<QCheckBox*>(QLatin1String(name));
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The autostart entry is deleted as well as the profile, because the General page writes that
    // entry when it is built.
    void init()
    {
        QFile::remove(Profile().fileName());
        QFile::remove(tw::AutostartEntryPath());
    }

    // Building the page with no stored Login setting stores 1 and writes the entry at once; each
    // later click on the login box rewrites both.
    void firstOpeningCreatesTheAutostartEntry()
    {
        QVERIFY(!QFile::exists(tw::AutostartEntryPath()));
        CPageGeneral page(services());
        QCOMPARE(readInt(keys::section::General, keys::general::Login), 1);
        QCOMPARE(tw::ReadAutostartExec(tw::AutostartEntryPath()),
                 QStringLiteral("\"/opt/Tell wick/voxdesk\" /minimize"));

        box(page, "login")->click();
        QCOMPARE(readInt(keys::section::General, keys::general::Login), 0);
        QVERIFY(!QFile::exists(tw::AutostartEntryPath()));
        box(page, "login")->click();
        QCOMPARE(readInt(keys::section::General, keys::general::Login), 1);
        QVERIFY(QFile::exists(tw::AutostartEntryPath()));
    }

    // A file starting another program is created before the page is opened, at the default entry
    // path, in a folder that may not exist yet.
    void anotherProgramsEntryIsLeftAlone()
    {
        QVERIFY(QDir().mkpath(QFileInfo(tw::AutostartEntryPath()).absolutePath()));
        const QByteArray other("[Desktop Entry]\nExec=\"/usr/local/bin/voxdesk-old\" /minimize\n");
        {
            QFile file(tw::AutostartEntryPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(other);
        }
        // Opening with login on must keep the existing entry of another program untouched.
        CPageGeneral page(services());
        QCOMPARE(readEntry(), other);
        // Login is on already: ticking means off, then on again.
        box(page, "login")->click();
        QVERIFY(!QFile::exists(tw::AutostartEntryPath()));
        box(page, "login")->click();
        QCOMPARE(tw::ReadAutostartExec(tw::AutostartEntryPath()),
                 QStringLiteral("\"/opt/Tell wick/voxdesk\" /minimize"));
    }

    void loginOffAtOpeningRemovesTheEntry()
    {
        // The default path argument is used, the same one the page writes to.
        tw::UpdateAutostartEntry(true, kProgram);
        Profile().WriteProfileInt(keys::section::General, keys::general::Login, 0);
        CPageGeneral page(services());
        // Login stored as 0 unticks the box, and opening the page removes the entry that was just
        // written.
        QVERIFY(!box(page, "login")->isChecked());
        QVERIFY(!QFile::exists(tw::AutostartEntryPath()));
    }

    // Opening writes every box back as 0 or 1, defaults included.
    void boxesAreNormalised_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("stored"); // -12345: missing
        QTest::addColumn<int>("written");
        // Highlight and the tray box default to 1 when missing, and the ignore-characters box to
        // 0; any nonzero stored value, such as 7 or -1, is read as ticked and written back as 1.
        QTest::newRow("highlight missing")
            << "highlight" << keys::section::Editor << keys::editor::Highlite << -12345 << 1;
        QTest::newRow("highlight 7")
            << "highlight" << keys::section::Editor << keys::editor::Highlite << 7 << 1;
        QTest::newRow("read next 0")
            << "readNextDoc" << keys::section::General << keys::general::ReadNextDoc << 0 << 0;
        QTest::newRow("tray missing")
            << "residesTray" << keys::section::General << keys::general::ResidesTray << -12345 << 1;
        QTest::newRow("ignore missing") << "ignoreCharacters" << keys::section::General
                                        << keys::general::IgnoreCharacters << -12345 << 0;
        QTest::newRow("ignore -1") << "ignoreCharacters" << keys::section::General
                                   << keys::general::IgnoreCharacters << -1 << 1;
    }
    void boxesAreNormalised()
    {
        QFETCH(QString, name);
        QFETCH(QString, section);
        QFETCH(QString, entry);
        QFETCH(int, stored);
        QFETCH(int, written);
        // The missing rows write nothing, so the page's own default is what gets normalised.
        if (stored != -12345)
            Profile().WriteProfileInt(section, entry, stored);
        CPageGeneral page(services());
        auto* check = page.findChild<QCheckBox*>(name);
        QCOMPARE(check->isChecked(), written == 1);
        QCOMPARE(readInt(section, entry), written);
        check->click();
        // One click flips the box and is written straight away, so 1 becomes 0 and 0 becomes 1.
        QCOMPARE(readInt(section, entry), 1 - written);
    }

    // The stored text is shown but stays disabled until the ignore-characters box is ticked,
    // because that box is missing and so defaults to 0.
    void ignoreCharactersEnableTheEdit()
    {
        Profile().WriteProfileString(keys::section::General, keys::general::IgnoreCharText,
                                     QStringLiteral("#*"));
        CPageGeneral page(services());
        auto* edit = page.findChild<QLineEdit*>(QStringLiteral("ignoreCharText"));
        QCOMPARE(edit->text(), QStringLiteral("#*"));
        QVERIFY(!edit->isEnabled());
        box(page, "ignoreCharacters")->click();
        QVERIFY(edit->isEnabled());
        // The edit appends to the stored "#*", and the profile already holds the new text after a
        // single keystroke, with no OK step.
        QTest::keyClicks(edit, QStringLiteral("~"));
        QCOMPARE(Profile().GetProfileString(keys::section::General, keys::general::IgnoreCharText,
                                            QString()),
                 QStringLiteral("#*~"));
    }

    void fontChosenIsWrittenAndApplied()
    {
        // The font size is stored in tenths of a point: 120 is offered to the chooser as 12.0
        // points, and the 15-point choice is written back as 150.
        Profile().WriteProfileInt(keys::section::Font, keys::font::FontSize, 120);
        int applied = 0;
        tw::EditorFontChoice offered;
        auto s = services();
        s.applyEditorFont = [&] { ++applied; };
        s.chooseFont = [&](QWidget*, const tw::EditorFontChoice& initial) {
            offered = initial;
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(15);
            font.setWeight(QFont::DemiBold);
            font.setItalic(true);
            font.setUnderline(true);
            return std::optional<tw::EditorFontChoice>({font, QColor(255, 0, 0)});
        };
        CPageGeneral page(s);
        page.findChild<QPushButton*>(QStringLiteral("font"))->click();

        // With no face name stored, Verdana is the family offered.
        QCOMPARE(offered.font.family(), QStringLiteral("Verdana"));
        QCOMPARE(offered.font.pointSizeF(), 12.0);
        QCOMPARE(applied, 1);
        const auto font = [](const QString& entry) { return readInt(keys::section::Font, entry); };
        QCOMPARE(font(keys::font::FontSize), 150);
        // The height is the negative pixel size for the screen's vertical DPI. For example, at 96
        // DPI, 15 points gives -qRound(15 * 96 / 72) = -20.
        QCOMPARE(font(keys::font::Height), -qRound(15.0 * page.logicalDpiY() / 72.0));
        QCOMPARE(font(keys::font::Bold), 1); // 600 is at least 500
        QCOMPARE(font(keys::font::Italic), 1);
        QCOMPARE(font(keys::font::Underline), 1);
        QCOMPARE(font(keys::font::StrikeOut), 0);
        // Colours are stored with red in the lowest byte, so pure red reads as 0x0000FF.
        QCOMPARE(font(keys::font::FontColor), 0x0000FF);
        QCOMPARE(font(keys::font::CharSet), 0);
        QCOMPARE(Profile().GetProfileString(keys::section::Font, keys::font::FaceName, QString()),
                 QStringLiteral("DejaVu Sans"));
    }

    // Both choosers return an empty optional, standing for a cancelled dialog. The profile file
    // must then be byte-identical and the apply hook never called.
    void cancelledDialogsChangeNothing()
    {
        int applied = 0;
        auto s = services();
        s.applyEditorFont = [&] { ++applied; };
        s.chooseFont = [](QWidget*, const tw::EditorFontChoice&) {
            return std::optional<tw::EditorFontChoice>();
        };
        s.chooseColor = [](QWidget*, const QColor&) { return std::optional<QColor>(); };
        CPageGeneral page(s);
        // The snapshot is taken after the page is built, because building it already writes the
        // normalised boxes. That is also why the file is sure to exist at the later open.
        const QByteArray before = [] {
            QFile f(Profile().fileName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        page.findChild<QPushButton*>(QStringLiteral("font"))->click();
        page.findChild<QPushButton*>(QStringLiteral("backColor"))->click();
        QFile f(Profile().fileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(applied, 0);
    }

    void backColorIsWrittenAndApplied()
    {
        int applied = 0;
        QColor offered;
        auto s = services();
        s.applyEditorFont = [&] { ++applied; };
        s.chooseColor = [&](QWidget*, const QColor& initial) {
            offered = initial;
            return std::optional<QColor>(QColor(0x10, 0x20, 0x30));
        };
        CPageGeneral page(s);
        page.findChild<QPushButton*>(QStringLiteral("backColor"))->click();
        // With no background colour stored, white is offered.
        QCOMPARE(offered, QColor(Qt::white));
        // As with the font colour, red sits in the lowest byte: (0x10, 0x20, 0x30) is stored as
        // 0x302010. The same applyEditorFont hook is called after the change.
        QCOMPARE(readInt(keys::section::Editor, keys::editor::BackColor), 0x302010);
        QCOMPARE(applied, 1);
    }

    // The real font dialog starts on the font and colour it is given and
    // hands them back unchanged when the user confirms at once.
    void fontDialogKeepsWhatItWasGiven()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(14);
        font.setUnderline(true);
        tw::EditorFontDialog dialog({font, QColor(0, 128, 0)});
        // The dialog is never shown; choice() is read right after construction, which stands for
        // confirming at once.
        const tw::EditorFontChoice choice = dialog.choice();
        QCOMPARE(choice.font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(choice.font.pointSize(), 14);
        QVERIFY(choice.font.underline());
        QCOMPARE(choice.color, QColor(0, 128, 0));
    }

    void dialogOpensOnTheStoredPage_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("missing") << -12345 << 0;
        QTest::newRow("Alarm") << 1 << 1;
        QTest::newRow("General") << 2 << 2;
        // Any stored value outside 0 to 2, here 7 or -1, opens on the first page.
        QTest::newRow("no such page") << 7 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void dialogOpensOnTheStoredPage()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        if (stored != -12345)
            Profile().WriteProfileInt(keys::section::SysOption, keys::sysoption::OptionTab, stored);
        tw::SettingsDialogServices s;
        s.general = services();
        CDlgSettings dialog(s);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QTabWidget* tabs = dialog.tabs();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("ClipBoard"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Alarm"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("General"));
        QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("CPageClipboard"));
        QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("CPageAlarm"));
        QCOMPARE(tabs->widget(2)->objectName(), QStringLiteral("CPageGeneral"));
        QCOMPARE(tabs->currentIndex(), shown);
    }

    // The dialog must be shown so that the tab bar has geometry and tabRect() gives a real point
    // to click.
    void pageChosenWithTheMouseIsRemembered()
    {
        tw::SettingsDialogServices s;
        s.general = services();
        {
            CDlgSettings dialog(s);
            dialog.show();
            QTabBar* bar = dialog.tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
            QCOMPARE(dialog.tabs()->currentIndex(), 2);
            QCOMPARE(readInt(keys::section::SysOption, keys::sysoption::OptionTab), 2);
            // A page reached without the mouse is not remembered.
            dialog.tabs()->setCurrentIndex(1);
            QCOMPARE(readInt(keys::section::SysOption, keys::sysoption::OptionTab), 2);
            dialog.findChild<QPushButton*>(QStringLiteral("close"))->click();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // The first dialog was destroyed at the end of the block above, so this one can only learn
        // page 2 from the profile.
        CDlgSettings again(s);
        QCOMPARE(again.tabs()->currentIndex(), 2);
    }

    // Enter in a field closes the dialog (everything is written already)
    // instead of pressing a button of some page, such as the Alarm page's
    // "...", which would open a file dialog in the middle of typing.
    void enterInAFieldCloses_data()
    {
        // Each row names a tab index and the object name of a field on that page.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::newRow("ClipBoard length") << 0 << "ignoreLength";
        QTest::newRow("Alarm interval") << 1 << "interval";
        QTest::newRow("Alarm after text") << 1 << "afterText";
        QTest::newRow("Alarm text 1") << 1 << "alarmText1";
        QTest::newRow("General ignore text") << 2 << "ignoreCharText";
    }
    void enterInAFieldCloses()
    {
        QFETCH(int, page);
        QFETCH(QString, field);
        // Ignore-characters is stored as on, so the General page's text field is enabled and can
        // take focus.
        Profile().WriteProfileInt(keys::section::General, keys::general::IgnoreCharacters, 1);
        tw::SettingsDialogServices s;
        s.general = services();
        int fontDialogs = 0;
        s.general.chooseFont = [&](QWidget*, const tw::EditorFontChoice&) {
            ++fontDialogs;
            return std::optional<tw::EditorFontChoice>();
        };
        CDlgSettings dialog(s);
        int fileDialogs = 0;
        // The Alarm page's file chooser is replaced with a counter, so pressing the page's "..."
        // button would be seen without opening a real file dialog.
        static_cast<tw::CPageAlarm*>(dialog.page(CDlgSettings::kPageAlarm))
            ->setFileChooser([&](QWidget*, const QString&) {
                ++fileDialogs;
                return QString();
            });
        dialog.tabs()->setCurrentIndex(page);
        dialog.show();
        // Waiting until the window is exposed lets setFocus and the key event reach a visible
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* target = dialog.page(page)->findChild<QWidget*>(field);
        QVERIFY(target);
        // A spin box handles keys through its inner line edit, so Return is sent there as it would
        // be when the user types.
        if (auto* spin = qobject_cast<QSpinBox*>(target))
            target = spin->findChild<QLineEdit*>();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(fileDialogs, 0);
        QCOMPARE(fontDialogs, 0);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
