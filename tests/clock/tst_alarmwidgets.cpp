/*
 * Tests the alarm popup's placement and lifetime, the alarm settings page, and the main-window
 * announcer used by the talking clock. Each test starts from a deleted profile file, and settings
 * are read back with defaults that show when an entry was never written. A local
 * RecordingAnnouncer logs popup, sound and speech calls in order and always reports a running
 * conversion. Time-dependent code gets fixed clocks through setClock or a lambda, so the shown
 * times and spoken texts are exact.
 */
#include "RecordingReader.h"
#include "clock/core/TalkingClock.h"
#include "clock/widgets/CAlarmPopup.h"
#include "clock/widgets/CPageAlarm.h"
#include "clock/widgets/MainWindowAlarmAnnouncer.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using tw::CAlarmPopup;
using tw::CPageAlarm;
using tw::Profile;
namespace keys = tw::keys;

// Registers Edge with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(tw::CAlarmPopup::Edge)

namespace {

int readAlarm(const QString& entry)
{
    // -12345 marks an absent entry, so a test can see that loading wrote nothing back.
    return Profile().GetProfileInt(keys::section::Alarm, entry, -12345);
}

QString readAlarmText(const QString& entry)
{
    // "<missing>" likewise marks an absent string entry.
    return Profile().GetProfileString(keys::section::Alarm, entry, QStringLiteral("<missing>"));
}

// Records each call as a "kind:argument" string, in call order; ConversionRunning always returns
// true, which lets a test show that Test speaks anyway.
class RecordingAnnouncer : public tw::AlarmAnnouncer
{
public:
    QStringList log;
    void ShowAlarmPopup(const QString& s) override { log << QStringLiteral("popup:") + s; }
    void PlayAlarmSound(const QString& p) override { log << QStringLiteral("sound:") + p; }
    bool ConversionRunning() const override { return true; }
    void SpeakAnnouncement(const QString& s) override { log << QStringLiteral("speak:") + s; }
};

} // namespace

class TestAlarmWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Deleting the profile file gives each test the default settings.
    void init() { QFile::remove(Profile().fileName()); }

    // Each row gives a work area inside a 1920x1080 screen with the expected edge, full rectangle
    // and step; with the task bar at the bottom the work area ends at y 1040, so the 170 by 100
    // popup sits at 1750, 940 and touches 1920 and 1040.
    void placement_data()
    {
        QTest::addColumn<QRect>("work");
        QTest::addColumn<CAlarmPopup::Edge>("edge");
        QTest::addColumn<QRect>("full");
        QTest::addColumn<int>("step");
        using E = CAlarmPopup::Edge;
        QTest::newRow("task bar at the bottom")
            << QRect(0, 0, 1920, 1040) << E::Bottom << QRect(1750, 940, 170, 100) << 2;
        QTest::newRow("task bar at the top")
            << QRect(0, 40, 1920, 1040) << E::Top << QRect(1750, 40, 170, 100) << 1;
        QTest::newRow("task bar at the left")
            << QRect(60, 0, 1860, 1080) << E::Left << QRect(70, 975, 180, 100) << 1;
        // A task bar at the right still yields Bottom, with the popup's right edge at 1860 (1690 +
        // 170), the work area's right edge.
        QTest::newRow("task bar at the right")
            << QRect(0, 0, 1860, 1080) << E::Bottom << QRect(1690, 980, 170, 100) << 2;
        QTest::newRow("no task bar")
            << QRect(0, 0, 1920, 1080) << E::Bottom << QRect(1750, 980, 170, 100) << 2;
    }
    void placement()
    {
        QFETCH(QRect, work);
        QFETCH(CAlarmPopup::Edge, edge);
        QFETCH(QRect, full);
        QFETCH(int, step);
        // PlacementFor is static, so placement is checked without creating a popup.
        const auto p = CAlarmPopup::PlacementFor(QRect(0, 0, 1920, 1080), work);
        QCOMPARE(p.edge, edge);
        QCOMPARE(p.full, full);
        QCOMPARE(p.step, step);
    }

    // Popups show on construction, start shorter than kHeight while sliding, stay at their full
    // geometry for more than three seconds, and then delete themselves.
    void popupSlidesStaysAndGoes()
    {
        // QPointer turns null when the popup deletes itself, so the test can detect the end
        // without a dangling pointer.
        QPointer<CAlarmPopup> first = new CAlarmPopup(QStringLiteral("The time is 9 o'clock  "));
        QPointer<CAlarmPopup> second = new CAlarmPopup(QStringLiteral("Another one"));
        QVERIFY(first->isVisible());
        QVERIFY(first->height() < CAlarmPopup::kHeight);
        QTRY_COMPARE_WITH_TIMEOUT(first->phase(), CAlarmPopup::Phase::Staying, 2000);
        QCOMPARE(first->geometry(), first->placement().full);
        QVERIFY(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(first->windowFlags().testFlag(Qt::FramelessWindowHint));
        // Both are up at the same time.
        QVERIFY(second && second->isVisible());

        // Entering the popup underlines its text and leaving removes the underline.
        QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
        QApplication::sendEvent(first, &enter);
        QVERIFY(first->textUnderlined());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(first, &leave);
        QVERIFY(!first->textUnderlined());

        QTest::qWait(3000);
        QVERIFY(first);
        QCOMPARE(first->phase(), CAlarmPopup::Phase::Staying);
        // After the stay both popups must be gone within four more seconds.
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && second.isNull(), 4000);
    }

    void pageLoadsAndWrites()
    {
        // An empty WavFile entry makes the page show a default path ending in /ringout.wav.
        Profile().WriteProfileString(keys::section::Alarm, keys::alarm::WavFile, QString());
        CPageAlarm page(nullptr);
        auto* text1 = page.findChild<QLineEdit*>(QStringLiteral("alarmText1"));
        QCOMPARE(text1->text(), QStringLiteral("The time is"));
        QVERIFY(page.findChild<QLineEdit*>(QStringLiteral("wavFile"))
                    ->text()
                    .endsWith(QLatin1String("/ringout.wav")));
        // Loading wrote nothing back.
        QCOMPARE(readAlarmText(keys::alarm::AlarmText1), QStringLiteral("<missing>"));

        // The leading and trailing spaces are stored exactly as typed.
        text1->setText(QStringLiteral(" It is "));
        QCOMPARE(readAlarmText(keys::alarm::AlarmText1), QStringLiteral(" It is "));
        page.findChild<QLineEdit*>(QStringLiteral("afterText"))->setText(QStringLiteral("now"));
        QCOMPARE(readAlarmText(keys::alarm::AfterText), QStringLiteral("now"));

        auto* interval = page.findChild<QSpinBox*>(QStringLiteral("interval"));
        QCOMPARE(interval->value(), 60);
        interval->selectAll();
        QTest::keyClicks(interval, QStringLiteral("15"));
        QCOMPARE(readAlarm(keys::alarm::Interval), 15);
        interval->selectAll();
        // Clearing the spin box writes 0, so an empty field is stored as zero.
        QTest::keyClick(interval, Qt::Key_Delete);
        QCOMPARE(readAlarm(keys::alarm::Interval), 0);

        auto* playWav = page.findChild<QCheckBox*>(QStringLiteral("enablePlayWav"));
        auto* browse = page.findChild<QPushButton*>(QStringLiteral("browseWav"));
        QVERIFY(browse->isEnabled());
        // Turning sound off stores 0 and disables the browse button.
        playWav->click();
        QCOMPARE(readAlarm(keys::alarm::EnablePlayWav), 0);
        QVERIFY(!browse->isEnabled());

        page.findChild<QCheckBox*>(QStringLiteral("enablePopup"))->click();
        QCOMPARE(readAlarm(keys::alarm::EnablePopup), 0);

        // Turning the alarm off disables the interval and the text fields.
        page.findChild<QCheckBox*>(QStringLiteral("enableAlarm"))->click();
        QCOMPARE(readAlarm(keys::alarm::EnableAlarm), 0);
        QVERIFY(!interval->isEnabled());
        QVERIFY(!text1->isEnabled());
    }

    void browseWritesTheChosenFile()
    {
        CPageAlarm page(nullptr);
        QStringList answers = {QString(), QStringLiteral("/home/u/bell.wav")};
        // The chooser returns an empty string first, standing for a cancelled dialog, and a path
        // the second time.
        page.setFileChooser([&](QWidget*, const QString&) { return answers.takeFirst(); });
        auto* browse = page.findChild<QPushButton*>(QStringLiteral("browseWav"));
        browse->click(); // cancelled
        QCOMPARE(readAlarmText(keys::alarm::WavFile), QStringLiteral("<missing>"));
        browse->click();
        QCOMPARE(readAlarmText(keys::alarm::WavFile), QStringLiteral("/home/u/bell.wav"));
        QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("wavFile"))->text(),
                 QStringLiteral("/home/u/bell.wav"));
    }

    void previewAndDate()
    {
        CPageAlarm page(nullptr);
        // With a fixed clock the date and time show without leading zeros, so 09:05:03 appears as
        // 9:5:3.
        page.setClock([] { return QDateTime(QDate(2008, 8, 13), QTime(9, 5, 3)); });
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("currentTime"))->text(),
                 QStringLiteral("2008-8-13 9:5:3"));
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("previewHour"))->text(),
                 QStringLiteral("9"));
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("previewMinute"))->text(),
                 QStringLiteral("5"));
    }

    // Before its first tick the page already shows the time, so Test never
    // announces the "00" placeholders.
    void previewFilledAtOnce()
    {
        // No clock is injected, so the labels must come from the page's construction rather than a
        // tick.
        CPageAlarm page(nullptr);
        for (const char* name : {"previewHour", "previewMinute"}) {
            const QString shown = page.findChild<QLabel*>(QLatin1String(name))->text();
            QVERIFY2(shown != QLatin1String("00"), name);
            QVERIFY(!shown.isEmpty());
        }
    }

    // Test uses the page's current fields: the typed "min" and the popup box just turned off, so
    // the log holds the sound and the speech but no popup entry.
    void testButtonUsesThePageState()
    {
        RecordingAnnouncer announcer;
        CPageAlarm page(&announcer);
        page.setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(14, 30, 0)); });
        page.findChild<QLineEdit*>(QStringLiteral("alarmText3"))->setText(QStringLiteral("min"));
        page.findChild<QCheckBox*>(QStringLiteral("enablePopup"))->click(); // off
        page.findChild<QPushButton*>(QStringLiteral("test"))->click();
        const QString wav = page.findChild<QLineEdit*>(QStringLiteral("wavFile"))->text();
        // Spoken although the announcer reports a conversion: Test always speaks.
        QCOMPARE(announcer.log,
                 (QStringList{QStringLiteral("sound:") + wav,
                              QStringLiteral("speak:The time is 14 o'clock 30 min ")}));
    }

    // A reading in progress suppresses the hourly announcement while Check still reports it as
    // handled, and the next hour is spoken normally.
    void announcementDroppedWhileReading()
    {
        // Popup and sound are off so the host log shows only the speech path.
        Profile().WriteProfileInt(keys::section::Alarm, keys::alarm::EnablePopup, 0);
        Profile().WriteProfileInt(keys::section::Alarm, keys::alarm::EnablePlayWav, 0);
        // The first-run texts (the clock reads each with an empty default).
        Profile().WriteProfileString(keys::section::Alarm, keys::alarm::AlarmText1,
                                     QStringLiteral("The time is"));
        Profile().WriteProfileString(keys::section::Alarm, keys::alarm::AlarmText2,
                                     QStringLiteral("o'clock"));
        FakeShortTextReader host;
        host.state.startSpeaking(true);
        tw::MainWindowAlarmAnnouncer announcer(host);
        bool announced = false;
        int lastMinute = -1;
        int lastHour = -1;
        QTime now(15, 0, 0);
        // The clock reads the time through a lambda capturing now by reference, so assigning now
        // moves the clock forward.
        tw::TalkingClock clock({announced, lastMinute, lastHour}, announcer, [&] { return now; });
        QVERIFY(clock.Check());
        QVERIFY(host.log.isEmpty());
        // Nothing was spoken, so the host is not marked as speaking an alarm.
        QVERIFY(!host.state.m_bSpeakingAlarm);
        // The reading ends within the minute: the announcement is not repeated.
        host.state.finishSpeaking(true);
        now = QTime(15, 0, 20);
        // Still within the 15:00 minute, so Check reports nothing new to announce.
        QVERIFY(!clock.Check());
        QVERIFY(host.log.isEmpty());
        now = QTime(16, 0, 0);
        QVERIFY(clock.Check());
        QCOMPARE(host.log, (QStringList{QStringLiteral("stop"), QStringLiteral("wait:200"),
                                        QStringLiteral("speak:The time is 16 o'clock  ")}));
        // After speaking, the host marks the reading as an alarm announcement.
        QVERIFY(host.state.m_bSpeakingAlarm);
    }

    // PlayAlarmSound returns only when the chime ends: between 0.9 and 5 s for ringout.wav, and
    // under one second for a file that does not exist.
    void alarmSoundPlaysToItsEnd()
    {
        FakeShortTextReader host;
        tw::MainWindowAlarmAnnouncer announcer(host);
        // TW_BUILD_BIN_DIR joins the literal by string concatenation, naming the chime in the
        // build's binary directory.
        const QString chime = QStringLiteral(TW_BUILD_BIN_DIR "/ringout.wav");
        QVERIFY(QFile::exists(chime));
        QElapsedTimer timer;
        timer.start();
        announcer.PlayAlarmSound(chime);
        const qint64 played = timer.elapsed();
        // The chime lasts about 1.15 s and is played at real time.
        QVERIFY2(played >= 900 && played < 5000, qPrintable(QString::number(played)));
        timer.restart();
        announcer.PlayAlarmSound(QStringLiteral("/nonexistent/ring.wav"));
        QVERIFY(timer.elapsed() < 1000);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot as a test, calling init before
// each.
QTEST_MAIN(TestAlarmWidgets)
#include "tst_alarmwidgets.moc"
