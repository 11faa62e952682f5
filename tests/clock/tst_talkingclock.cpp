/*
 * Checks the talking clock: how it builds the spoken sentence from the stored texts, which minutes
 * match an interval, that a simulated run of second-by-second ticks announces each matching minute
 * once, and the order of pop-up, sound and speech. Settings go to the real profile file. `init`
 * deletes that file and refills it before every test, so each test starts from the first-run texts
 * with pop-up and sound off. `ClockFixture` owns the announced flag, the last minute and hour that
 * the clock writes back, and the `now` that the clock reads through a lambda. A test therefore
 * steers time by setting `now` and calling `Check`. `RecordingAnnouncer` logs every callback so
 * results can be compared as a list.
 */
#include "clock/core/AlarmSentence.h"
#include "clock/core/TalkingClock.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QFile>
#include <QTest>
#include <climits>
#include <functional>

using tw::Profile;
namespace keys = tw::keys;

namespace {

// Each call builds a new `Profile` and writes straight into the Alarm section. A value written in
// the middle of a test therefore reaches the clock's next `Check`, as `intervalChangedAt102030`
// relies on.
void writeAlarm(const QString& entry, int value)
{
    Profile().WriteProfileInt(keys::section::Alarm, entry, value);
}

void writeAlarmText(const QString& entry, const QString& value)
{
    Profile().WriteProfileString(keys::section::Alarm, entry, value);
}

// The first-run texts.
void writeDefaultTexts()
{
    // Every expected sentence in this file is built from these three texts, e.g. "The time is 14
    // o'clock 30 Minute ".
    writeAlarmText(keys::alarm::AlarmText1, QStringLiteral("The time is"));
    writeAlarmText(keys::alarm::AlarmText2, QStringLiteral("o'clock"));
    writeAlarmText(keys::alarm::AlarmText3, QStringLiteral("Minute"));
}

// Stores each callback in `log` as "kind:argument", in the order of the calls. Tests can then
// check both which outputs ran and in what sequence.
class RecordingAnnouncer : public tw::AlarmAnnouncer
{
public:
    QStringList log;
    // Returned by `ConversionRunning`. The announce rows expect it to stop speech only for
    // announcements that come from the clock.
    bool converting = false;
    // Called after the pop-up is logged, from inside `ShowAlarmPopup`. This lets a test re-enter
    // `Check` the way a nested event loop would.
    std::function<void()> duringPopup;

    void ShowAlarmPopup(const QString& sentence) override
    {
        log << QStringLiteral("popup:") + sentence;
        if (duringPopup)
            duringPopup();
    }
    void PlayAlarmSound(const QString& path) override { log << QStringLiteral("sound:") + path; }
    bool ConversionRunning() const override { return converting; }
    void SpeakAnnouncement(const QString& sentence) override
    {
        log << QStringLiteral("speak:") + sentence;
    }
    // `filter` matches the substring anywhere in an entry. This works here because only speech
    // entries contain "speak:".
    QStringList spoken() const { return log.filter(QStringLiteral("speak:")); }
};

// A clock that the test moves; the memory lives here as in the main window.
struct ClockFixture
{
    QTime now;
    bool announced = false;
    // Starts at -1 so that no real minute equals it and the first matching minute is always new.
    // It stays -1 while the clock is switched off.
    int lastMinute = -1;
    int lastHour = -1;
    RecordingAnnouncer announcer;
    // The clock holds references to this fixture's own members and a lambda that captures `this`.
    // A copied or moved fixture would still drive the original's state, so each test uses the
    // fixture in place.
    tw::TalkingClock clock{{announced, lastMinute, lastHour}, announcer, [this] { return now; }};

    // One tick per second from `from` up to and including `to`.
    void tickThrough(QTime from, QTime to)
    {
        // Check is called once per simulated second, so a matching minute is checked 60 times and
        // must still speak only once.
        for (now = from; now <= to; now = now.addSecs(1)) {
            clock.Check();
            // `QTime::addSecs` wraps past midnight, so 23:59:59 + 1 s is 00:00:00, which is again
            // <= `to`. Without this break, a range ending at 23:59:59 would loop forever.
            if (now == QTime(23, 59, 59))
                break;
        }
    }
};

} // namespace

class TestTalkingClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. Removing the profile file drops every setting a previous
    // test wrote. With pop-up and sound off, an announcement logs only its speech entry.
    void init()
    {
        QFile::remove(Profile().fileName());
        writeDefaultTexts();
        writeAlarm(keys::alarm::EnablePopup, 0);
        writeAlarm(keys::alarm::EnablePlayWav, 0);
    }

    void compose_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("sentence");
        // The sentence is text1, hour, text2, the minute part and the after-text, joined by single
        // spaces. Minute "0" gives an empty minute part, so "14","0" ends in "o'clock" followed by
        // two spaces. "30" gives "30 Minute" and a trailing space.
        QTest::newRow("14:00") << "14"
                               << "0"
                               << ""
                               << "The time is 14 o'clock  ";
        QTest::newRow("14:30") << "14"
                               << "30"
                               << ""
                               << "The time is 14 o'clock 30 Minute ";
        QTest::newRow("after text") << "9"
                                    << "5"
                                    << "please"
                                    << "The time is 9 o'clock 5 Minute please";
        // Hour and minute "0" with after-text " now ": "o'clock" + " " + "" + " " + " now ", which
        // gives three spaces before "now".
        QTest::newRow("after text on the hour") << "0"
                                                << "0"
                                                << " now "
                                                << "The time is 0 o'clock   now ";
    }
    void compose()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, after);
        QFETCH(QString, sentence);
        const tw::AlarmTexts texts{QStringLiteral("The time is"), QStringLiteral("o'clock"),
                                   QStringLiteral("Minute"), after};
        QCOMPARE(tw::Compose(texts, hour, minute), sentence);
    }

    // The rows fix the rules for the interval. A minute matches when the interval divides it, so
    // 45 matches 15 and 44 does not. Zero never matches. A negative interval acts as its absolute
    // value. An interval above 59 matches only minute 0, and `INT_MIN` is expected to do the same.
    void alarmMinutes_data()
    {
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("matches");
        QTest::newRow("hourly at 0") << 0 << 60 << true;
        QTest::newRow("hourly at 30") << 30 << 60 << false;
        QTest::newRow("quarter at 45") << 45 << 15 << true;
        QTest::newRow("quarter at 44") << 44 << 15 << false;
        QTest::newRow("every minute") << 7 << 1 << true;
        QTest::newRow("above 59 only at 0") << 0 << 3000 << true;
        QTest::newRow("above 59 never later") << 59 << 3000 << false;
        QTest::newRow("0 announces nothing") << 0 << 0 << false;
        QTest::newRow("negative as its absolute value") << 30 << -30 << true;
        QTest::newRow("negative, no match") << 20 << -30 << false;
        QTest::newRow("most negative int") << 0 << INT_MIN << true;
    }
    void alarmMinutes()
    {
        QFETCH(int, minute);
        QFETCH(int, interval);
        QFETCH(bool, matches);
        QCOMPARE(tw::IsAlarmMinute(minute, interval), matches);
    }

    // From 13:59:00 to 14:31:30 the 30-minute interval matches 14:00 and 14:30, each checked for a
    // full minute of ticks. Exactly two sentences are expected. The last hour and minute stay at
    // the final announcement, and the announced flag is clear again once the run has left the
    // matching minute.
    void oncePerMatchingMinute()
    {
        writeAlarm(keys::alarm::Interval, 30);
        ClockFixture f;
        f.tickThrough(QTime(13, 59, 0), QTime(14, 31, 30));
        QCOMPARE(f.announcer.spoken(),
                 (QStringList{QStringLiteral("speak:The time is 14 o'clock  "),
                              QStringLiteral("speak:The time is 14 o'clock 30 Minute ")}));
        QCOMPARE(f.lastHour, 14);
        QCOMPARE(f.lastMinute, 30);
        QVERIFY(!f.announced);
    }

    // The first run, at interval 60, speaks only at 10:00. Switching to every minute at 10:20:31
    // must still announce minute 20, although most of it has gone, and then minute 21.
    void intervalChangedAt102030()
    {
        writeAlarm(keys::alarm::Interval, 60);
        ClockFixture f;
        f.tickThrough(QTime(10, 0, 0), QTime(10, 20, 30));
        QCOMPARE(f.announcer.spoken().size(), 1);
        writeAlarm(keys::alarm::Interval, 1);
        f.tickThrough(QTime(10, 20, 31), QTime(10, 21, 0));
        QCOMPARE(f.announcer.spoken(),
                 (QStringList{QStringLiteral("speak:The time is 10 o'clock  "),
                              QStringLiteral("speak:The time is 10 o'clock 20 Minute "),
                              QStringLiteral("speak:The time is 10 o'clock 21 Minute ")}));
    }

    void switchedOffAnnouncesNothing_data()
    {
        QTest::addColumn<int>("enable");
        QTest::addColumn<int>("interval");
        QTest::newRow("EnableAlarm 0") << 0 << 1;
        QTest::newRow("Interval 0") << 1 << 0;
    }
    // Both switch-off rows must leave the log empty and `lastMinute` at -1, so nothing is recorded
    // as announced.
    void switchedOffAnnouncesNothing()
    {
        QFETCH(int, enable);
        QFETCH(int, interval);
        writeAlarm(keys::alarm::EnableAlarm, enable);
        writeAlarm(keys::alarm::Interval, interval);
        ClockFixture f;
        f.tickThrough(QTime(14, 0, 0), QTime(14, 2, 0));
        QVERIFY(f.announcer.log.isEmpty());
        QCOMPARE(f.lastMinute, -1);
    }

    // An announcement whose minute had only one tick (the sound ran into
    // the next minute) must not silence an every-minute clock.
    void nextMinuteAfterASlowAnnouncement()
    {
        // `Check` returns true only when it announces. 10:20:59 announces minute 20. 10:21:02 is a
        // new minute and must announce even though 10:21:00–01 were never checked. 10:21:03
        // repeats minute 21 and must not.
        writeAlarm(keys::alarm::Interval, 1);
        ClockFixture f;
        f.now = QTime(10, 20, 59);
        QVERIFY(f.clock.Check());
        f.now = QTime(10, 21, 2);
        QVERIFY(f.clock.Check());
        f.now = QTime(10, 21, 3);
        QVERIFY(!f.clock.Check());
        QCOMPARE(f.announcer.spoken().size(), 2);
    }

    // A tick that arrives while the announcement is under way (a nested
    // event loop) must not announce the same minute again.
    void tickDuringAnnouncement()
    {
        // The pop-up is switched on so that `duringPopup` runs. Each nested `Check` would show the
        // pop-up again if it announced, and `nested` caps that at three levels.
        writeAlarm(keys::alarm::EnablePopup, 1);
        ClockFixture f;
        int nested = 0;
        f.announcer.duringPopup = [&] {
            if (nested++ < 3)
                f.clock.Check();
        };
        f.now = QTime(9, 0, 0);
        QVERIFY(f.clock.Check());
        QCOMPARE(f.announcer.spoken().size(), 1);
    }

    void announceOrderAndChoices_data()
    {
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("converting");
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("calls");
        const QString popup = QStringLiteral("popup:S");
        const QString sound = QStringLiteral("sound:/x/ring.wav");
        const QString speak = QStringLiteral("speak:S");
        // The enum travels through the data table as an int, so the column needs no extra metatype
        // registration.
        const int clock = int(tw::AnnounceSource::Clock);
        const int test = int(tw::AnnounceSource::TestButton);
        // The expected order is always pop-up, then sound, then speech. A running conversion
        // removes only the speech, and only when the source is the clock. The test button speaks
        // regardless.
        QTest::newRow("all") << true << true << false << clock << QStringList{popup, sound, speak};
        QTest::newRow("no pop-up") << false << true << false << clock << QStringList{sound, speak};
        QTest::newRow("no sound") << true << false << false << clock << QStringList{popup, speak};
        QTest::newRow("conversion: shown and played, not spoken")
            << true << true << true << clock << QStringList{popup, sound};
        QTest::newRow("Test speaks whatever runs")
            << true << true << true << test << QStringList{popup, sound, speak};
    }
    void announceOrderAndChoices()
    {
        QFETCH(bool, popup);
        QFETCH(bool, sound);
        QFETCH(bool, converting);
        QFETCH(int, source);
        QFETCH(QStringList, calls);
        RecordingAnnouncer announcer;
        announcer.converting = converting;
        // The braces build the choices in the order pop-up flag, sound flag, sound file. The same
        // fields come from settings in `AnnounceChoicesFromSettings`.
        tw::Announce(announcer, QStringLiteral("S"), {popup, sound, QStringLiteral("/x/ring.wav")},
                     static_cast<tw::AnnounceSource>(source));
        QCOMPARE(announcer.log, calls);
    }

    // An empty `WavFile` setting falls back to a path ending in "/ringout.wav". Any other value is
    // returned unchanged.
    void emptySoundFileMeansOurChime()
    {
        writeAlarmText(keys::alarm::WavFile, QString());
        QVERIFY(tw::AnnounceChoicesFromSettings(Profile()).soundFile.endsWith(
            QLatin1String("/ringout.wav")));
        writeAlarmText(keys::alarm::WavFile, QStringLiteral("/home/u/bell.wav"));
        QCOMPARE(tw::AnnounceChoicesFromSettings(Profile()).soundFile,
                 QStringLiteral("/home/u/bell.wav"));
    }
};

// Builds `main` with a `QCoreApplication` and no GUI, then runs every private slot as a test.
QTEST_GUILESS_MAIN(TestTalkingClock)
#include "tst_talkingclock.moc"
