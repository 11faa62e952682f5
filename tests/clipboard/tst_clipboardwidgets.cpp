/*
 * Exercises the clipboard watcher, its prompt dialog, the clipboard settings page and the editor's
 * own-copy marking through one Qt Test class. Before each test, init deletes the profile file,
 * clears the system clipboard, and builds a fresh FakeClipboardHost with a started
 * ClipboardWatcher on it; cleanup deletes them afterwards. Tests change the real application
 * clipboard, then wait with settle or a QTRY macro for the watcher's delayed handling. They check
 * the prompt's visibility and text, the text the host remembers, and the host's log of actions.
 * Settings are seeded and read back through Profile under the clipboard section.
 */
#include "FakeClipboardHost.h"
#include "clipboard/core/ClipboardAction.h"
#include "clipboard/widgets/CDlgPromptClipboard.h"
#include "clipboard/widgets/CPageClipboard.h"
#include "clipboard/widgets/ClipboardWatcher.h"
#include "clipboard/widgets/MainWindowClipboardHost.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using tw::CDlgPromptClipboard;
using tw::ClipboardWatcher;
using tw::Profile;
namespace keys = tw::keys;

namespace {

// Writes an integer under the clipboard section through a fresh Profile object, before the
// watcher, the prompt or a page reads it.
void writeClipboard(const QString& entry, int value)
{
    Profile().WriteProfileInt(keys::section::Clipboard, entry, value);
}

int readClipboard(const QString& entry)
{
    // Returns -12345 when the entry is absent, so a test can tell an unwritten setting from a
    // stored 0 or 1, as promptControlsWriteAtOnce does for IfPrompt.
    return Profile().GetProfileInt(keys::section::Clipboard, entry, -12345);
}

void copy(const QString& text)
{
    // Sets plain text on the application clipboard, which is the source the watcher observes.
    QApplication::clipboard()->setText(text);
}

// Long enough for a change to be settled and handled.
void settle()
{
    // Four settle periods leave margin over the watcher's own delay; tests that expect nothing to
    // happen need a fixed wait, since there is no condition to poll for.
    QTest::qWait(ClipboardWatcher::kSettleMs * 4);
}

} // namespace

class TestClipboardWidgets : public QObject
{
    Q_OBJECT

private:
    // Created anew by init for every test and deleted by cleanup.
    FakeClipboardHost* host = nullptr;
    // Constructed on the host above and started in init, so it reacts to clipboard changes from
    // the first line of each test.
    ClipboardWatcher* watcher = nullptr;

    // Reaches the dialog through the current watcher, so each test sees the prompt belonging to
    // its own fixture.
    CDlgPromptClipboard* prompt() const { return watcher->prompt(); }

private Q_SLOTS:
    void init()
    {
        // Deleting the profile file makes every setting fall back to its default, so writes from
        // one test cannot leak into the next.
        QFile::remove(Profile().fileName());
        // Clearing the clipboard before the watcher starts keeps text left by the previous test
        // from being offered.
        QApplication::clipboard()->clear();
        host = new FakeClipboardHost;
        watcher = new ClipboardWatcher(*host);
        watcher->Start();
    }
    void cleanup()
    {
        // The watcher is deleted before the host it was constructed from.
        delete watcher;
        delete host;
    }

    void newTextIsOffered()
    {
        copy(QStringLiteral("A text from elsewhere"));
        // Polls, because the prompt appears only after the watcher's settle delay.
        QTRY_VERIFY(prompt()->isVisible());
        QCOMPARE(prompt()->windowTitle(),
                 QStringLiteral("Copy CIipboard to Speech Buffer? -- Varrow"));
        QCOMPARE(prompt()->offeredText(), QStringLiteral("A text from elsewhere"));
        // The host already remembers the offered text while the prompt is showing, and the log
        // stays empty because no action has run yet.
        QCOMPARE(host->state.m_strClipText, QStringLiteral("A text from elsewhere"));
        QVERIFY(prompt()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(host->log.isEmpty());
    }

    // Each row names one condition under which a clipboard change must be dropped; the test body
    // sets just that condition.
    void changesThatAreIgnored_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("window not shown yet") << QStringLiteral("firstShow");
        QTest::newRow("conversion running") << QStringLiteral("toFile");
        QTest::newRow("watch off") << QStringLiteral("watchOff");
        QTest::newRow("text shorter than IgnoreText") << QStringLiteral("short");
        QTest::newRow("copied in our own editor") << QStringLiteral("ownCopy");
        QTest::newRow("only an image") << QStringLiteral("image");
    }
    void changesThatAreIgnored()
    {
        QFETCH(QString, situation);
        // Both flags are assigned on every row, so each is true only in its own row.
        host->firstShow = situation == QLatin1String("firstShow");
        if (situation == QLatin1String("toFile"))
            host->state.startConversion(0, true);
        host->ownCopyMarker = situation == QLatin1String("ownCopy");
        if (situation == QLatin1String("watchOff"))
            writeClipboard(keys::clipboard::Watch, 0);
        if (situation == QLatin1String("image")) {
            // QClipboard takes ownership of the mime data passed to setMimeData, so the test does
            // not delete it.
            auto* data = new QMimeData;
            data->setData(QStringLiteral("image/png"), QByteArray(64, '\x01'));
            QApplication::clipboard()->setMimeData(data);
        } else {
            // The short row copies five characters; every other text row copies the
            // sixteen-character "Long enough text".
            copy(situation == QLatin1String("short") ? QStringLiteral("short")
                                                     : QStringLiteral("Long enough text"));
        }
        settle();
        QVERIFY(!prompt()->isVisible());
        QVERIFY(host->state.m_strClipText.isEmpty());
        QVERIFY(host->log.isEmpty());
        // In the ownCopy row this shows the watcher consumed the marker while dropping the change;
        // in the other rows it was never set.
        QVERIFY(!host->ownCopyMarker);
    }

    // A marked copy is swallowed only once: the next copy from elsewhere is offered as usual.
    void ownCopyThenCopyElsewhere()
    {
        host->ownCopyMarker = true;
        copy(QStringLiteral("Copied in our editor"));
        settle();
        QVERIFY(!prompt()->isVisible());
        copy(QStringLiteral("Copied in another program"));
        QTRY_VERIFY(prompt()->isVisible());
        QCOMPARE(prompt()->offeredText(), QStringLiteral("Copied in another program"));
    }

    void cancelledTextIsStillRemembered()
    {
        copy(QStringLiteral("Hello clipboard"));
        QTRY_VERIFY(prompt()->isVisible());
        // The spy is created after the prompt is up, so it counts only emissions caused by the
        // Cancel click.
        QSignalSpy chosen(prompt(), &CDlgPromptClipboard::actionChosen);
        prompt()->actionButton(tw::kClipActionCancel)->click();
        QVERIFY(!prompt()->isVisible());
        QCOMPARE(chosen.count(), 0);
        // Differs from the cancelled text only in letter case, and the settle below shows it is
        // not offered.
        copy(QStringLiteral("HELLO CLIPBOARD"));
        settle();
        QVERIFY(!prompt()->isVisible());
        copy(QStringLiteral("Hello other text"));
        QTRY_VERIFY(prompt()->isVisible());
    }

    // With IfPrompt 0 and Action kClipActionNew, each change is filed straight away with no
    // prompt; each log entry carries the title, the text and a trailing 0.
    void withoutPromptEachTextBecomesADocument()
    {
        writeClipboard(keys::clipboard::IfPrompt, 0);
        writeClipboard(keys::clipboard::Action, tw::kClipActionNew);
        copy(QStringLiteral("First copied text"));
        // Waiting for the first entry before the second copy keeps the two changes from collapsing
        // into one, as burstOfChangesFilesOnlyTheNewest shows they otherwise would.
        QTRY_COMPARE(host->log.size(), 1);
        copy(QStringLiteral("Second copied text"));
        QTRY_COMPARE(host->log.size(), 2);
        QCOMPARE(host->log, (QStringList{QStringLiteral("add:Untitled:First copied text:0"),
                                         QStringLiteral("add:Untitled:Second copied text:0")}));
        QVERIFY(!prompt()->isVisible());
    }

    void refusedActionDoesNotRememberText()
    {
        writeClipboard(keys::clipboard::IfPrompt, 0);
        writeClipboard(keys::clipboard::Action, tw::kClipActionNew);
        // While the engine switch runs the action is refused, and the watcher must not keep the
        // text, or the same text arriving afterwards would count as unchanged.
        host->state.startEngineSwitch();
        copy(QStringLiteral("Arrives while switching"));
        settle();
        QVERIFY(host->state.m_strClipText.isEmpty());
        host->state.finishEngineSwitch();
        // The same text again is new to the watcher, so it is filed now.
        QCOMPARE(watcher->ProcessClipboardText(QStringLiteral("Arrives while switching")),
                 tw::ClipboardVerdict::Accepted);
        // Only the accepted call above is logged; nothing was filed during the switch.
        QCOMPARE(host->log, QStringList{QStringLiteral("add:Untitled:Arrives while switching:0")});
    }

    // Three hundred copies in quick succession must produce one filing, of the last text only.
    void burstOfChangesFilesOnlyTheNewest()
    {
        writeClipboard(keys::clipboard::IfPrompt, 0);
        writeClipboard(keys::clipboard::Action, tw::kClipActionNew);
        for (int i = 0; i < 300; ++i)
            copy(QStringLiteral("Rapid change number %1").arg(i));
        // QTRY waits for the first entry; the settle after it gives any late entry time to appear
        // before the exact log is compared.
        QTRY_COMPARE(host->log.size(), 1);
        settle();
        QCOMPARE(host->log, QStringList{QStringLiteral("add:Untitled:Rapid change number 299:0")});
    }

    void megabytesOfTextAreOfferedWithoutStall()
    {
        // 6 * 1024 * 1024 = 6291456 copies of 'x', plus "end", make 6291459 characters.
        const QString big = QString(6 * 1024 * 1024, QLatin1Char('x')) + QStringLiteral("end");
        QElapsedTimer timer;
        timer.start();
        copy(big);
        QTRY_VERIFY(prompt()->isVisible());
        QCOMPARE(prompt()->offeredText().size(), big.size());
        // Unchanged in another case: compared without a copy of the text.
        copy(big.toUpper());
        settle();
        // The remembered text keeps the original size, showing the upper-case copy counted as
        // unchanged and did not replace it.
        QCOMPARE(host->state.m_strClipText.size(), big.size());
        // The offer and the comparison together must finish within five seconds; the failure
        // message prints the elapsed milliseconds.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }

    // The read command speaks whatever the clipboard holds even with Watch off and a
    // four-character text; the log shows a stop and a wait:200 entry before the speech.
    void readClipboardCommandIgnoresTheFilters()
    {
        writeClipboard(keys::clipboard::Watch, 0);
        copy(QStringLiteral("tiny"));
        watcher->OnReadClipboard();
        QCOMPARE(host->log, (QStringList{QStringLiteral("stop"), QStringLiteral("wait:200"),
                                         QStringLiteral("speak:tiny")}));
    }

    void watchCommandToggles()
    {
        QVERIFY(ClipboardWatcher::IsWatching()); // missing counts as on
        // Each call flips the stored Watch value, from missing to 0 and from 0 back to 1.
        watcher->OnWatchClipboard();
        QCOMPARE(readClipboard(keys::clipboard::Watch), 0);
        watcher->OnWatchClipboard();
        QCOMPARE(readClipboard(keys::clipboard::Watch), 1);
    }

    // A second Offer while the countdown runs replaces the text but keeps the timer: from 5
    // seconds, one tick leaves 4 remaining and 1 elapsed, and both the label and the progress bar
    // show 4.
    void newerTextKeepsTheCountdown()
    {
        writeClipboard(keys::clipboard::PromptSecond, 5);
        prompt()->Offer(QStringLiteral("first"));
        QCOMPARE(prompt()->remainingSeconds(), 5);
        // Allows up to two seconds for the first one-second tick.
        QTRY_COMPARE_WITH_TIMEOUT(prompt()->remainingSeconds(), 4, 2000);
        prompt()->Offer(QStringLiteral("second"));
        QCOMPARE(prompt()->remainingSeconds(), 4);
        QCOMPARE(prompt()->elapsedSeconds(), 1);
        QCOMPARE(prompt()->offeredText(), QStringLiteral("second"));
        QCOMPARE(prompt()->findChild<QLabel*>(QStringLiteral("remainingSeconds"))->text(),
                 QStringLiteral("4"));
        QCOMPARE(prompt()->findChild<QProgressBar*>(QStringLiteral("remainingProgress"))->value(),
                 4);
    }

    // The default action is the one stored when the time runs out.
    void countdownRunsTheDefaultAction_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("one second") << 1;
        QTest::newRow("zero acts at the first tick") << 0;
    }
    // Action is rewritten to Append after Offer, so the emitted action proves the default is read
    // when the time runs out, not when the prompt opens.
    void countdownRunsTheDefaultAction()
    {
        QFETCH(int, seconds);
        writeClipboard(keys::clipboard::PromptSecond, seconds);
        writeClipboard(keys::clipboard::Action, tw::kClipActionReadNow);
        prompt()->Offer(QStringLiteral("offered text"));
        writeClipboard(keys::clipboard::Action, tw::kClipActionAppend);
        QSignalSpy chosen(prompt(), &CDlgPromptClipboard::actionChosen);
        // 2500 ms covers the one-second row's single tick with margin; the zero row acts at the
        // first tick.
        QVERIFY(chosen.wait(2500));
        QVERIFY(!prompt()->isVisible());
        // Argument 1 of actionChosen is the action number and argument 0 is the offered text.
        QCOMPARE(chosen.first().at(1).toInt(), int(tw::kClipActionAppend));
        QCOMPARE(host->log, QStringList{QStringLiteral("append:offered text")});
    }

    // Pairs each action button's object name with the action number it must emit, 0 to 3.
    void buttonsChooseTheirAction_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("action");
        QTest::newRow("Read Now") << QStringLiteral("readNow") << 0;
        QTest::newRow("New") << QStringLiteral("new") << 1;
        QTest::newRow("New and Read Now") << QStringLiteral("newAndRead") << 2;
        QTest::newRow("Append") << QStringLiteral("append") << 3;
    }
    void buttonsChooseTheirAction()
    {
        QFETCH(QString, button);
        QFETCH(int, action);
        prompt()->Offer(QStringLiteral("offered text"));
        QSignalSpy chosen(prompt(), &CDlgPromptClipboard::actionChosen);
        prompt()->findChild<QPushButton*>(button)->click();
        QVERIFY(!prompt()->isVisible());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().at(0).toString(), QStringLiteral("offered text"));
        QCOMPARE(chosen.first().at(1).toInt(), action);
        // The countdown ended with the prompt.
        QTest::qWait(1300);
        // A second emission after the 1.3 s wait would mean the countdown outlived the click.
        QCOMPARE(chosen.count(), 1);
    }

    // With the host already speaking, Read Now must not stop, wait or speak, so the log stays
    // empty.
    void readNowDuringAReadingDoesNothing()
    {
        host->state.startSpeaking(true);
        prompt()->Offer(QStringLiteral("offered text"));
        prompt()->actionButton(tw::kClipActionReadNow)->click();
        QVERIFY(host->log.isEmpty());
    }

    // Action 4 selects the cancel button, so the stored default may also be Cancel.
    void focusIsOnTheDefaultButton_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("button");
        QTest::newRow("0") << 0 << QStringLiteral("readNow");
        QTest::newRow("1") << 1 << QStringLiteral("new");
        QTest::newRow("2") << 2 << QStringLiteral("newAndRead");
        QTest::newRow("3") << 3 << QStringLiteral("append");
        QTest::newRow("4") << 4 << QStringLiteral("cancel");
    }
    void focusIsOnTheDefaultButton()
    {
        QFETCH(int, action);
        QFETCH(QString, button);
        writeClipboard(keys::clipboard::Action, action);
        prompt()->Offer(QStringLiteral("offered text"));
        // Offer puts keyboard focus on the button matching the stored Action.
        QCOMPARE(prompt()->focusWidget(), prompt()->findChild<QPushButton*>(button));
    }

    // Every prompt control writes its setting the moment it changes, while merely opening the
    // prompt writes none.
    void promptControlsWriteAtOnce()
    {
        writeClipboard(keys::clipboard::IgnoreText, 10);
        prompt()->Offer(QStringLiteral("offered text"));
        // Showing the prompt writes nothing back.
        QCOMPARE(readClipboard(keys::clipboard::IfPrompt), -12345);

        auto* length = prompt()->findChild<QSpinBox*>(QStringLiteral("ignoreLength"));
        QCOMPARE(length->value(), 10);
        // Selecting all before typing replaces the 10 with 25 instead of appending digits.
        length->selectAll();
        QTest::keyClicks(length, QStringLiteral("25"));
        QCOMPARE(readClipboard(keys::clipboard::IgnoreText), 25);
        length->selectAll();
        // Clearing the spin box writes 0, so an empty field is stored as zero.
        QTest::keyClick(length, Qt::Key_Delete);
        QCOMPARE(readClipboard(keys::clipboard::IgnoreText), 0);

        auto* dontDisplay = prompt()->findChild<QCheckBox*>(QStringLiteral("ifPrompt"));
        auto* seconds = prompt()->findChild<QSpinBox*>(QStringLiteral("promptSecond"));
        QVERIFY(!dontDisplay->isChecked());
        // Checking this box stores IfPrompt 0 and disables the seconds spin box.
        dontDisplay->click();
        QCOMPARE(readClipboard(keys::clipboard::IfPrompt), 0);
        QVERIFY(!seconds->isEnabled());

        prompt()->findChild<QCheckBox*>(QStringLiteral("ignoreChanged"))->click();
        QCOMPARE(readClipboard(keys::clipboard::IgnoreChanged), 0);

        // Turning Watch off disables the length and display controls, as the assertions below
        // check.
        prompt()->findChild<QCheckBox*>(QStringLiteral("watch"))->click();
        QCOMPARE(readClipboard(keys::clipboard::Watch), 0);
        QVERIFY(!length->isEnabled());
        QVERIFY(!dontDisplay->isEnabled());
    }

    // Ctrl+C in our own editor marks the copy; the watcher swallows that
    // change only, and the next copy from elsewhere is offered.
    void copyInOurEditorIsNotOffered()
    {
        // The list's callback always reports a default ReadingStatus.
        tw::DocumentList documents([] { return tw::ReadingStatus{}; });
        documents.CreateFirstDocument();
        documents.AddDocument(QStringLiteral("Untitled"), QStringLiteral("Some text of ours here"),
                              false);
        tw::CDocEditor* editor = documents.FindCurrentDocument()->editor;
        // Forwards TakeOwnCopyMarker to the real document list, so the marker comes from the
        // editor's Ctrl+C rather than from a flag the test sets.
        struct Host : FakeClipboardHost
        {
            tw::DocumentList* list = nullptr;
            bool TakeOwnCopyMarker() override { return list->TakeOwnCopyMarker(); }
        } realMarker;
        realMarker.list = &documents;
        ClipboardWatcher ownWatcher(realMarker);
        ownWatcher.Start();
        // Stopping the fixture's watcher leaves ownWatcher as the only one reacting to the
        // clipboard.
        watcher->Stop();

        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Some text of ours here"));
        settle();
        QVERIFY(!ownWatcher.prompt()->isVisible());
        // Handling the change cleared the editor's own-copy flag, so later copies are judged
        // normally.
        QVERIFY(!editor->ownCopy());
        copy(QStringLiteral("Some text of ours here")); // the same text, from another program
        QTRY_VERIFY(ownWatcher.prompt()->isVisible());
    }

    // Appending must add text at the end of the current document while the user's selection stays
    // where it was.
    void appendGoesToTheEndOfTheCurrentDocument()
    {
        tw::DocumentList documents([] { return tw::ReadingStatus{}; });
        documents.CreateFirstDocument();
        documents.AddDocument(QStringLiteral("Untitled"), QStringLiteral("First line\nSecond"),
                              false);
        tw::CDocEditor* editor = documents.FindCurrentDocument()->editor;
        QTextCursor caret = editor->textCursor();
        // Anchor 2 and position 5 select "rst" inside "First".
        caret.setPosition(2);
        caret.setPosition(5, QTextCursor::KeepAnchor);
        editor->setTextCursor(caret);
        tw::AppendToCurrentDocument(documents, QStringLiteral(" appended"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("First line\nSecond appended"));
        QCOMPARE(editor->textCursor().selectionStart(), 2);
        QCOMPARE(editor->textCursor().selectionEnd(), 5);
    }

    // The page loads IfPrompt 1 and Action 2 from the profile, so the combo box starts on "New and
    // Read Now", the entry at index 2.
    void pageWritesItsSettings()
    {
        writeClipboard(keys::clipboard::IfPrompt, 1);
        writeClipboard(keys::clipboard::Action, 2);
        tw::CPageClipboard page;
        auto* action = page.findChild<QComboBox*>(QStringLiteral("defaultAction"));
        QCOMPARE(action->count(), 5);
        QCOMPARE(action->currentText(), QStringLiteral("New and Read Now"));
        action->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, which Qt raises only for a user's choice, so
        // the test emits it to trigger the write.
        Q_EMIT action->activated(3);
        QCOMPARE(readClipboard(keys::clipboard::Action), 3);

        auto* promptBox = page.findChild<QCheckBox*>(QStringLiteral("ifPrompt"));
        auto* seconds = page.findChild<QSpinBox*>(QStringLiteral("promptSecond"));
        QCOMPARE(promptBox->text(), QStringLiteral("Prompt to copy from clipboard"));
        QVERIFY(promptBox->isChecked());
        QVERIFY(seconds->isEnabled());
        promptBox->click();
        QCOMPARE(readClipboard(keys::clipboard::IfPrompt), 0);
        QVERIFY(!seconds->isEnabled());

        page.findChild<QCheckBox*>(QStringLiteral("watch"))->click();
        QCOMPARE(readClipboard(keys::clipboard::Watch), 0);
        // With Watch off the action combo box is disabled, and turning Watch back on enables it
        // again.
        QVERIFY(!action->isEnabled());
        page.findChild<QCheckBox*>(QStringLiteral("watch"))->click();
        QVERIFY(action->isEnabled());
        QVERIFY(!seconds->isEnabled()); // IfPrompt is still off
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot as a test, with init before and
// cleanup after every one.
QTEST_MAIN(TestClipboardWidgets)
#include "tst_clipboardwidgets.moc"
