/*
 * Tests of the tray icon's context menu: the order and text of its items, which items are enabled,
 * checked or relabelled for each reading state, and how repeated left clicks show and hide the
 * window. Each test builds a CTrayIcon over a plain QWidget and passes callbacks whose answers the
 * test controls. It then inspects the QMenu returned by CreateMenu, finding items by the command
 * id held in each action's data.
 */
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/CTrayIcon.h"

#include <QMenu>
#include <QTest>
#include <QWidget>

using namespace tw;

class TestTrayIcon : public QObject
{
    Q_OBJECT

private:
    // Linear search of the menu's top-level actions for the one whose data equals the command id,
    // returning nullptr if none does. Separators carry no data, which toInt reads as 0.
    static QAction* find(QMenu& menu, int command)
    {
        for (QAction* a : menu.actions()) {
            if (a->data().toInt() == command)
                return a;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Flattens the menu into its texts, with "-" for each separator, so any added, dropped,
    // renamed or moved item fails the single comparison.
    void menuOrder()
    {
        QWidget window;
        // Empty callbacks: the texts, including "Pause", are checked with no reading state
        // supplied.
        CTrayIcon tray(&window, {});
        const auto menu = tray.CreateMenu();
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts, (QStringList{
                            QStringLiteral("Show Main Window"), QStringLiteral("-"),
                            QStringLiteral("Speak Entire Document"),
                            QStringLiteral("Speak from Current Cursor"),
                            QStringLiteral("Speak Selected Text"), QStringLiteral("Pause"),
                            QStringLiteral("Stop"), QStringLiteral("-"),
                            QStringLiteral("Convert to audio file"), QStringLiteral("-"),
                            QStringLiteral("Watch clipboard"), QStringLiteral("Read clipboard"),
                            QStringLiteral("-"), QStringLiteral("Options"), QStringLiteral("-"),
                            QStringLiteral("Quit")}));
    }

    // Rows pair a reading state with expected item states: the speaking items are enabled only
    // when idle, Options is disabled only while converting, and Pause reads "Resume" only when
    // paused.
    void itemStates_data()
    {
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("speakEnabled");
        QTest::addColumn<bool>("optionsEnabled");
        QTest::addColumn<QString>("pauseText");
        QTest::newRow("idle") << false << false << false << true << true << "Pause";
        QTest::newRow("reading") << true << false << false << false << true << "Pause";
        QTest::newRow("paused") << true << false << true << false << true << "Resume";
        QTest::newRow("converting") << false << true << false << false << false << "Pause";
    }
    void itemStates()
    {
        QFETCH(bool, speaking);
        QFETCH(bool, toFile);
        QFETCH(bool, paused);
        QFETCH(bool, speakEnabled);
        QFETCH(bool, optionsEnabled);
        QFETCH(QString, pauseText);
        QWidget window;
        CTrayIcon::Callbacks callbacks;
        // The lambda captures the fetched values by reference and CreateMenu asks it for the
        // state. Its field order (paused, speaking, toFile) differs from the column order. The
        // last field is true in every row, and every row expects Watch clipboard to be checked.
        callbacks.menuState = [&] { return CTrayIcon::MenuState{paused, speaking, toFile, true}; };
        CTrayIcon tray(&window, callbacks);
        const auto menu = tray.CreateMenu();
        for (int id : {ID_SPEAK, ID_EDIT_SPEAK_CURSOR, ID_EDIT_SPEAK_SELECTED, ID_TO_FILE,
                       ID_READ_CLIPBOARD})
            QCOMPARE(find(*menu, id)->isEnabled(), speakEnabled);
        QCOMPARE(find(*menu, ID_OPTIONS)->isEnabled(), optionsEnabled);
        // Pause and Stop stay enabled in every row, even when idle.
        QVERIFY(find(*menu, ID_PAUSE)->isEnabled());
        QVERIFY(find(*menu, ID_STOP)->isEnabled());
        QCOMPARE(find(*menu, ID_PAUSE)->text(), pauseText);
        QVERIFY(find(*menu, ID_WATCH_CLIPBOARD)->isChecked());
    }

    // The first click after a hidden start reveals the window through revealWindow. Later clicks
    // toggle visibility without calling it again.
    void leftClickShowsAndHides()
    {
        QWidget window;
        bool hidden = true;
        int reveals = 0;
        CTrayIcon::Callbacks callbacks;
        // startHidden reads the flag that revealWindow clears, so the hidden start holds only
        // until the first reveal.
        callbacks.startHidden = [&] { return hidden; };
        callbacks.revealWindow = [&] {
            hidden = false;
            ++reveals;
            window.show();
        };
        CTrayIcon tray(&window, callbacks);
        tray.OnLeftButtonDown(); // after a hidden start: reveal
        QCOMPARE(reveals, 1);
        QVERIFY(window.isVisible());
        tray.OnLeftButtonDown();
        QVERIFY(!window.isVisible());
        tray.OnLeftButtonDown();
        QVERIFY(window.isVisible());
        // Two more clicks hid and reshowed the window without revealWindow, so the count is still
        // 1.
        QCOMPARE(reveals, 1);
    }
};

// The widgets need the application object that QTEST_MAIN provides, unlike the GUI-less main of
// the other tests.
QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
