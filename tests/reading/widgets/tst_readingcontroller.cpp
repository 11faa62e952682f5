/*
 * Drives ReadingController through a test host that implements ReadingHost with a real
 * ReadingSession and DocumentList and a scripted engine. Each test calls the controller's entry
 * points in the order an engine would: SpeakCurrentDocument, then the started, word-reached and
 * finished events, plus pause, stop and read-next. It then checks the session flags, the editor's
 * selection and read-only state, the reported progress, the error list and the engine's call log.
 * init removes the profile file before every test, so settings written by one test never reach the
 * next.
 */
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "platform/settings/Profile.h"
#include "reading/core/ReadingSession.h"
#include "reading/widgets/ReadingController.h"
#include "reading/widgets/ReadingHost.h"
#include "speech/core/SpeechOperations.h"

#include <QFile>
#include <QScrollBar>
#include <QTest>

using namespace tw;

namespace {

// Records what the controller asks of the engine; the engine's answers are
// set by each test.
class ScriptedSpeech : public SpeechOperations
{
public:
    // kind selects which engine behaviour the controller follows, and accept and purgeOk are what
    // Speak and Purge return. calls records every call name in order, and spoken holds the last
    // text passed to Speak.
    int kind = kEngineKind5;
    bool accept = true;
    bool purgeOk = true;
    QStringList calls;
    QString spoken;

    int engineKind() const override { return kind; }
    bool Speak(const QString& text) override
    {
        calls << QStringLiteral("Speak");
        spoken = text;
        return accept;
    }
    void Pause() override { calls << QStringLiteral("Pause"); }
    void Resume() override { calls << QStringLiteral("Resume"); }
    bool Purge() override
    {
        calls << QStringLiteral("Purge");
        return purgeOk;
    }
    void ReleaseSapi4Engine() override { calls << QStringLiteral("Release"); }
    void FlushFile() override { calls << QStringLiteral("Flush"); }
};

class TestHost : public ReadingHost
{
public:
    // state is declared before docs, so the session already exists when docs is built with a
    // lambda that reads its speaking, paused and to-file flags.
    TestHost()
        : docs([this] { return ReadingStatus{state.m_bSpeaking, state.m_bPaused, state.m_bToFile}; })
    {
        docs.resize(400, 300);
        docs.CreateFirstDocument();
        // The Pause button follows the session, as the window's does.
        QObject::connect(&state, &ReadingSession::changed, &state, [this] {
            pauseText = state.m_bPaused ? QStringLiteral("Resume") : QStringLiteral("Pause");
        });
    }

    ReadingSession state;
    DocumentList docs;
    ScriptedSpeech engine;
    bool commandsEnabled = true;
    QString pauseText = QStringLiteral("Pause");
    int progress = -1;
    QStringList errors;
    bool revealed = false;

    ReadingSession& session() override { return state; }
    DocumentList& documentList() override { return docs; }
    SpeechOperations& speech() override { return engine; }
    // Selecting the engine and applying prosody only log their names, so a test can check that
    // both come before Speak.
    bool reselectEngineForDevice() override
    {
        engine.calls << QStringLiteral("Select");
        return true;
    }
    void applyProsody() override { engine.calls << QStringLiteral("Prosody"); }
    void setReadingCommandsEnabled(bool enabled) override { commandsEnabled = enabled; }
    // The stored percent is capped at 100. It stays −1 until the controller reports a percent,
    // which lets tests see when no progress was reported.
    void setProgress(int percent) override { progress = std::min(percent, 100); }
    void revealWindow() override { revealed = true; }
    void showError(const QString& message) override { errors << message; }

    // A word the controller highlights shows up as the current editor's selection, which
    // selected() returns.
    CDocEditor* editor() { return docs.FindCurrentDocument()->editor; }
    QString selected() { return editor()->textCursor().selectedText(); }
};

} // namespace

class TestReadingController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(Profile().fileName()); }

    void speakModes_data()
    {
        QTest::addColumn<int>("speakType");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<int>("speakStart");
        // Text "one two\nthree four". Mode 0 reads the whole document from 0. Mode 1 reads from
        // the caret at 4, so speaking starts at 4. Mode 2 reads the selection 8–13, "three". An
        // empty selection in mode 2 reads nothing, and so does the unknown mode 7.
        QTest::newRow("whole document") << 0 << 4 << 4 << "one two\nthree four" << 0;
        QTest::newRow("from the caret in mid-line") << 1 << 4 << 4 << "two\nthree four" << 4;
        QTest::newRow("selected text") << 2 << 8 << 13 << "three" << 8;
        QTest::newRow("selection mode, nothing selected") << 2 << 5 << 5 << "" << 5;
        QTest::newRow("unknown mode") << 7 << 0 << 0 << "" << 0;
    }
    void speakModes()
    {
        QFETCH(int, speakType);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, spoken);
        QFETCH(int, speakStart);
        TestHost host;
        ReadingController reading(host);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("one two\nthree four"), false);
        QTextCursor c = host.editor()->textCursor();
        c.setPosition(selStart);
        c.setPosition(selEnd, QTextCursor::KeepAnchor);
        host.editor()->setTextCursor(c);
        host.state.chooseSpeakMode(speakType);

        reading.SpeakCurrentDocument();
        // The read-next flag is expected to be set even in rows where nothing is spoken.
        QVERIFY(host.state.m_bReadNextPending);
        QCOMPARE(host.state.m_bSpeaking, !spoken.isEmpty());
        QCOMPARE(host.engine.spoken, spoken);
        if (!spoken.isEmpty()) {
            QCOMPARE(host.state.m_nSpeakStart, speakStart);
            QCOMPARE(host.engine.calls, (QStringList{QStringLiteral("Select"), QStringLiteral("Prosody"),
                                                     QStringLiteral("Speak")}));
            // The first word reported is the one at the start of the range.
            reading.OnWordReached(0, 3);
            QCOMPARE(host.selected(), spoken.left(3));
        }
    }

    void ignoredSequenceKeepsPositions()
    {
        TestHost host;
        ReadingController reading(host);
        // With "--" ignored, the spoken text is "a  b well-known end". It has the same length as
        // the editor text, so offset 5 with length 10 still selects "well-known", and its single
        // dash is kept.
        Profile().WriteProfileInt(QStringLiteral("General"), QStringLiteral("IgnoreCharacters"), 1);
        Profile().WriteProfileString(QStringLiteral("General"), QStringLiteral("IgnoreCharText"),
                                     QStringLiteral("--"));
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("a--b well-known end"), false);
        reading.SpeakCurrentDocument();
        QCOMPARE(host.engine.spoken, QStringLiteral("a  b well-known end"));
        reading.OnWordReached(5, 10);
        QCOMPARE(host.selected(), QStringLiteral("well-known"));
    }

    void wordEvents_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("progress");
        // Text "abc def ghijk" is 13 long. Kind 5 takes the reported length: 4+3 = 7, and 7·100/13
        // gives 53. Kind 4 ignores the length and finds the word end, also 7. From offset 8 the
        // last word ends at 13, giving 100. An offset of 40 selects nothing and reports 100.
        QTest::newRow("kind 5 uses the length") << 5 << 4 << 3 << "def" << 53;
        QTest::newRow("kind 4 finds the word end") << 4 << 4 << -1 << "def" << 53;
        QTest::newRow("kind 4 last word without delimiter") << 4 << 8 << -1 << "ghijk" << 100;
        QTest::newRow("offset past the end is clamped") << 5 << 40 << 3 << "" << 100;
    }
    void wordEvents()
    {
        QFETCH(int, kind);
        QFETCH(int, offset);
        QFETCH(int, length);
        QFETCH(QString, selection);
        QFETCH(int, progress);
        TestHost host;
        host.engine.kind = kind;
        ReadingController reading(host);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("abc def ghijk"), false);
        reading.SpeakCurrentDocument();
        reading.OnSpeechStarted();
        // Once speech starts the editor is read-only and the reading commands are disabled.
        QVERIFY(host.editor()->isReadOnly());
        QVERIFY(!host.commandsEnabled);
        reading.OnWordReached(offset, length);
        QCOMPARE(host.selected(), selection);
        QCOMPARE(host.progress, progress);
    }

    void highlightOffStillMovesProgress()
    {
        TestHost host;
        ReadingController reading(host);
        // With highlighting turned off in the profile, the word is not selected but progress is
        // still 53.
        Profile().WriteProfileInt(QStringLiteral("Editor"), QStringLiteral("Highlite"), 0);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("abc def ghijk"), false);
        reading.SpeakCurrentDocument();
        reading.OnWordReached(4, 3);
        QCOMPARE(host.selected(), QString());
        QCOMPARE(host.progress, 53);
    }

    void wordsIgnored_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("speaking");
        // Word events must be ignored while an announcement is requested, and for kind 4 after
        // Stop.
        QTest::newRow("announcement") << 5 << true << true;
        QTest::newRow("kind 4 after Stop") << 4 << false << false;
    }
    void wordsIgnored()
    {
        QFETCH(int, kind);
        QFETCH(bool, alarm);
        QFETCH(bool, speaking);
        TestHost host;
        host.engine.kind = kind;
        ReadingController reading(host);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("abc def"), false);
        if (alarm)
            host.state.requestAlarm(7);
        reading.SpeakCurrentDocument();
        if (!speaking)
            host.state.stop();
        // Progress is reset after speaking starts, so only a change made by the word event itself
        // can move it off −1.
        host.progress = -1;
        reading.OnWordReached(4, 3);
        QCOMPARE(host.progress, -1);
        QCOMPARE(host.selected(), QString());
    }

    void refusedTextShowsTheError()
    {
        TestHost host;
        // A text the engine refuses leaves the session idle, brings the window forward and reports
        // exactly one engine error message.
        host.engine.accept = false;
        ReadingController reading(host);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("abc"), false);
        reading.SpeakCurrentDocument();
        QVERIFY(!host.state.m_bSpeaking);
        QVERIFY(host.revealed);
        QCOMPARE(host.errors, QStringList{ReadingController::kEngineErrorMessage});
    }

    void pauseResumeStop()
    {
        TestHost host;
        ReadingController reading(host);
        // Toggling pause with nothing being read must neither pause the session nor touch the
        // engine.
        reading.TogglePause(); // nothing is being read: no effect
        QVERIFY(!host.state.m_bPaused);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("abc def"), false);
        reading.SpeakCurrentDocument();
        reading.OnSpeechStarted();
        reading.TogglePause();
        QVERIFY(host.state.m_bPaused);
        QCOMPARE(host.pauseText, QStringLiteral("Resume"));
        // Stop while paused leaves the program idle with the button text "Pause".
        reading.StopSpeaking();
        QVERIFY(!host.state.m_bPaused);
        QVERIFY(!host.state.m_bSpeaking);
        QVERIFY(!host.state.m_bReadNextPending);
        QCOMPARE(host.pauseText, QStringLiteral("Pause"));
        QVERIFY(host.commandsEnabled);
        QVERIFY(!host.editor()->isReadOnly());
        // Stopping while paused makes the engine resume before it purges, so the last three calls
        // are Pause, Resume, Purge.
        QCOMPARE(host.engine.calls.mid(host.engine.calls.size() - 3),
                 QStringList({QStringLiteral("Pause"), QStringLiteral("Resume"), QStringLiteral("Purge")}));
    }

    // A purged stream sends no end event: Stop itself must leave the
    // program idle, with the commands back and the editor writable.
    void stopWhileSpeakingEndsTheReading_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 5") << 5;
        QTest::newRow("kind 4, after its audio-stopped notification") << 4;
    }
    void stopWhileSpeakingEndsTheReading()
    {
        QFETCH(int, kind);
        TestHost host;
        host.engine.kind = kind;
        ReadingController reading(host);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("abc def"), false);
        reading.SpeakCurrentDocument();
        reading.OnSpeechStarted();
        reading.StopSpeaking();
        // A kind-4 engine still reports the audio stop after the purge. A started event that
        // arrives after Stop must not bring back the reading state.
        if (kind == kEngineKind4)
            reading.OnSpeechFinished(); // the reset audio reports its stop
        reading.OnSpeechStarted();      // a start that was under way is too late
        QVERIFY(!host.state.m_bSpeaking);
        QVERIFY(host.commandsEnabled);
        QVERIFY(!host.editor()->isReadOnly());
        QVERIFY(host.engine.calls.contains(QStringLiteral("Purge")));
    }

    void failedPurgeIsReported()
    {
        TestHost host;
        // A purge that fails shows the stop error but still leaves the session not speaking.
        host.engine.purgeOk = false;
        ReadingController reading(host);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("abc"), false);
        reading.SpeakCurrentDocument();
        reading.StopSpeaking();
        QCOMPARE(host.errors, QStringList{ReadingController::kStopErrorMessage});
        QVERIFY(!host.state.m_bSpeaking);
    }

    // For kind 4, a pause stops the audio and a finished event arrives. That event must neither
    // end the reading nor release the engine. Only the finished event after resuming ends the
    // reading, releases the engine and reports 100.
    void kind4PauseIgnoresAudioStop()
    {
        TestHost host;
        host.engine.kind = kEngineKind4;
        ReadingController reading(host);
        host.docs.AddDocument(QStringLiteral("Untitled"), QStringLiteral("abc def"), false);
        reading.SpeakCurrentDocument();
        reading.OnSpeechStarted();
        reading.TogglePause();
        reading.OnSpeechFinished(); // the audio stops because of the pause
        QVERIFY(host.state.m_bSpeaking);
        QVERIFY(!host.engine.calls.contains(QStringLiteral("Release")));
        reading.TogglePause();
        reading.OnSpeechFinished();
        QVERIFY(!host.state.m_bSpeaking);
        QVERIFY(host.engine.calls.contains(QStringLiteral("Release")));
        QCOMPARE(host.progress, 100);
    }

    void readNext_data()
    {
        QTest::addColumn<bool>("readNext");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("on: all three tabs")
            << true << QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
        QTest::newRow("off: only the first") << false << QStringList{QStringLiteral("one")};
    }
    void readNext()
    {
        QFETCH(bool, readNext);
        QFETCH(QStringList, spoken);
        TestHost host;
        ReadingController reading(host);
        for (const char* text : {"one", "two", "three"})
            host.docs.AddDocument(QStringLiteral("Untitled"), QString::fromLatin1(text), false);
        host.docs.setCurrentDocument(0);
        host.docs.ShowDocument(0);
        QStringList heard;
        reading.SpeakCurrentDocument();
        // There are six ticks for three documents, so the loop keeps running after the last tab.
        // Each tick that finds the session speaking records the text and plays its started and
        // finished events before asking for the next document.
        for (int tick = 0; tick < 6; ++tick) {
            if (host.state.m_bSpeaking) {
                heard << host.engine.spoken;
                reading.OnSpeechStarted();
                reading.OnSpeechFinished();
            }
            reading.ReadNextDocument(readNext);
        }
        QCOMPARE(heard, spoken);
        // With read-next on, all three tabs are heard, the pending flag is cleared and the last
        // tab becomes current. With it off, only the first is heard and the flag stays set.
        QCOMPARE(host.state.m_bReadNextPending, !readNext);
        QCOMPARE(host.docs.currentDocument(), readNext ? 2 : 0);
    }

    void wordScrolledIntoView()
    {
        TestHost host;
        ReadingController reading(host);
        QString text;
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("line %1\n").arg(i, 3, 10, QLatin1Char('0'));
        host.docs.AddDocument(QStringLiteral("Untitled"), text, false);
        // The list is shown so the editor has real viewport geometry for the scroll checks.
        host.docs.show();
        reading.SpeakCurrentDocument();
        const int offset = static_cast<int>(text.indexOf(QStringLiteral("line 300")));
        reading.OnWordReached(offset, 8);
        QCOMPARE(host.selected(), QStringLiteral("line 300"));
        // After the word is reached, the caret rectangle of the highlighted word must lie inside
        // the visible viewport.
        const QRect word = host.editor()->cursorRect();
        QVERIFY(host.editor()->viewport()->rect().contains(word));
        // Going back to the start brings the first line to the top.
        reading.OnWordReached(0, 4);
        QCOMPARE(host.editor()->verticalScrollBar()->value(), 0);
    }
};

// QTEST_MAIN sets up an application that supports widgets, which the editor and the scroll checks
// require.
QTEST_MAIN(TestReadingController)
#include "tst_readingcontroller.moc"
