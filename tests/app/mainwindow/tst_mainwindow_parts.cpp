// The pieces of the main window and the start-up that stand on their own:
// the string table, the command-line switch, the elapsed-time text, the
// splash and the About box.

#include "app/mainwindow/AboutDialog.h"
#include "app/mainwindow/Artwork.h"
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/CommandLine.h"
#include "app/mainwindow/ElapsedTime.h"
#include "app/mainwindow/HyperlinkLabel.h"
#include "app/mainwindow/StringTable.h"
#include "app/voxdesk/SplashWindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tw;

// Qt Test case for start-up and main-window pieces that can be tested without the whole window:
// the minimize switch, elapsed-time text, tooltip strings, toolbar artwork, the splash window and
// the About box. Each *_data slot builds a table, and the slot of the same name without the suffix
// runs once per row, reading its columns with QFETCH. The splash tests share one static splash
// instance through instance(), ShowSplashScreen and EnableSplashScreen. Each of those tests ends
// with no splash left, so the next test starts fresh.
class TestMainWindowParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect the switch to count only when it is the sole argument, starts with a slash
    // and spells minimize in any case. Dash forms, extra arguments, trailing text or spaces, a
    // missing slash and an empty argument all give false.
    void minimizeSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("exact") << QStringList{QStringLiteral("/minimize")} << true;
        QTest::newRow("capitals") << QStringList{QStringLiteral("/MINIMIZE")} << true;
        QTest::newRow("mixed case") << QStringList{QStringLiteral("/MiniMize")} << true;
        QTest::newRow("no arguments") << QStringList{} << false;
        QTest::newRow("dash") << QStringList{QStringLiteral("-minimize")} << false;
        QTest::newRow("double dash") << QStringList{QStringLiteral("--minimize")} << false;
        QTest::newRow("extra argument")
            << QStringList{QStringLiteral("/minimize"), QStringLiteral("file.txt")} << false;
        QTest::newRow("argument before")
            << QStringList{QStringLiteral("x"), QStringLiteral("/minimize")} << false;
        QTest::newRow("trailing text") << QStringList{QStringLiteral("/minimized")} << false;
        QTest::newRow("trailing space in one argument")
            << QStringList{QStringLiteral("/minimize ")} << false;
        QTest::newRow("switch and text in one argument")
            << QStringList{QStringLiteral("/minimize now")} << false;
        QTest::newRow("no slash") << QStringList{QStringLiteral("minimize")} << false;
        QTest::newRow("empty argument") << QStringList{QString()} << false;
    }
    void minimizeSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        QCOMPARE(IsMinimizeSwitch(arguments), hidden);
    }

    // Minutes and seconds are always two digits, and hours are padded to at least two digits but
    // never cut. For example, 1000*3600+61 seconds is 1000 hours, 1 minute and 1 second, so
    // "1000:01:01".
    void elapsedTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00:00";
        QTest::newRow("one second") << 1 << "00:00:01";
        QTest::newRow("minute boundary") << 60 << "00:01:00";
        QTest::newRow("just under an hour") << 3599 << "00:59:59";
        QTest::newRow("one hour") << 3600 << "01:00:00";
        QTest::newRow("99 hours") << 99 * 3600 + 59 * 60 + 59 << "99:59:59";
        QTest::newRow("100 hours keeps all digits") << 100 * 3600 << "100:00:00";
        QTest::newRow("1000 hours") << 1000 * 3600 + 61 << "1000:01:01";
    }
    void elapsedTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatElapsedTime(seconds), text);
    }

    // Each command id maps to its tooltip text, and an id with no string, 12345 here, must yield
    // an empty tip rather than fail.
    void toolTips_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("tip");
        QTest::newRow("Open") << int(ID_OPEN) << "Open and add a document";
        QTest::newRow("Save As") << int(ID_SAVE_AS) << "Save file as .text or .rtf format";
        QTest::newRow("Close") << int(ID_CLOSE) << "Close current document";
        QTest::newRow("Speak") << int(ID_SPEAK) << "Speak";
        QTest::newRow("To File") << int(ID_TO_FILE) << "Speak to file(WAV,MP3)";
        QTest::newRow("Pause") << int(ID_PAUSE) << "Pause speak";
        QTest::newRow("Stop") << int(ID_STOP) << "Stop speak";
        QTest::newRow("Options") << int(ID_OPTIONS) << "Options";
        QTest::newRow("Help") << int(ID_HELP) << "Help";
        QTest::newRow("About") << int(ID_ABOUT) << "About";
        QTest::newRow("Exit") << int(ID_EXIT) << "Exit";
        QTest::newRow("no string") << 12345 << "";
    }
    // The empty-tip row skips the LoadString check, so an id without a string only has to give an
    // empty tooltip.
    void toolTips()
    {
        QFETCH(int, id);
        QFETCH(QString, tip);
        QCOMPARE(ToolTipText(id), tip);
        // The message part stays out of the tooltip.
        if (!tip.isEmpty())
            QVERIFY(LoadString(id).endsWith(QLatin1Char('\n') + tip));
    }

    // Renders one toolbar icon at 32x32 and derives its hot and disabled variants from that image.
    void hotAndDisabledImagesDifferFromNormal()
    {
        const QImage normal =
            Artwork::Render(QStringLiteral(":/icons/toolbar/speak.svg"), QSize(32, 32)).toImage();
        QVERIFY(!normal.isNull());
        const QImage hot = Artwork::HotVersion(normal);
        const QImage disabled = Artwork::DisabledVersion(normal);
        // Converting normal to the hot image's format first means only a pixel change, not a
        // format change, makes the two unequal.
        QVERIFY(hot != normal.convertToFormat(hot.format()));
        // Disabled images carry no colour.
        for (int y = 0; y < disabled.height(); ++y)
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb p = disabled.pixel(x, y);
                // Equal red and blue is taken as the sign of no colour, and green is not compared.
                QCOMPARE(qRed(p), qBlue(p));
            }
    }

    // A resource path with no file behind it must give a null pixmap rather than an error.
    void missingArtworkGivesNullPixmap()
    {
        QVERIFY(Artwork::Render(QStringLiteral(":/icons/none.svg"), QSize(8, 8)).isNull());
    }

    // Disabling right after showing lets the countdown run. Three OnTimer ticks keep the same
    // instance, and the fourth clears instance() at once. Deletion may come later, so QTRY_VERIFY
    // waits for the QPointer to become null.
    void splashClosesOnFourthTick()
    {
        CSplashWindow::EnableSplashScreen(true);
        CSplashWindow::ShowSplashScreen();
        CSplashWindow::EnableSplashScreen(false);
        QPointer<CSplashWindow> splash = CSplashWindow::instance();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        for (int tick = 1; tick <= 3; ++tick) {
            splash->OnTimer();
            QCOMPARE(CSplashWindow::instance(), splash.data());
        }
        splash->OnTimer();
        QVERIFY(!CSplashWindow::instance());
        QTRY_VERIFY(splash.isNull());
    }

    // While enabled, ten ticks leave the splash open. After disabling, a single further tick is
    // enough to close it here.
    void splashStaysWhileEnabled()
    {
        CSplashWindow::EnableSplashScreen(true);
        CSplashWindow::ShowSplashScreen();
        QPointer<CSplashWindow> splash = CSplashWindow::instance();
        QVERIFY(splash);
        for (int tick = 0; tick < 10; ++tick)
            splash->OnTimer();
        QCOMPARE(CSplashWindow::instance(), splash.data());
        CSplashWindow::EnableSplashScreen(false);
        splash->OnTimer();
        QVERIFY(!CSplashWindow::instance());
        QTRY_VERIFY(splash.isNull());
    }

    void splashClosesAtOnceOnInput_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("click on the splash") << true;
        QTest::newRow("key") << false;
    }
    // The countdown starts at kSeconds. A left click at (20,20) or a space key must clear
    // instance() right away, before any tick, though deletion may still be deferred.
    void splashClosesAtOnceOnInput()
    {
        QFETCH(bool, click);
        CSplashWindow::EnableSplashScreen(true);
        CSplashWindow::ShowSplashScreen();
        CSplashWindow::EnableSplashScreen(false);
        QPointer<CSplashWindow> splash = CSplashWindow::instance();
        QVERIFY(splash);
        QCOMPARE(splash->countdown(), CSplashWindow::kSeconds);
        if (click)
            QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(20, 20));
        else
            QTest::keyClick(splash, Qt::Key_Space);
        QVERIFY(!CSplashWindow::instance());
        QTRY_VERIFY(splash.isNull());
    }

    // A second ShowSplashScreen while one splash exists must reuse it. HideSplashScreen at the end
    // clears it so no splash is left behind.
    void onlyOneSplash()
    {
        CSplashWindow::ShowSplashScreen();
        CSplashWindow* first = CSplashWindow::instance();
        CSplashWindow::ShowSplashScreen();
        QCOMPARE(CSplashWindow::instance(), first);
        first->HideSplashScreen();
    }

    // Checks the fixed version line and that the home page link points at kHomePage. The email
    // link must use the mailto scheme and a pointing-hand cursor.
    void aboutBox()
    {
        CAboutDialog about;
        QCOMPARE(CAboutDialog::kVersionLine, QStringLiteral("Tellwick Version 2.31.08.08.13"));
        QCOMPARE(about.homePageLink()->address(), QUrl(CAboutDialog::kHomePage));
        QCOMPARE(about.emailLink()->address().scheme(), QStringLiteral("mailto"));
        QCOMPARE(about.emailLink()->cursor().shape(), Qt::PointingHandCursor);
        // The Close button is found by its object name, so renaming that object breaks this
        // lookup.
        auto* close = about.findChild<QPushButton*>(QStringLiteral("closeButton"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Close"));
        about.show();
        // The spy must exist before the click, because it records only signals emitted after it is
        // made.
        QSignalSpy accepted(&about, &QDialog::accepted);
        close->click();
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!about.isVisible());
    }
};

// QTEST_MAIN supplies main() with an application object, which the widgets need. The moc include
// is required because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestMainWindowParts)
#include "tst_mainwindow_parts.moc"
