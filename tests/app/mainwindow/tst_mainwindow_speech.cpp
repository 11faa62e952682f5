// The main window reading aloud with the real engines (SDL's dummy audio
// driver plays at real time): the voice list, the sliders per voice kind,
// highlighting while reading, and the reading commands pressed in any order.

#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/MainToolBar.h"
#include "app/mainwindow/PrivateMessage.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"
#include "speech/engine/CSpeechEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tw;

namespace {

std::unique_ptr<CVOXDESKDlg> makeWindow()
{
    return std::make_unique<CVOXDESKDlg>(QStringList{});
}

QString savedVoice()
{
    return Profile().GetProfileString(keys::section::CurrentEngine, keys::engine::Option, QString());
}

// Selects the item whose text equals label, then calls OnVoiceChanged itself so that the window
// reacts as it does to a user's pick. findText matches exactly and case-sensitively by default, so
// label must use the list's own spelling.
void chooseVoice(CVOXDESKDlg& dlg, const QString& label)
{
    QComboBox* combo = dlg.voiceControls().comboVoice;
    const int index = combo->findText(label);
    // A label that is not in the list fails the current test, with the label as the failure
    // message.
    QVERIFY2(index >= 0, qPrintable(label));
    combo->setCurrentIndex(index);
    dlg.OnVoiceChanged();
}

// The two voices the tests pick from. The first test shows that the Kal item comes first in the
// list.
const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
const QString kKal = QStringLiteral("Kal (SAPI4)");

} // namespace

class TestMainWindowSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Deletes the profile file before each test function and each data row, so a setting written
    // by one test never reaches the next.
    void init() { QFile::remove(Profile().fileName()); }

    // Each row gives the saved value and the item expected to be current. The saved value is
    // absent, differs only in letter case, or names no listed voice.
    void voiceListAndSavedVoice_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("selected");
        QTest::newRow("nothing saved: the first") << "" << "Kal (SAPI4)";
        QTest::newRow("saved in other letter case") << "english (america) (sapi5)"
                                                    << "English (America) (SAPI5)";
        QTest::newRow("saved voice gone: the first") << "Gone (SAPI5)" << "Kal (SAPI4)";
    }
    void voiceListAndSavedVoice()
    {
        QFETCH(QString, saved);
        QFETCH(QString, selected);
        // An empty saved value writes nothing, so that row starts from a profile with no voice key
        // at all, since init removed the file.
        if (!saved.isEmpty())
            Profile().WriteProfileString(keys::section::CurrentEngine, keys::engine::Option, saved);
        auto dlg = makeWindow();
        QComboBox* combo = dlg->voiceControls().comboVoice;
        // The first item is the Kal voice, which is also what both fallback rows expect to see
        // selected.
        QCOMPARE(combo->itemText(0), kKal);
        QCOMPARE(combo->currentText(), selected);
        // The voice in force is saved at once, in the list's spelling.
        QCOMPARE(savedVoice(), selected);
    }

    void slidersFollowTheVoiceKind()
    {
        auto dlg = makeWindow();
        VoiceControls& v = dlg->voiceControls();
        chooseVoice(*dlg, kEnglish);
        // The English voice greys out pitch and limits speed to -10..10. Switching to Kal must
        // re-enable pitch and widen speed past 10, which shows that the ranges are read again on
        // every voice change.
        QCOMPARE(dlg->m_nEngineKind, 5);
        QVERIFY(!v.sliderPitch->isEnabled());
        QCOMPARE(v.sliderSpeed->minimum(), -10);
        QCOMPARE(v.sliderSpeed->maximum(), 10);
        chooseVoice(*dlg, kKal);
        QCOMPARE(dlg->m_nEngineKind, 4);
        QVERIFY(v.sliderPitch->isEnabled());
        QVERIFY(v.sliderPitch->minimum() < v.sliderPitch->maximum());
        // The label beside the pitch slider must already show the slider's value after the switch,
        // without the slider being moved.
        QCOMPARE(v.pitchValue->text(), QString::number(v.sliderPitch->value()));
        QVERIFY(v.sliderSpeed->maximum() > 10);
        // Reading the ranges opened an engine only to measure it.
        QVERIFY(!dlg->speechEngine()->sapi4().hasEngine());
        // SelectEngine(false) then opens the engine for real. Checking hasEngine before and after
        // this call shows that the earlier measuring did not leave the engine open.
        QVERIFY(dlg->SelectEngine(false));
        QVERIFY(dlg->speechEngine()->sapi4().hasEngine());
    }

    // Both rows read the same text, one row per engine. Each row is named after the library behind
    // its voice.
    void readingHighlightsEachWord_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::newRow("eSpeak NG") << kEnglish;
        QTest::newRow("Flite") << kKal;
    }
    void readingHighlightsEachWord()
    {
        QFETCH(QString, voice);
        auto dlg = makeWindow();
        chooseVoice(*dlg, voice);
        // The text mixes accented letters, a line break and an emoji, which takes two UTF-16
        // units. The highlight matches whole words only if each reported position maps to the
        // right editor range.
        const QString text = QStringLiteral("Grüße one\ntwo 😀 three");
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), text, false);
        CDocEditor* editor = dlg->documents()->FindCurrentDocument()->editor;
        QStringList highlighted;
        // The connection lives only as long as context. Context is declared after dlg, so it is
        // destroyed first, and the lambda can never run on a deleted editor.
        QObject context;
        connect(dlg->speechEngine(), &SpeechEvents::wordReached, &context,
                [&] { highlighted << editor->textCursor().selectedText(); }, Qt::QueuedConnection);
        QVERIFY(dlg->OnCommand(ID_SPEAK));
        QVERIFY(dlg->m_state.m_bSpeaking);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isReadOnly(), 5000);
        QVERIFY(!dlg->IsCommandEnabled(ID_SPEAK));
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->m_state.m_bSpeaking, 20000);
        QVERIFY(!editor->isReadOnly());
        // filter keeps every entry that contains "one", so exactly one highlight may hold that
        // word. The other words need only appear at least once.
        QCOMPARE(highlighted.filter(QStringLiteral("one")).size(), 1);
        QVERIFY(highlighted.contains(QStringLiteral("two")));
        QVERIFY(highlighted.contains(QStringLiteral("three")));
        QVERIFY(highlighted.contains(QStringLiteral("Grüße")));
        // OnKickIdle runs the idle update explicitly, so the status line and the tool bar reflect
        // the end of the reading before they are checked.
        dlg->OnKickIdle();
        QCOMPARE(dlg->statusBar()->text(1), QStringLiteral("Ready"));
        QVERIFY(dlg->toolBar()->button(ID_SPEAK)->isEnabled());
    }

    // Every order of the reading commands ends idle, with nothing stuck.
    void commandsInAnyOrder_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QList<int>>("commands");
        // The orders include commands with nothing to act on: Stop and Pause before any Speak,
        // Stop twice, and Speak while a reading already runs.
        const QList<int> orders[] = {
            {ID_SPEAK, ID_STOP},
            {ID_SPEAK, ID_PAUSE, ID_STOP},
            {ID_SPEAK, ID_PAUSE, ID_PAUSE, ID_STOP},
            {ID_STOP, ID_PAUSE, ID_SPEAK, ID_SPEAK, ID_STOP, ID_SPEAK, ID_PAUSE, ID_STOP},
            {ID_PAUSE, ID_STOP, ID_STOP},
        };
        for (const QString& voice : {kEnglish, kKal}) {
            int n = 0;
            // There are five orders per voice, ten rows in all. Rows are named by voice and index;
            // for example, "Kal (SAPI4) 1" runs Speak, Pause, Stop.
            for (const QList<int>& order : orders)
                QTest::addRow("%s %d", qPrintable(voice), n++) << voice << order;
        }
    }
    void commandsInAnyOrder()
    {
        QFETCH(QString, voice);
        QFETCH(QList<int>, commands);
        auto dlg = makeWindow();
        chooseVoice(*dlg, voice);
        dlg->documents()->AddDocument(QStringLiteral("Untitled"),
                                      QStringLiteral("A long enough text to be stopped in the middle "
                                                     "of its reading, several words on."),
                                      false);
        CDocEditor* editor = dlg->documents()->FindCurrentDocument()->editor;
        // Each command is followed by 30 ms of event processing, so engine events queued by one
        // command are handled before the next command, as they would be for a user.
        for (int command : commands) {
            dlg->OnCommand(command);
            QTest::qWait(30);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->m_state.m_bSpeaking, 5000);
        QTest::qWait(300); // late events of the stopped reading change nothing
        QVERIFY(!dlg->m_state.m_bSpeaking);
        QVERIFY(!dlg->m_state.m_bPaused);
        QVERIFY(!editor->isReadOnly());
        dlg->OnKickIdle();
        QVERIFY(dlg->toolBar()->button(ID_SPEAK)->isEnabled());
        // The Pause button must read "&Pause" again even in orders where Pause was the last
        // command before Stop.
        QCOMPARE(dlg->toolBar()->button(ID_PAUSE)->text(), QStringLiteral("&Pause"));
        QCOMPARE(dlg->statusBar()->text(1), QStringLiteral("Ready"));
    }

    // With read-next on, three readings are expected and the third tab ends current. With it off,
    // one reading is expected and the current tab stays 0, that is, readings - 1.
    void readNextDocument_data()
    {
        QTest::addColumn<int>("readNext");
        QTest::addColumn<int>("readings");
        QTest::newRow("on: the three tabs in a row") << 1 << 3;
        QTest::newRow("off: only the first") << 0 << 1;
    }
    void readNextDocument()
    {
        QFETCH(int, readNext);
        QFETCH(int, readings);
        Profile().WriteProfileInt(keys::section::General, keys::general::ReadNextDoc, readNext);
        auto dlg = makeWindow();
        chooseVoice(*dlg, kEnglish);
        for (const char* text : {"one", "two", "three"})
            dlg->documents()->AddDocument(QStringLiteral("Untitled"), QString::fromLatin1(text), false);
        // Reading starts from the first tab, so that with read-next on the readings cover tabs 0,
        // 1 and 2 in order.
        dlg->documents()->setCurrentDocument(0);
        dlg->documents()->ShowDocument(0);
        // speechStarted is counted to number the readings: one emission per document read.
        QSignalSpy started(dlg->speechEngine(), &SpeechEvents::speechStarted);
        QVERIFY(dlg->OnCommand(ID_SPEAK));
        // The timer moves on a second after each reading ends.
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), readings, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->m_state.m_bSpeaking, 10000);
        // Waiting a further 1.5 s after reading stops, longer than the one-second move, shows that
        // no extra reading starts late.
        QTest::qWait(1500);
        QCOMPARE(started.size(), readings);
        QCOMPARE(dlg->documents()->currentDocument(), readings - 1);
        // This passes whenever read-next is off. When it is on, no move may still be pending after
        // the last tab.
        QVERIFY(!dlg->m_state.m_bReadNextPending || !readNext);
    }

    // Documents that are hard to read end cleanly, leaving the program idle.
    void oddDocuments_data()
    {
        // Each row leaves few or no speakable words: punctuation only, control characters
        // including ESC before "[0m", lone high and low surrogates that form no pair, and emoji
        // between blank lines.
        QTest::addColumn<QString>("text");
        QTest::newRow("punctuation only") << QStringLiteral("... ,,, !!! ???");
        QTest::newRow("control characters")
            << (QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(2) + QStringLiteral(" c") +
                QChar(0x7f) + QStringLiteral(" d") + QChar(0x1b) + QStringLiteral("[0m e"));
        QTest::newRow("unpaired surrogates")
            << (QStringLiteral("start ") + QChar(0xD800) + QStringLiteral(" middle ") + QChar(0xDC00) +
                QStringLiteral(" end"));
        QTest::newRow("emoji and line breaks") << QStringLiteral("😀\n\n😀 word\n");
    }
    void oddDocuments()
    {
        QFETCH(QString, text);
        auto dlg = makeWindow();
        chooseVoice(*dlg, kEnglish);
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), text, false);
        CDocEditor* editor = dlg->documents()->FindCurrentDocument()->editor;
        QVERIFY(dlg->OnCommand(ID_SPEAK));
        // Only a clean end is checked, within a generous timeout; what is actually heard does not
        // matter.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->m_state.m_bSpeaking, 20000);
        QVERIFY(!editor->isReadOnly());
        QVERIFY(dlg->IsCommandEnabled(ID_SPEAK));
    }

    // A document of whitespace only makes Speak return true, yet no reading starts; instead a move
    // to the next document is marked as pending.
    void emptyDocumentStartsNothing()
    {
        auto dlg = makeWindow();
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral(" \n\t "), false);
        QVERIFY(dlg->OnCommand(ID_SPEAK));
        QVERIFY(!dlg->m_state.m_bSpeaking);
        QVERIFY(dlg->m_state.m_bReadNextPending);
    }

    // The first word of a 10 MB document is heard as soon as that of a short
    // one; Stop ends it at once.
    void largeDocument()
    {
        auto dlg = makeWindow();
        chooseVoice(*dlg, kEnglish);
        QString text;
        const QString sentence = QStringLiteral("This sentence is repeated to make a large document. ");
        // Reserving ten mebi-characters (about 20 MB of UTF-16) avoids repeated reallocation. The
        // loop stops at the first length that reaches 10*1024*1024 characters or more.
        text.reserve(10 * 1024 * 1024);
        while (text.size() < 10 * 1024 * 1024)
            text += sentence;
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), text, false);
        CDocEditor* editor = dlg->documents()->FindCurrentDocument()->editor;
        QSignalSpy words(dlg->speechEngine(), &SpeechEvents::wordReached);
        QVERIFY(dlg->OnCommand(ID_SPEAK));
        // Three word events show that reading is under way. The 10 s bound is the same kind of
        // wait a short text would need.
        QTRY_VERIFY_WITH_TIMEOUT(words.size() >= 3, 10000);
        QCOMPARE(editor->textCursor().selectedText().isEmpty(), false);
        // Stop is checked synchronously: both the flag and the editor must be cleared by the time
        // OnCommand returns, with no waiting.
        QVERIFY(dlg->OnCommand(ID_STOP));
        QVERIFY(!dlg->m_state.m_bSpeaking);
        QVERIFY(!editor->isReadOnly());
    }

    // Without a usable sound device the reading does not start and the user
    // is told why; the program and its documents stay.
    void noSoundDevice_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("message");
        QTest::newRow("eSpeak NG") << kEnglish
                                   << "TTS engine error,please check if your sound card is normal, "
                                      "\r\n or TTS engine corupted!";
        QTest::newRow("Flite")
            << kKal << "Error selecting a TTS engine (No sound card?), app will terminate.";
    }
    void noSoundDevice()
    {
        QFETCH(QString, voice);
        QFETCH(QString, message);
        // The driver setting is kept before SDL is pointed at a driver name that cannot exist, so
        // that no audio device can open.
        const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
        QStringList shown;
        // Records the text of every visible message box, then closes the box with Ok.
        const auto closeBoxes = [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    shown << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        };
        // The timer fires every 50 ms, even inside a modal box's own event loop. This is how a box
        // shown from within OnCommand gets closed and recorded.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, closeBoxes);
        poll.start(50);
        // A Flite voice chosen at start-up already fails to open its device.
        auto dlg = makeWindow();
        chooseVoice(*dlg, voice);
        shown.clear(); // opening a Flite voice to read its ranges may already fail
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("words"), false);
        QVERIFY(dlg->OnCommand(ID_SPEAK));
        // QTRY_VERIFY waits up to its default five seconds for a box to appear.
        QTRY_VERIFY(!shown.isEmpty());
        // The driver is restored before any comparison, because a failing QCOMPARE returns from
        // the test at once and would skip this step.
        qputenv("SDL_AUDIODRIVER", driver);
        // Only the first message after the clear is compared; any later box is not checked.
        QCOMPARE(shown.first(), message);
        QVERIFY(!dlg->m_state.m_bSpeaking);
        QCOMPARE(dlg->documents()->FindCurrentDocument()->editor->toPlainText(), QStringLiteral("words"));
        QVERIFY(!dlg->documents()->FindCurrentDocument()->editor->isReadOnly());
    }

    // Open stops the reading first, then the file becomes a new document.
    void openWhileReadingStopsTheReading()
    {
        auto dlg = makeWindow();
        chooseVoice(*dlg, kEnglish);
        dlg->documents()->AddDocument(QStringLiteral("Untitled"),
                                      QStringLiteral("A text long enough to be still read when the "
                                                     "Open command comes, and then some more words."),
                                      false);
        QVERIFY(dlg->OnCommand(ID_SPEAK));
        // Open is sent only once the reading is actually under way, which the read-only editor
        // shows.
        QTRY_VERIFY_WITH_TIMEOUT(dlg->documents()->FindCurrentDocument()->editor->isReadOnly(), 5000);
        // TW_TEST_DATA_DIR is a string literal set by the build and joined to the rest of the path
        // by literal concatenation.
        const QString path = QStringLiteral(TW_TEST_DATA_DIR "/import/page.html");
        QTimer driver;
        // Each tick looks for a modal file dialog with a fileNameEdit line edit. Until one exists
        // the tick does nothing; once it does, the path is typed and the dialog accepted, from
        // inside the dialog's own event loop.
        connect(&driver, &QTimer::timeout, &driver, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit)
                return;
            edit->setText(path);
            // The call goes through QDialog, where accept is public. Virtual dispatch still runs
            // the file dialog's own accept, which takes the typed path.
            static_cast<QDialog*>(dialog)->accept();
        });
        driver.start(50);
        QVERIFY(dlg->OnCommand(ID_OPEN));
        // The driver timer is stopped as soon as Open returns, so no later tick acts on some other
        // modal widget.
        driver.stop();
        QVERIFY(!dlg->m_state.m_bSpeaking);
        // Two tabs are expected: the document that was being read and the imported page.
        QCOMPARE(dlg->documents()->tabCount(), 2);
        QCOMPARE(dlg->documents()->FindCurrentDocument()->title, QStringLiteral("page.html"));
        // The first tab, which was read-only while being read, must be editable again.
        QVERIFY(!dlg->documents()->entries().front().editor->isReadOnly());
    }

    void closeBoxFollowsResidesTray_data()
    {
        // With ResidesTray on, closing only hides the window. With it off, closing ends the dialog
        // and emits finished once.
        QTest::addColumn<int>("residesTray");
        QTest::addColumn<bool>("ends");
        QTest::newRow("on: hides") << 1 << false;
        QTest::newRow("off: ends") << 0 << true;
    }
    void closeBoxFollowsResidesTray()
    {
        QFETCH(int, residesTray);
        QFETCH(bool, ends);
        Profile().WriteProfileInt(keys::section::General, keys::general::ResidesTray, residesTray);
        auto dlg = makeWindow();
        // The window is shown first so that close acts on a visible window. The window is hidden
        // in both rows, so only the finished count tells them apart.
        dlg->show();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        dlg->close();
        QCOMPARE(finished.count(), ends ? 1 : 0);
        QVERIFY(!dlg->isVisible());
    }
};

QTEST_MAIN(TestMainWindowSpeech)
#include "tst_mainwindow_speech.moc"
