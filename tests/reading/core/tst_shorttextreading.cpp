// Speaking a short text now (a clipboard text, the time): when it is
// spoken, when it is dropped, and what the session says it is reading.

#include "RecordingReader.h"

#include <QTest>

using namespace tw;

class TestShortTextReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a kind and a starting session state with whether SpeakShortText speaks.
    // Across these rows only an idle session with non-empty text is spoken: a reading, a
    // conversion to file or a voice switch drops the text whatever its kind, and so does an empty
    // clipboard text.
    void spokenOrDropped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spoken");
        // The kinds go through the table as int because the column is declared int, and they are
        // cast back to ShortTextKind at the call below.
        const int clip = int(ShortTextKind::Clipboard);
        const int time = int(ShortTextKind::Announcement);
        const QString copied = QStringLiteral("Copied text");
        QTest::newRow("clipboard, idle") << clip << "idle" << copied << true;
        QTest::newRow("announce") << time << "idle" << copied << true;
        QTest::newRow("announce during a reading is dropped") << time << "speaking" << copied << false;
        QTest::newRow("clipboard during a reading") << clip << "speaking" << copied << false;
        QTest::newRow("announce during a conversion") << time << "toFile" << copied << false;
        QTest::newRow("announce while a voice is switched") << time << "switching" << copied << false;
        QTest::newRow("clipboard without text") << clip << "idle" << QString() << false;
    }
    void spokenOrDropped()
    {
        QFETCH(int, kind);
        QFETCH(QString, situation);
        QFETCH(QString, text);
        QFETCH(bool, spoken);
        FakeShortTextReader reader;
        // The situation string picks which session start makes the reader busy before the call;
        // "idle" matches no branch and leaves the fresh session untouched.
        if (situation == QLatin1String("speaking"))
            reader.state.startSpeaking(true);
        else if (situation == QLatin1String("toFile"))
            reader.state.startConversion(0, true);
        else if (situation == QLatin1String("switching"))
            reader.state.startEngineSwitch();
        QCOMPARE(SpeakShortText(reader, text, static_cast<ShortTextKind>(kind)), spoken);
        // A spoken text must log exactly stop, a 200 ms wait and then the speak call, in that
        // order. A dropped text must log nothing, so a busy session gets no stop call.
        const QStringList speak = {QStringLiteral("stop"), QStringLiteral("wait:200"),
                                   QStringLiteral("speak:") + text};
        QCOMPARE(reader.log, spoken ? speak : QStringList());
    }

    void announceMarksTheAlarmReading()
    {
        // A clipboard text is accepted first so the test can show that an announcement replaces
        // the clipboard flag without erasing the stored clipboard text.
        FakeShortTextReader reader;
        reader.state.acceptClipboardText(QStringLiteral("clip"));
        QVERIFY(SpeakShortText(reader, QStringLiteral("The time is 9 o'clock  "),
                               ShortTextKind::Announcement));
        QVERIFY(reader.state.m_bSpeakingAlarm);
        QVERIFY(!reader.state.m_bReadingClip);
        QCOMPARE(reader.state.m_strClipText, QStringLiteral("clip"));
        QCOMPARE(reader.state.activity(), ReadingActivity::SpeakingAlarm);
    }

    // A start the engine refuses must not leave the kind flag set, or the
    // next document reading would be taken for a clipboard or alarm one.
    void refusedStartLeavesNoFlag_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("clipboard") << int(ShortTextKind::Clipboard);
        QTest::newRow("announce") << int(ShortTextKind::Announcement);
    }
    // SpeakShortText is expected to return true here although the fake's SpeakString returns
    // false. What must hold afterwards is that neither kind flag stays set and the activity is
    // back to Idle.
    void refusedStartLeavesNoFlag()
    {
        QFETCH(int, kind);
        FakeShortTextReader reader;
        reader.speakSucceeds = false;
        QVERIFY(SpeakShortText(reader, QStringLiteral("Copied text"),
                               static_cast<ShortTextKind>(kind)));
        QVERIFY(!reader.state.m_bReadingClip);
        QVERIFY(!reader.state.m_bSpeakingAlarm);
        QCOMPARE(reader.state.activity(), ReadingActivity::Idle);
    }
};

QTEST_GUILESS_MAIN(TestShortTextReading)
#include "tst_shorttextreading.moc"
