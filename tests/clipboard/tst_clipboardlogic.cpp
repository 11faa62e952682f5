/*
 * Tests the clipboard logic without a real clipboard or window. FilterClipboardChange gets a
 * ClipboardChange whose callbacks record whether the own-copy marker was taken and whether the
 * text was read. Settings go into a Profile whose file is deleted before each test. LeadingNumber
 * is checked on edge inputs. DoClipboardAction runs against FakeClipboardHost: its log shows the
 * calls each action makes, and its state shows the flags that were set.
 */
#include "FakeClipboardHost.h"
#include "clipboard/core/ClipboardAction.h"
#include "clipboard/core/ClipboardActions.h"
#include "clipboard/core/ClipboardFilter.h"
#include "platform/settings/NumberText.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QFile>
#include <QTest>
#include <climits>

using tw::ClipboardVerdict;
using tw::Profile;
namespace keys = tw::keys;

// Lets ClipboardVerdict be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(tw::ClipboardVerdict)

class TestClipboardLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Deletes the saved profile file so each test starts with no settings left from an earlier
    // one.
    void init() { QFile::remove(Profile().fileName()); }

    // Each row sets up one change; the first check that applies decides, and
    // the checks after it must not have touched the marker or the clipboard.
    void filterOrder_data()
    {
        QTest::addColumn<bool>("firstShow");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<int>("watch");
        QTest::addColumn<bool>("ownCopy");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ignoreText");
        QTest::addColumn<int>("ignoreChanged");
        QTest::addColumn<QString>("last");
        QTest::addColumn<ClipboardVerdict>("verdict");
        QTest::addColumn<bool>("markerLeft");
        QTest::addColumn<bool>("textRead");

        // 12 characters, so above the limit of 10 used in most rows.
        const QString twelve = QStringLiteral("twelve chars");
        // NotReady is decided before the marker is looked at, so markerLeft stays true and no text
        // is read.
        QTest::newRow("first show pending, own copy waiting")
            << true << false << 1 << true << twelve << 10 << 1 << QString()
            << ClipboardVerdict::NotReady << true << false;
        QTest::newRow("conversion running")
            << false << true << 1 << true << twelve << 10 << 1 << QString()
            << ClipboardVerdict::NotReady << true << false;
        // Watch off is checked before the own-copy test, so the marker survives for a later
        // change.
        QTest::newRow("watch off keeps the own-copy marker")
            << false << false << 0 << true << twelve << 10 << 1 << QString()
            << ClipboardVerdict::WatchOff << true << false;
        // The own copy uses up the marker, and the filter stops without reading the clipboard.
        QTest::newRow("own copy: marker cleared, clipboard not read")
            << false << false << 1 << true << twelve << 10 << 1 << QString()
            << ClipboardVerdict::OwnCopy << false << false;
        QTest::newRow("no text") << false << false << 1 << false << QString() << 10 << 1
                                 << QString() << ClipboardVerdict::NoText << false << true;
        // Empty text gives NoText even with limit 0, so emptiness is checked before length.
        QTest::newRow("empty text with limit 0")
            << false << false << 1 << false << QString() << 0 << 1 << QString()
            << ClipboardVerdict::NoText << false << true;
        // "short" has 5 characters, below the limit of 10, so the verdict is TooShort.
        QTest::newRow("5 characters, limit 10")
            << false << false << 1 << false << QStringLiteral("short") << 10 << 1 << QString()
            << ClipboardVerdict::TooShort << false << true;
        QTest::newRow("12 characters, limit 10")
            << false << false << 1 << false << twelve << 10 << 1 << QString()
            << ClipboardVerdict::Accepted << false << true;
        // Five characters that each take two bytes in UTF-8 reach a limit of 10, so the limit is
        // not counted in characters alone.
        QTest::newRow("5 letters of two bytes each reach a limit of 10")
            << false << false << 1 << false << QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9")
            << 10 << 1 << QString() << ClipboardVerdict::Accepted << false << true;
        // Text that differs from the last one only in case counts as unchanged.
        QTest::newRow("same text in other case")
            << false << false << 1 << false << twelve << 10 << 1 << QStringLiteral("TWELVE Chars")
            << ClipboardVerdict::Unchanged << false << true;
        QTest::newRow("same text, IgnoreChanged off")
            << false << false << 1 << false << twelve << 10 << 0 << twelve
            << ClipboardVerdict::Accepted << false << true;
        // -99 is this test's marker for leaving the Watch key unwritten.
        QTest::newRow("a missing Watch counts as on")
            << false << false << -99 << false << twelve << 10 << 1 << QString()
            << ClipboardVerdict::Accepted << false << true;
    }
    void filterOrder()
    {
        QFETCH(bool, firstShow);
        QFETCH(bool, toFile);
        QFETCH(int, watch);
        QFETCH(bool, ownCopy);
        QFETCH(QString, text);
        QFETCH(int, ignoreText);
        QFETCH(int, ignoreChanged);
        QFETCH(QString, last);
        QFETCH(ClipboardVerdict, verdict);
        QFETCH(bool, markerLeft);
        QFETCH(bool, textRead);

        const Profile profile;
        if (watch != -99)
            profile.WriteProfileInt(keys::section::Clipboard, keys::clipboard::Watch, watch);
        profile.WriteProfileInt(keys::section::Clipboard, keys::clipboard::IgnoreText, ignoreText);
        profile.WriteProfileInt(keys::section::Clipboard, keys::clipboard::IgnoreChanged,
                                ignoreChanged);

        bool marker = ownCopy;
        bool read = false;
        tw::ClipboardChange change;
        change.firstShowPending = firstShow;
        change.toFile = toFile;
        // std::exchange returns the old marker value and clears it, the same one-shot behaviour
        // the real host's TakeOwnCopyMarker has.
        change.takeOwnCopyMarker = [&] { return std::exchange(marker, false); };
        // Sets read, so each row can check whether the filter reached the clipboard at all.
        change.readText = [&] {
            read = true;
            return text;
        };
        QString accepted;
        QCOMPARE(tw::FilterClipboardChange(change, last, profile, &accepted), verdict);
        QCOMPARE(marker, markerLeft);
        QCOMPARE(read, textRead);
        // The accepted text is filled in only on Accepted; any other verdict must leave it empty.
        QCOMPARE(accepted, verdict == ClipboardVerdict::Accepted ? text : QString());
    }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        // Input with no leading digits gives 0.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("letters") << QStringLiteral("abc") << 0;
        QTest::newRow("digits then letters") << QStringLiteral("12abc") << 12;
        QTest::newRow("leading blanks") << QStringLiteral("  7") << 7;
        QTest::newRow("negative") << QStringLiteral("-3") << -3;
        // Values out of range are clamped to INT_MAX or INT_MIN, not wrapped.
        QTest::newRow("too large") << QStringLiteral("99999999999999") << INT_MAX;
        QTest::newRow("too small") << QStringLiteral("-99999999999999") << INT_MIN;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(tw::LeadingNumber(text), number);
    }

    void actions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("switching");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("calls");

        // The expected calls for read now: stop the reading, wait 200, then speak the text.
        const QStringList speak = {QStringLiteral("stop"), QStringLiteral("wait:200"),
                                   QStringLiteral("speak:Copied text")};
        const QStringList add = {QStringLiteral("add:Untitled:Copied text:0")};
        // Columns: action code, reading in progress, conversion running, voice being switched, the
        // return value expected, and the host calls expected in order.
        QTest::newRow("read now") << 0 << false << false << false << true << speak;
        QTest::newRow("read now during a reading does nothing")
            << 0 << true << false << false << true << QStringList();
        QTest::newRow("read now during a conversion leaves the file alone")
            << 0 << false << true << false << true << QStringList();
        QTest::newRow("new") << 1 << false << false << false << true << add;
        QTest::newRow("new during a reading still files the text")
            << 1 << true << false << false << true << add;
        QTest::newRow("new and read")
            << 2 << false << false << false << true
            << add + QStringList{QStringLiteral("stop"), QStringLiteral("wait:200"),
                                 QStringLiteral("speakDocument")};
        QTest::newRow("new and read during a reading only files")
            << 2 << true << false << false << true << add;
        QTest::newRow("append") << 3 << false << false << false << true
                                << QStringList{QStringLiteral("append:Copied text")};
        // Action 4 is the only one here that returns false with no voice switch; the unknown code
        // 9 returns true and does nothing.
        QTest::newRow("cancel is a refusal")
            << 4 << false << false << false << false << QStringList();
        QTest::newRow("unknown action") << 9 << false << false << false << true << QStringList();
        // While the voice is being switched, even filing the text as a new document is refused.
        QTest::newRow("voice being switched refuses everything")
            << 1 << false << false << true << false << QStringList();
    }
    void actions()
    {
        QFETCH(int, action);
        QFETCH(bool, speaking);
        QFETCH(bool, toFile);
        QFETCH(bool, switching);
        QFETCH(bool, result);
        QFETCH(QStringList, calls);
        FakeClipboardHost host;
        if (speaking)
            host.state.startSpeaking(true);
        if (toFile)
            host.state.startConversion(0, true);
        if (switching)
            host.state.startEngineSwitch();
        QCOMPARE(tw::DoClipboardAction(host, host, QStringLiteral("Copied text"), action), result);
        QCOMPARE(host.log, calls);
    }

    // "Read clipboard" with nothing on the clipboard must not stop a reading
    // or start an empty one.
    void readNowWithoutTextDoesNothing()
    {
        FakeClipboardHost host;
        // Empty text still returns true, but it makes no host calls and leaves no reading flag
        // set.
        QVERIFY(tw::DoClipboardAction(host, host, QString(), tw::kClipActionReadNow));
        QVERIFY(host.log.isEmpty());
        QVERIFY(!host.state.m_bReadingClip);
    }

    void readNowMarksTheClipboardReading()
    {
        FakeClipboardHost host;
        host.state.acceptClipboardText(QStringLiteral("older text"));
        // A stale range from an earlier text; a clipboard reading must replace it with 0 to 11,
        // the length of "Copied text".
        host.state.chooseSpeakRange(40, 50);
        QVERIFY(tw::DoClipboardAction(host, host, QStringLiteral("Copied text"),
                                      tw::kClipActionReadNow));
        QVERIFY(host.state.m_bReadingClip);
        QVERIFY(!host.state.m_bSpeakingAlarm);
        QCOMPARE(host.state.m_nSpeakStart, 0);
        QCOMPARE(host.state.m_nSpeakEnd, 11);
        // The reading follows its words in m_strClipText.
        QCOMPARE(host.state.m_strClipText, QStringLiteral("Copied text"));
    }

    // A start the engine refuses must not leave the kind flag set, or the
    // next document reading would be taken for a clipboard or alarm one.
    void refusedStartLeavesNoFlag_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("read now") << int(tw::kClipActionReadNow);
    }
    void refusedStartLeavesNoFlag()
    {
        QFETCH(int, action);
        FakeClipboardHost host;
        // Makes the host's start of speech fail, so the flags must be left as they were before the
        // action.
        host.speakSucceeds = false;
        QVERIFY(tw::DoClipboardAction(host, host, QStringLiteral("Copied text"), action));
        QVERIFY(!host.state.m_bReadingClip);
        QVERIFY(!host.state.m_bSpeakingAlarm);
    }
};

QTEST_GUILESS_MAIN(TestClipboardLogic)
#include "tst_clipboardlogic.moc"
