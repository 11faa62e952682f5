// The main window on a Linux desktop, under Qt's offscreen platform: the
// keys (mnemonics, shortcuts, Tab out of the editor), the question before
// unsaved text is lost, files from the command line and from drops, the
// close box and the hidden start without a notification area, the smallest
// window, and Help where the desktop has no browser.

#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/CommandLine.h"
#include "app/mainwindow/MainToolBar.h"
#include "app/mainwindow/Shortcuts.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/CDocTabCtrl.h"
#include "documents/widgets/DocumentList.h"
#include "documents/widgets/SaveAs.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <memory>

using namespace tw;

namespace {

// Builds the window under test from the given command-line arguments. The unique_ptr owns it, so
// each test's window is destroyed when that test function returns.
std::unique_ptr<CVOXDESKDlg> makeWindow(QStringList arguments = {})
{
    return std::make_unique<CVOXDESKDlg>(std::move(arguments));
}

// Returns the editor of document `index` in list order, or nullptr once index reaches the entry
// count. Only the upper bound is compared, so callers must pass an index of 0 or more.
CDocEditor* editorAt(CVOXDESKDlg& dlg, int index)
{
    const auto& entries = dlg.documents()->entries();
    return index < int(entries.size()) ? entries[size_t(index)].editor : nullptr;
}

// Answers the next message box named `name` by clicking its button named
// `button`; records the box's text. Polls, since the box runs its own loop.
struct BoxAnswer
{
    // The box's text, a newline, then its informative text, so that one contains() call searches
    // both parts.
    QString text;
    // Set once a visible box with the wanted name was answered. It stays false if no such box
    // appears, which is how tests tell that no question was asked.
    bool seen = false;
};
// A timer is needed because QMessageBox::exec() blocks the caller in its own event loop, and the
// timer's timeouts are served inside that loop. The shared_ptr lets the caller read the result
// after the lambda has filled it.
std::shared_ptr<BoxAnswer> answerBox(const QString& name, const QString& button)
{
    auto answer = std::make_shared<BoxAnswer>();
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The lambda captures `answer` by value, so the result stays alive for as long as either the
    // timer or the caller holds it.
    QObject::connect(timer, &QTimer::timeout, [timer, answer, name, button] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // Hidden boxes and boxes with other object names are skipped, so only the intended
            // question is answered.
            if (!box || !box->isVisible() || box->objectName() != name)
                continue;
            answer->seen = true;
            answer->text = box->text() + QLatin1Char('\n') + box->informativeText();
            // Clicks the box's child QPushButton whose object name is `button`. When no child has
            // that name, it clicks the standard Ok button instead.
            if (auto* b = box->findChild<QPushButton*>(button))
                b->click();
            else
                box->button(QMessageBox::Ok)->click();
            // Stops and deletes the timer after the first answer, so each answerBox call answers
            // exactly one box. A second question needs a second call.
            timer->stop();
            timer->deleteLater();
            return;
        }
    });
    timer->start();
    return answer;
}

// Creates or overwrites `name` in the temporary folder and returns its path. The path is returned
// even if opening failed, so such a failure shows up later as an unreadable file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

// Checks the window against desktop expectations: key handling, questions before unsaved text is
// lost, opening files, and behaviour without a tray or a browser.
class TestDesktopCitizen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function. Removing the settings file means each test starts from
    // default settings, and nothing one test writes (such as the recent folder) reaches the next.
    void init() { QFile::remove(Profile().fileName()); }

    // ---- the keyboard

    void mnemonicsAreUnique()
    {
        auto dlg = makeWindow();
        QStringList texts;
        // Collects the label of every button the tool bar reports, so a newly added button is
        // checked automatically.
        for (const int id : dlg->toolBar()->commandIds())
            texts.append(dlg->toolBar()->button(id)->text());
        // This text appears only while reading is paused, so no button carries it at construction;
        // it is added by hand because its letter must not clash either.
        texts.append(QStringLiteral("&Resume")); // Pause's text while paused
        QSet<QChar> letters;
        for (const QString& text : texts) {
            // The first '&' marks the mnemonic. A text with no '&', or one ending in '&', fails,
            // and the message names that text.
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            // Letters are compared in lower case because Qt matches Alt+letter mnemonics without
            // regard to case.
            const QChar letter = text.at(amp + 1).toLower();
            // A letter already taken by an earlier text fails, and the message names the later
            // text.
            QVERIFY2(!letters.contains(letter), qPrintable(text));
            letters.insert(letter);
        }
    }

    // Each row pairs a command id with the key written in PortableText form, which is the form the
    // comparison below produces.
    void shortcuts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("keys");
        QTest::newRow("Open") << int(ID_OPEN) << "Ctrl+O";
        QTest::newRow("Save As") << int(ID_SAVE_AS) << "Ctrl+Shift+S";
        QTest::newRow("Close") << int(ID_CLOSE) << "Ctrl+W";
        QTest::newRow("Speak") << int(ID_SPEAK) << "F5";
        QTest::newRow("Pause") << int(ID_PAUSE) << "F6";
        QTest::newRow("Stop") << int(ID_STOP) << "F7";
        QTest::newRow("Help") << int(ID_HELP) << "F1";
        QTest::newRow("Exit") << int(ID_EXIT) << "Ctrl+Q";
    }
    void shortcuts()
    {
        QFETCH(int, id);
        QFETCH(QString, keys);
        auto dlg = makeWindow();
        // Shortcuts are found by the object name "shortcut" followed by the decimal command id.
        // The window must name each QShortcut this way for the lookup to succeed.
        auto* shortcut = dlg->findChild<QShortcut*>(QStringLiteral("shortcut%1").arg(id));
        QVERIFY(shortcut);
        // PortableText gives English key names that do not depend on the platform, so the rows can
        // be compared exactly as written.
        QCOMPARE(shortcut->key().toString(QKeySequence::PortableText), keys);
        // The tooltip names the key.
        QVERIFY(dlg->toolBar()->button(id)->toolTip().endsWith(QStringLiteral(" (%1)").arg(keys)));
    }

    void closeShortcutClosesTheDocument()
    {
        auto dlg = makeWindow();
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("one"), false);
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("two"), false);
        dlg->show();
        // A QShortcut with the default window context fires only while its window is active, so
        // the test waits for activation before sending keys.
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        // Focus is put in an editor so the test shows that Ctrl+W still reaches the window's
        // shortcut from inside a document.
        editorAt(*dlg, 1)->setFocus();
        QTest::keySequence(dlg.get(), QKeySequence(Qt::CTRL | Qt::Key_W));
        // Polls while processing events, so a close carried out through the event loop also
        // passes. Two documents become one.
        QTRY_COMPARE(dlg->documents()->tabCount(), 1);
    }

    void tabLeavesTheEditor_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Tab") << int(Qt::NoModifier);
        QTest::newRow("Shift+Tab") << int(Qt::ShiftModifier);
    }
    void tabLeavesTheEditor()
    {
        QFETCH(int, modifiers);
        auto dlg = makeWindow();
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("text"), false);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        CDocEditor* editor = editorAt(*dlg, 0);
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        // Shift+Tab is sent as Key_Backtab with the Shift modifier, the form Qt delivers for that
        // key.
        const Qt::Key key = modifiers ? Qt::Key_Backtab : Qt::Key_Tab;
        QTest::keyClick(editor, key, Qt::KeyboardModifiers(modifiers));
        // The text is unchanged, meaning neither key inserted a tab character.
        QCOMPARE(editor->toPlainText(), QStringLiteral("text"));
        QVERIFY(!editor->hasFocus());
        // The keypress must also leave no unsaved-change mark on the document.
        QVERIFY(!dlg->documents()->HasUnsavedChanges(0));
    }

    void ctrlTabStillSwitchesDocuments()
    {
        auto dlg = makeWindow();
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("one"), false);
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("two"), false);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        editorAt(*dlg, 1)->setFocus();
        // Ctrl+Tab is sent to the editor itself, so the editor must pass it on rather than treat
        // it as text input.
        QTest::keyClick(editorAt(*dlg, 1), Qt::Key_Tab, Qt::ControlModifier);
        // With two documents, the switch from document 1 lands on document 0.
        QTRY_COMPARE(dlg->documents()->currentDocument(), 0);
        // The editor that received Ctrl+Tab must not have gained any character.
        QCOMPARE(editorAt(*dlg, 1)->toPlainText(), QStringLiteral("two"));
    }

    // ---- no lost work

    void escapeAsksAboutTypedText_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer"); // button clicked in the question
        QTest::addColumn<bool>("ends");
        // The answer column is not used in this row, because no question is expected when nothing
        // was typed.
        QTest::newRow("untouched: ends at once") << false << QString() << true;
        QTest::newRow("typed, Cancel keeps everything") << true << "cancel" << false;
        QTest::newRow("typed, Discard ends") << true << "discard" << true;
    }
    void escapeAsksAboutTypedText()
    {
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(bool, ends);
        auto dlg = makeWindow();
        // The title is a full path, which lets the question name the document by its file name.
        dlg->documents()->AddDocument(QStringLiteral("/tmp/notes.txt"), QStringLiteral("opened"),
                                      false);
        dlg->show();
        CDocEditor* editor = editorAt(*dlg, 0);
        // Typing through key events marks the document as changed; text given to AddDocument does
        // not.
        if (typed) {
            editor->setFocus();
            editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor, QStringLiteral(" typed"));
        }
        std::shared_ptr<BoxAnswer> box;
        // The box answer is armed only when a question is expected, so the check below can show
        // that none appeared when nothing was typed.
        if (typed)
            box = answerBox(QStringLiteral("unsavedChangesQuestion"), answer);
        // QDialog::finished is emitted once the dialog ends, whether accepted or rejected. Its
        // count tells whether Escape ended the window.
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        dlg->documents()->findChild<QTabBar*>()->setFocus();
        // Escape goes to the tab bar, where, as keysEndTheDialog shows, it rejects the dialog.
        QTest::keyClick(dlg->documents()->findChild<QTabBar*>(), Qt::Key_Escape);
        // No polling is needed: the question is modal and is answered by the timer inside
        // keyClick's call, so the outcome is settled when keyClick returns.
        QCOMPARE(finished.count(), ends ? 1 : 0);
        QCOMPARE(bool(box && box->seen), typed);
        if (typed)
            QVERIFY(box->text.contains(QStringLiteral("notes.txt")));
        if (!ends) {
            QVERIFY(dlg->isVisible());
            // Cancel keeps both the window and the typed words.
            QCOMPARE(editor->toPlainText(), QStringLiteral("opened typed"));
        }
    }

    void exitAndCloseAskToo_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("Exit") << int(ID_EXIT);
        QTest::newRow("Quit") << int(ID_QUIT);
        QTest::newRow("Close") << int(ID_CLOSE);
    }
    void exitAndCloseAskToo()
    {
        QFETCH(int, command);
        auto dlg = makeWindow();
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("first"), false);
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("second"), false);
        // Appending text marks the second document as changed; the next line confirms it before
        // any command runs.
        editorAt(*dlg, 1)->appendPlainText(QStringLiteral("pasted"));
        QVERIFY(dlg->documents()->HasUnsavedChanges(1));
        dlg->show();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        auto box = answerBox(QStringLiteral("unsavedChangesQuestion"), QStringLiteral("cancel"));
        // The same command path is checked for each of the three ids. The Cancel answer must leave
        // the window open and both tabs in place.
        dlg->OnCommand(command);
        QTRY_VERIFY(box->seen);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(dlg->documents()->tabCount(), 2);
        // Discard lets it go.
        box = answerBox(QStringLiteral("unsavedChangesQuestion"), QStringLiteral("discard"));
        // Discard lets the command finish: Close removes one of the two documents, while Exit and
        // Quit end the dialog.
        dlg->OnCommand(command);
        QVERIFY(box->seen);
        if (command == ID_CLOSE)
            QCOMPARE(dlg->documents()->tabCount(), 1);
        else
            QCOMPARE(finished.count(), 1);
    }

    void saveAnswerSavesFirst()
    {
        QTemporaryDir dir;
        // The recent folder is written before the window is built, so the save dialog starts in
        // the temporary folder.
        Profile().WriteProfileString(kRecentSection, kRecentFolderEntry, dir.path());
        auto dlg = makeWindow();
        dlg->documents()->AddDocument(dir.filePath(QStringLiteral("notes.html")),
                                      QStringLiteral("page"), true);
        editorAt(*dlg, 0)->appendPlainText(QStringLiteral("more"));
        dlg->show();
        // The save dialog proposes the document's name as a text file in the
        // folder used last; accept it.
        auto* accept = new QTimer(dlg.get());
        // Filled in by the timer below and read after OnCommand returns.
        QString proposed;
        // Using dlg as the connection's context ends the connection when the window is destroyed.
        connect(accept, &QTimer::timeout, dlg.get(), [&proposed, accept] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* files = qobject_cast<QFileDialog*>(w);
                if (files && files->isVisible()) {
                    // The file dialog's first selected file is the name it proposes.
                    proposed = files->selectedFiles().value(0);
                    static_cast<QDialog*>(files)->accept(); // QFileDialog checks the name
                    accept->stop();
                }
            }
        });
        // Polls every 20 ms. The file dialog opens inside the question's answer, in its own nested
        // loop, so only a timer can reach it.
        accept->start(20);
        auto box = answerBox(QStringLiteral("unsavedChangesQuestion"), QStringLiteral("save"));
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        // Exit shows the question; Save opens the file dialog; accepting it writes the file; and
        // only then does the dialog end.
        dlg->OnCommand(ID_EXIT);
        QVERIFY(box->seen);
        // Example: the title notes.html becomes notes.txt in the recent folder, following the
        // naming rules of proposedSaveNames.
        QCOMPARE(proposed, dir.filePath(QStringLiteral("notes.txt")));
        QFile saved(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Trimmed so that a trailing line end does not matter. appendPlainText added "more" as a
        // new paragraph, hence the newline.
        QCOMPARE(QString::fromUtf8(saved.readAll()).trimmed(), QStringLiteral("page\nmore"));
        // After saving, Exit continues and ends the dialog exactly once.
        QCOMPARE(finished.count(), 1);
    }

    void proposedSaveNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // Only the last extension is replaced by .txt. A name without an extension gains .txt, and
        // a name that is only a leading dot plus letters keeps its whole text and gains .txt.
        QTest::newRow("web page") << "notes.html" << "notes.txt";
        QTest::newRow("text") << "notes.txt" << "notes.txt";
        QTest::newRow("two dots") << "a.b.rtf" << "a.b.txt";
        QTest::newRow("no extension") << "Untitled" << "Untitled.txt";
        QTest::newRow("only an extension") << ".profile" << ".profile.txt";
    }
    void proposedSaveNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(ProposedSaveName(title), name);
    }

    // ---- files from the desktop

    void commandLineFiles_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // The /minimize switch is dropped in any letter case. Arguments starting with dashes and
        // names containing line breaks are kept as file names.
        QTest::newRow("switch alone") << QStringList{QStringLiteral("/minimize")} << QStringList{};
        QTest::newRow("two files") << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.pdf")} << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.pdf")};
        QTest::newRow("switch and a file") << QStringList{QStringLiteral("/MINIMIZE"), QStringLiteral("a.txt")}
                                           << QStringList{QStringLiteral("a.txt")};
        QTest::newRow("leading dash") << QStringList{QStringLiteral("-reverse"), QStringLiteral("--x.txt")}
                                      << QStringList{QStringLiteral("-reverse"), QStringLiteral("--x.txt")};
        QTest::newRow("line break") << QStringList{QStringLiteral("a\nb.txt")} << QStringList{QStringLiteral("a\nb.txt")};
    }
    void commandLineFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QCOMPARE(FilesOfCommandLine(arguments), files);
    }

    void filesOpenAsOpenOpensThem()
    {
        QTemporaryDir dir;
        // File names that begin with a dash or contain a line break must still open, just as a
        // file manager would pass them.
        const QString a = writeFile(dir, QStringLiteral("-dash.txt"), "first file\n");
        const QString b = writeFile(dir, QStringLiteral("line\nbreak.html"),
                                    "<html><body><p>second</p></body></html>");
        // An unknown extension and a file that does not exist are the two failures expected below.
        const QString odd = writeFile(dir, QStringLiteral("notes.xyz"), "x");
        const QString missing = dir.filePath(QStringLiteral("missing.txt"));
        auto dlg = makeWindow();
        dlg->show();
        // The failure message is answered with its Ok button.
        auto box = answerBox(QStringLiteral("openFailed"), QString());
        dlg->OpenFiles({a, b, odd, missing});
        // Only the two readable files become tabs.
        QCOMPARE(dlg->documents()->tabCount(), 2);
        QCOMPARE(editorAt(*dlg, 0)->toPlainText().trimmed(), QStringLiteral("first file"));
        // The HTML file is shown as its text, so only "second" remains.
        QCOMPARE(editorAt(*dlg, 1)->toPlainText().trimmed(), QStringLiteral("second"));
        // The tab title keeps the line break of the file name.
        QCOMPARE(dlg->documents()->tabControl()->tabText(1), QStringLiteral("line\nbreak.html"));
        // One message for both failures, each named.
        QVERIFY(box->seen);
        QVERIFY(box->text.contains(QStringLiteral("notes.xyz")));
        QVERIFY(box->text.contains(QStringLiteral("missing.txt")));
        // Files that arrive from outside count as unedited.
        QVERIFY(dlg->documents()->UnsavedDocuments().isEmpty());
    }

    void manyFilesAreCapped()
    {
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 1000; ++i)
            files.append(dir.filePath(QStringLiteral("absent%1.txt").arg(i)));
        // 1001 paths in all, with the one readable file first.
        files.prepend(writeFile(dir, QStringLiteral("real.txt"), "real\n"));
        auto dlg = makeWindow();
        dlg->show();
        auto box = answerBox(QStringLiteral("openFailed"), QString());
        QElapsedTimer clock;
        clock.start();
        dlg->OpenFiles(files);
        QVERIFY(box->seen);
        // From 1001 paths, the single message must say that 901 more were left out and name
        // exactly 10 read failures.
        QVERIFY(box->text.contains(QStringLiteral("901 more were left out")));
        QCOMPARE(box->text.count(QStringLiteral("Cannot read")), 10);
        // Only the real file becomes a tab.
        QCOMPARE(dlg->documents()->tabCount(), 1);
        // The whole call must finish within 20 seconds.
        QVERIFY(clock.elapsed() < 20000);
    }

    void droppedFilesOpen()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("dropped.txt"), "dropped text\n");
        auto dlg = makeWindow();
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("kept"), false);
        dlg->show();
        CDocEditor* editor = editorAt(*dlg, 0);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // DroppedFiles turns the drop's local-file URLs into paths.
        QVERIFY(CDocEditor::DroppedFiles(&data) == QStringList{path});
        // The editor takes the drop as files, not as the path's text.
        const QPoint at = editor->viewport()->rect().center();
        // The enter event comes first, as in a real drag, before the drop itself.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &drop);
        // The first document's text is unchanged, so the drop did not insert the path as text.
        QCOMPARE(editor->toPlainText(), QStringLiteral("kept"));
        // Polled, so an opening carried out later through the event loop also passes.
        QTRY_COMPARE(dlg->documents()->tabCount(), 2);
        QCOMPARE(editorAt(*dlg, 1)->toPlainText().trimmed(), QStringLiteral("dropped text"));
    }

    // ---- without a notification area

    void closeBoxWithoutTrayMinimises()
    {
        auto dlg = makeWindow();
        // The check is replaced here so the test decides whether a notification area exists.
        dlg->m_trayAvailable = [] { return false; };
        dlg->show();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        // Without a tray, the close box does not end the dialog; the window stays visible and
        // minimised.
        dlg->close();
        QCOMPARE(finished.count(), 0);
        QVERIFY(dlg->isVisible());
        QVERIFY(dlg->isMinimized());
        // Once a tray is there, the close box hides the window in it again.
        dlg->showNormal();
        // With a tray present, the same close box hides the window instead.
        dlg->m_trayAvailable = [] { return true; };
        dlg->close();
        QCOMPARE(finished.count(), 0);
        QVERIFY(!dlg->isVisible());
        // And should the tray go away, the timer brings the window back.
        dlg->m_trayAvailable = [] { return false; };
        // The timer checks for the tray on each tick and brings the hidden window back, minimised,
        // when the tray is gone.
        dlg->OnTimer();
        QVERIFY(dlg->isVisible());
        QVERIFY(dlg->isMinimized());
    }

    void hiddenStartWithoutTrayIsMinimised()
    {
        auto dlg = makeWindow({QStringLiteral("/minimize")});
        dlg->m_trayAvailable = [] { return false; };
        bool visible = false;
        bool minimised = false;
        bool hiddenAtFirst = false;
        // It waits a few seconds for a notification area, then comes up
        // minimised.
        QTimer::singleShot(50, dlg.get(), [&] { hiddenAtFirst = !dlg->isVisible(); });
        // Fires 1.5 seconds after the tray wait should be over, records the window's state, and
        // ends the run with Exit.
        QTimer::singleShot(1000 * CVOXDESKDlg::kTrayWaitSeconds + 1500, dlg.get(), [&] {
            visible = dlg->isVisible();
            minimised = dlg->isMinimized();
            dlg->OnCommand(ID_EXIT);
        });
        // Ends a run that Exit failed to end, with -1 instead of Accepted, so the test cannot
        // hang.
        QTimer::singleShot(15000, dlg.get(), [&] { dlg->done(-1); });
        // DoModal runs the event loop that serves all three timers.
        QCOMPARE(dlg->DoModal(), int(QDialog::Accepted));
        QVERIFY(hiddenAtFirst);
        QVERIFY(visible);
        QVERIFY(minimised);
    }

    // ---- small things

    void smallestWindowHasNoOverlaps()
    {
        auto dlg = makeWindow();
        dlg->show();
        // Asks for 50 by 50; the minimum size must clamp the window, and that minimum must be
        // wider than 400.
        dlg->resize(50, 50);
        QVERIFY(dlg->width() >= dlg->minimumWidth() && dlg->minimumWidth() > 400);
        dlg->resize(dlg->minimumSize());
        // Lets the pending resize and layout events run before the geometry is read.
        QCoreApplication::processEvents();
        // The voice row as one block: its controls are placed as the
        // original dialog placed them (the last value label is wider than
        // the digits it shows).
        QRect voiceRow;
        // Every visible direct child other than the tool bar, the document area and the status bar
        // belongs to the voice row. Their union forms one block.
        for (QWidget* child : dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow() && child != dlg->toolBar() &&
                child != dlg->documents() && child != dlg->statusBar())
                voiceRow |= child->geometry();
        }
        // The four blocks from top to bottom: tool bar, voice row (less 30 px on the right),
        // documents, and status bar.
        const QList<QRect> blocks{dlg->toolBar()->geometry(), voiceRow.adjusted(0, 0, -30, 0),
                                  dlg->documents()->geometry(), dlg->statusBar()->geometry()};
        for (int i = 0; i < blocks.size(); ++i) {
            // Each block must lie inside the window and overlap none of the others; the failure
            // message gives the block indexes.
            QVERIFY2(dlg->rect().contains(blocks[i]), qPrintable(QString::number(i)));
            for (int j = i + 1; j < blocks.size(); ++j)
                QVERIFY2(!blocks[i].intersects(blocks[j]),
                         qPrintable(QStringLiteral("%1/%2").arg(i).arg(j)));
        }
        // The document area keeps at least 100 px of height.
        QVERIFY(dlg->documents()->height() >= 100);
        // Every tool bar button fits; and the dialog's own size is allowed.
        QVERIFY(dlg->toolBar()->sizeHint().width() <= dlg->width());
        // The minimum may not exceed 642 by 546, the "dialog size" row of the layout test.
        QVERIFY(dlg->minimumWidth() <= 642 && dlg->minimumHeight() <= 546);
    }

    void helpWithoutBrowserSaysWhereTheManualIs()
    {
        // PATH is saved so it can be restored. Pointing it at a folder with no programs, and
        // unsetting BROWSER, leaves Help without any browser to start.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        qunsetenv("BROWSER");
        auto dlg = makeWindow();
        auto box = answerBox(QStringLiteral("helpMissing"), QString());
        dlg->OnCommand(ID_HELP);
        // PATH is restored before any check, because a failing QVERIFY returns at once and would
        // otherwise leave it changed.
        qputenv("PATH", path);
        QVERIFY(box->seen);
        // The message gives the manual's location so the user can open it by hand.
        QVERIFY(box->text.contains(QStringLiteral("/help/index.html")));
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(TestDesktopCitizen)
#include "tst_desktopcitizen.moc"
