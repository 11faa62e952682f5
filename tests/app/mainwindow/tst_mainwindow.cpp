// The main window under Qt's offscreen platform: routing through the message
// map, command states, the speak-mode drop-down, the status bar, the timer's
// steps, the layout, the hidden start and the release order.

#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/HyperlinkLabel.h"
#include "app/mainwindow/MainToolBar.h"
#include "app/mainwindow/PrivateMessage.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "clock/core/TalkingClock.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>

using namespace tw;

namespace {

// Builds the window from the given arguments; the unique_ptr destroys it at the end of the test.
std::unique_ptr<CVOXDESKDlg> makeWindow(QStringList arguments = {})
{
    return std::make_unique<CVOXDESKDlg>(std::move(arguments));
}

// Brings the session into a state through the transitions that reach it.
void enterState(ReadingSession& s, bool speaking, bool paused, bool clip, bool alarm, bool toFile)
{
    // Order matters: the conversion and the clipboard or alarm requests come first, then speaking
    // starts, and only then can pause act on a running reading.
    if (toFile)
        s.startConversion(0, true);
    if (clip)
        s.requestClipboardReading(QStringLiteral("clip"));
    if (alarm)
        s.requestAlarm(4);
    if (speaking)
        s.startSpeaking(true);
    if (paused)
        s.pause();
}

} // namespace

// Catches what QDesktopServices::openUrl would hand to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URLs in the order the handler received them.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices invokes a slot by the name passed to setUrlHandler, with the QUrl as its
    // argument, so this name must stay "open".
    void open(const QUrl& url) { urls.append(url); }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Removing the settings file before each test makes every window start from default settings.
    void init() { QFile::remove(Profile().fileName()); }

    // ---- message map

    void commandTable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("available");
        // Built here or by the documents.
        QTest::newRow("Open") << int(ID_OPEN) << true;
        QTest::newRow("Save As") << int(ID_SAVE_AS) << true;
        QTest::newRow("Close") << int(ID_CLOSE) << true;
        QTest::newRow("Help") << int(ID_HELP) << true;
        QTest::newRow("About") << int(ID_ABOUT) << true;
        QTest::newRow("Exit") << int(ID_EXIT) << true;
        QTest::newRow("Quit") << int(ID_QUIT) << true;
        QTest::newRow("Show Main Window") << int(ID_SHOW_MAIN_WINDOW) << true;
        QTest::newRow("Speak Entire Document (drop-down)") << int(ID_SPEAKTYPE_ENTIRE) << true;
        QTest::newRow("Speak From Current Cursor (drop-down)") << int(ID_SPEAKTYPE_CURSOR) << true;
        QTest::newRow("Speak Selected Text (drop-down)") << int(ID_SPEAKTYPE_SELECTED) << true;
        // The reading controller's.
        QTest::newRow("Speak") << int(ID_SPEAK) << true;
        QTest::newRow("Pause") << int(ID_PAUSE) << true;
        QTest::newRow("Stop") << int(ID_STOP) << true;
        QTest::newRow("To File") << int(ID_TO_FILE) << true;
        QTest::newRow("Options") << int(ID_OPTIONS) << true;
        QTest::newRow("Watch clipboard") << int(ID_WATCH_CLIPBOARD) << true;
        QTest::newRow("Read clipboard") << int(ID_READ_CLIPBOARD) << true;
        // These follow the command they stand for.
        QTest::newRow("editor Speak Entire Document") << int(ID_EDIT_SPEAK_ENTIRE) << true;
        QTest::newRow("editor Speak from Current Cursor") << int(ID_EDIT_SPEAK_CURSOR) << true;
        QTest::newRow("editor Speak Selected Text") << int(ID_EDIT_SPEAK_SELECTED) << true;
        QTest::newRow("editor Speak to File") << int(ID_EDIT_TO_FILE) << true;
        QTest::newRow("editor Stop") << int(ID_EDIT_STOP) << true;
        QTest::newRow("editor Pause") << int(ID_EDIT_PAUSE) << true;
    }
    void commandTable()
    {
        QFETCH(int, id);
        QFETCH(bool, available);
        auto dlg = makeWindow();
        // The id must have an entry in the static command table, independent of any window state.
        QVERIFY(CVOXDESKDlg::HasCommandEntry(id));
        QCOMPARE(dlg->IsCommandEnabled(id), available);
        // A tool bar button shows exactly what the table allows.
        dlg->OnKickIdle();
        if (QToolButton* button = dlg->toolBar()->button(id))
            QCOMPARE(button->isEnabled(), available);
    }

    void unavailableCommandsDoNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("unknown id") << 4242;
    }
    void unavailableCommandsDoNothing()
    {
        QFETCH(int, id);
        auto dlg = makeWindow();
        // OnCommand returns false for an id that has no table entry.
        QVERIFY(!dlg->OnCommand(id));
        // The speak mode is only changed when a reading follows.
        QCOMPARE(dlg->m_state.m_nSpeakType, 0);
        QVERIFY(!dlg->m_state.m_bSpeaking);
        // The stored value reads 0, not the default of -1, so the window has saved the mode
        // without changing it.
        QCOMPARE(Profile().GetProfileInt(keys::section::Option, keys::option::SpeakType, -1), 0);
    }

    void speakAndToFileDisabledWhileSpeaking()
    {
        auto dlg = makeWindow();
        // Starting a reading directly on the session makes Speak and To File unavailable, while
        // Close stays available.
        dlg->m_state.startSpeaking(true);
        QVERIFY(!dlg->IsCommandEnabled(ID_SPEAK));
        QVERIFY(!dlg->IsCommandEnabled(ID_TO_FILE));
        QVERIFY(dlg->IsCommandEnabled(ID_CLOSE));
    }

    void readingDisablesItsCommandsUntilItEnds()
    {
        auto dlg = makeWindow();
        QToolButton* close = dlg->toolBar()->button(ID_CLOSE);
        QToolButton* saveAs = dlg->toolBar()->button(ID_SAVE_AS);
        // Turning reading commands off disables Close but not Save As.
        dlg->EnableReadingCommands(false);
        // The idle refresh does not undo what the reading set.
        dlg->OnKickIdle();
        QVERIFY(!close->isEnabled());
        QVERIFY(saveAs->isEnabled());
        dlg->EnableReadingCommands(true);
        dlg->OnKickIdle();
        QVERIFY(close->isEnabled());
        // Enabling never overrides a command that is not available.
        dlg->m_state.startConversion(0, true);
        dlg->OnKickIdle();
        QVERIFY(!dlg->toolBar()->button(ID_TO_FILE)->isEnabled());
        // Finishes the conversion so the window is destroyed in an idle state.
        dlg->m_state.finishConversion();
    }

    void progressIsClamped()
    {
        auto dlg = makeWindow();
        // 250 is shown as 100, the bar's maximum; a value in range, such as 37, is shown as given.
        dlg->SetProgress(250);
        QCOMPARE(dlg->statusBar()->progress()->value(), 100);
        dlg->SetProgress(37);
        QCOMPARE(dlg->statusBar()->progress()->value(), 37);
    }

    void pauseButtonText()
    {
        auto dlg = makeWindow();
        QToolButton* pause = dlg->toolBar()->button(ID_PAUSE);
        QCOMPARE(pause->text(), QStringLiteral("&Pause"));
        // true sets the paused text and false restores it; both keep &P / &R as mnemonics.
        dlg->SetPauseButtonText(true);
        QCOMPARE(pause->text(), QStringLiteral("&Resume"));
        dlg->SetPauseButtonText(false);
        QCOMPARE(pause->text(), QStringLiteral("&Pause"));
    }

    void toolbarButtonsRouteThroughTheTable()
    {
        auto dlg = makeWindow();
        dlg->show();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        // A button click goes through the same table as OnCommand; Exit ends the dialog with
        // Accepted.
        dlg->toolBar()->button(ID_EXIT)->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    }

    void editorCommandsRouteThroughTheTable()
    {
        auto dlg = makeWindow();
        dlg->show();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        // A disabled command from the editor's menu does nothing...
        dlg->m_state.startSpeaking(true);
        // The documents' commandRequested signal is routed through the table, so a command
        // disabled by speaking is ignored.
        Q_EMIT dlg->documents()->commandRequested(ID_EDIT_TO_FILE);
        QVERIFY(!dlg->m_state.m_bToFile);
        // No modal dialog, such as a file dialog, was opened by the ignored command.
        QVERIFY(!QApplication::activeModalWidget());
        dlg->m_state.stop();
        QCOMPARE(finished.count(), 0);
        // ...and anything the table runs is reached the same way.
        Q_EMIT dlg->documents()->commandRequested(ID_QUIT);
        QCOMPARE(finished.count(), 1);
    }

    void closeCommandReachesTheDocuments()
    {
        auto dlg = makeWindow();
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("one"), false);
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), QStringLiteral("two"), false);
        QCOMPARE(dlg->documents()->tabCount(), 2);
        // OnCommand returns true for a handled command; Close takes one of the two tabs.
        QVERIFY(dlg->OnCommand(ID_CLOSE));
        QCOMPARE(dlg->documents()->tabCount(), 1);
    }

    void privateMessages_data()
    {
        QTest::addColumn<int>("message");
        QTest::newRow("tray callback") << int(WM_TRAY_CALLBACK);
        QTest::newRow("band pause") << int(WM_BAND_PAUSE);
        QTest::newRow("band stop") << int(WM_BAND_STOP);
        QTest::newRow("speech events") << int(WM_SAPI5_EVENT);
        QTest::newRow("band voice query") << int(WM_BAND_QUERY_VOICE);
        QTest::newRow("band save confirmation") << int(WM_BAND_CONFIRM_SAVE);
        QTest::newRow("band output query") << int(WM_BAND_QUERY_OUTPUT);
        QTest::newRow("band data") << int(WM_COPYDATA);
    }
    void privateMessages()
    {
        QFETCH(int, message);
        auto dlg = makeWindow();
        // Each private message has an entry in the message map.
        QVERIFY(CVOXDESKDlg::HasMessageEntry(message));
        // While nothing is read, sent or posted, they change nothing.
        QCOMPARE(SendPrivateMessage(dlg.get(), message, 0, 0), qintptr(0));
        PostPrivateMessage(dlg.get(), message, 0, 1);
        // Delivers the posted message now, so its effect, if any, is visible to the checks below.
        QCoreApplication::sendPostedEvents(dlg.get());
        QVERIFY(!dlg->m_state.m_bSpeaking);
        QVERIFY(!dlg->m_state.m_bPaused);
    }

    // ---- speak-mode drop-down

    void speakTypeDropDown_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("speakType");
        QTest::newRow("Speak Entire Document") << int(ID_SPEAKTYPE_ENTIRE) << 0;
        QTest::newRow("Speak From Current Cursor") << int(ID_SPEAKTYPE_CURSOR) << 1;
        QTest::newRow("Speak Selected Text") << int(ID_SPEAKTYPE_SELECTED) << 2;
    }
    void speakTypeDropDown()
    {
        QFETCH(int, id);
        QFETCH(int, speakType);
        // Start from another mode so that every row changes something.
        Profile().WriteProfileInt(keys::section::Option, keys::option::SpeakType,
                                  (speakType + 1) % 3);
        // The window reads the stored mode at construction. Example: for row 2 the stored value is
        // (2 + 1) % 3 = 0.
        auto dlg = makeWindow();
        QCOMPARE(dlg->m_state.m_nSpeakType, (speakType + 1) % 3);
        int readingsStarted = 0;
        // Counts changes made while speaking, to detect any reading that a menu choice might
        // start.
        connect(&dlg->m_state, &ReadingSession::changed, this, [&] {
            if (dlg->m_state.m_bSpeaking)
                ++readingsStarted;
        });

        QMenu* menu = dlg->toolBar()->speakTypeMenu();
        QCOMPARE(dlg->toolBar()->speakArrow()->menu(), menu);
        // The arrow works while Speak itself is not available.
        QVERIFY(dlg->toolBar()->speakArrow()->isEnabled());
        QAction* chosen = nullptr;
        // Emitted by hand so the check marks are refreshed without opening the menu.
        Q_EMIT menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            // Exactly the action for the stored mode is checked. This relies on the three
            // drop-down ids being consecutive, starting at ID_SPEAKTYPE_ENTIRE.
            QCOMPARE(action->isChecked(),
                     action->data().toInt() == ID_SPEAKTYPE_ENTIRE + (speakType + 1) % 3);
            if (action->data().toInt() == id)
                chosen = action;
        }
        QVERIFY(chosen);
        // The choice changes the mode in memory and in the settings file, but starts no reading.
        chosen->trigger();

        QCOMPARE(dlg->m_state.m_nSpeakType, speakType);
        QCOMPARE(Profile().GetProfileInt(keys::section::Option, keys::option::SpeakType, -1),
                 speakType);
        QVERIFY(!dlg->m_state.m_bSpeaking);
        QVERIFY(!dlg->m_state.m_bReadNextPending);
        QCOMPARE(readingsStarted, 0);
        // The radio mark follows the choice the next time the menu opens.
        Q_EMIT menu->aboutToShow();
        for (QAction* action : menu->actions())
            QCOMPARE(action->isChecked(), action == chosen);
        // And the next start takes it up again.
        dlg.reset();
        // A new window reads the saved mode, so the choice persists across starts.
        QCOMPARE(makeWindow()->m_state.m_nSpeakType, speakType);
    }

    // ---- status bar

    void statusBarFirstTexts()
    {
        auto dlg = makeWindow();
        StatusBar* bar = dlg->statusBar();
        // These texts are shown only until the first idle refresh.
        QCOMPARE(bar->text(0), QStringLiteral("Dialog / StatusBar / Toolbar"));
        QCOMPARE(bar->text(1), QStringLiteral("Example"));
        QCOMPARE(bar->text(2), QStringLiteral("00:00:00"));
        // The event loop's idle moment replaces them without any call. (qWait
        // never lets the loop block, so it would not show that moment.)
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        // A real event loop blocks while waiting, so the idle moment occurs and refreshes both
        // parts.
        loop.exec();
        QCOMPARE(bar->text(1), QStringLiteral("Ready"));
        QCOMPARE(bar->text(0), QStringLiteral("Total opened document: 0"));
    }

    void readingStateText_data()
    {
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("clip");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QString>("text");
        QTest::newRow("idle") << false << false << false << false << false << "Ready";
        // Converting alone leaves part 1 showing whatever text the conversion set.
        QTest::newRow("converting keeps its own text")
            << false << false << false << false << true << "converting 12%";
        // Paused wins over the clipboard flag, and speaking wins over converting.
        QTest::newRow("paused") << true << true << true << false << false << "Pause...";
        QTest::newRow("clipboard")
            << true << false << true << false << false << "Reading Clipboard...";
        QTest::newRow("alarm") << true << false << false << true << false << "Speaking Alarm...";
        QTest::newRow("document") << true << false << false << false << false << "Speaking...";
        QTest::newRow("document while converting")
            << true << false << false << false << true << "Speaking...";
    }
    void readingStateText()
    {
        QFETCH(bool, speaking);
        QFETCH(bool, paused);
        QFETCH(bool, clip);
        QFETCH(bool, alarm);
        QFETCH(bool, toFile);
        QFETCH(QString, text);
        auto dlg = makeWindow();
        // Sets the conversion's text first, so rows that change nothing show whether part 1 is
        // kept.
        dlg->statusBar()->SetText(1, QStringLiteral("converting 12%"));
        enterState(dlg->m_state, speaking, paused, clip, alarm, toFile);
        // The window's first look at the session, queued at its creation.
        QCoreApplication::sendPostedEvents(dlg.get(), QEvent::MetaCall);
        QCOMPARE(dlg->statusBar()->text(1), text);
    }

    void documentCountSkipsEmptyFirstDocument()
    {
        auto dlg = makeWindow();
        DocumentList* docs = dlg->documents();
        // Two documents give a count of 2.
        docs->AddDocument(QStringLiteral("Untitled"), QStringLiteral("first"), false);
        docs->AddDocument(QStringLiteral("Untitled"), QStringLiteral("second"), false);
        dlg->OnKickIdle();
        QCOMPARE(dlg->statusBar()->text(0), QStringLiteral("Total opened document: 2"));
        // Empty the first document by hand, then open a third.
        docs->entries().front().editor->setPlainText(QString());
        docs->AddDocument(QStringLiteral("Untitled"), QStringLiteral("third"), false);
        QCOMPARE(docs->tabCount(), 3);
        dlg->OnKickIdle();
        // Three tabs still count as 2, because the empty first document is left out of the count.
        QCOMPARE(dlg->statusBar()->text(0), QStringLiteral("Total opened document: 2"));
    }

    // ---- timer

    void timerStepsRunInOrder()
    {
        auto dlg = makeWindow();
        DocumentList* docs = dlg->documents();
        docs->AddDocument(QStringLiteral("Untitled"), QStringLiteral("One."), false);
        docs->AddDocument(QStringLiteral("Untitled"), QStringLiteral("Two."), false);
        // Selects the next-to-last tab, so that a following document exists to be read next.
        docs->setCurrentDocument(docs->tabCount() - 2);
        // Marks the reading of the current document as ended, so the timer's read-next step has
        // work to do.
        dlg->m_state.requestDocumentReading(); // a reading of it has ended
        QStringList steps;
        QString timeSeenByClock;
        // The read-next step starts a reading; the same tick counts it.
        connect(&dlg->m_state, &ReadingSession::changed, this, [&] {
            if (dlg->m_state.m_bSpeaking && !steps.contains(QStringLiteral("read next 1")))
                steps << QStringLiteral("read next 1");
        });
        // The clock records its turn and the elapsed-time text it sees at that moment.
        dlg->talkingClock()->setClock([&] {
            steps << QStringLiteral("clock");
            timeSeenByClock = dlg->statusBar()->text(2);
            return QTime(10, 1, 0); // no minute to announce
        });
        dlg->OnTimer();
        // In one tick, read-next runs before the clock.
        QCOMPARE(steps, (QStringList{QStringLiteral("read next 1"), QStringLiteral("clock")}));
        // The reading started earlier in the same tick, so the second is counted, and the display
        // shows 00:00:01 before the clock runs.
        QCOMPARE(dlg->m_nElapsedSec, 1);
        QCOMPARE(timeSeenByClock, QStringLiteral("00:00:01"));
        // Stops the reading so the second half starts idle.
        dlg->OnCommand(ID_STOP);

        // General/ReadNextDoc is read at every tick.
        Profile().WriteProfileInt(keys::section::General, keys::general::ReadNextDoc, 0);
        // Same setup as before, but with ReadNextDoc now set to 0.
        docs->setCurrentDocument(docs->tabCount() - 2);
        dlg->m_state.requestDocumentReading();
        steps.clear();
        dlg->OnTimer();
        // With ReadNextDoc at 0 only the clock runs, showing that the setting is read afresh on
        // each tick.
        QCOMPARE(steps, QStringList{QStringLiteral("clock")});
        QVERIFY(!dlg->m_state.m_bSpeaking);
    }

    void timerRunsOnItsOwn()
    {
        auto dlg = makeWindow();
        // A non-zero id means the timer was started at construction.
        QVERIFY(dlg->m_nTimerId != 0);
        int ticks = 0;
        dlg->talkingClock()->setClock([&] {
            ++ticks;
            return QTime::currentTime();
        });
        // At least one tick must arrive within 2.5 seconds, with no call from the test.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1, 2500);
    }

    void elapsedTime_data()
    {
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("shown");
        // Each row starts at 3599 s with "00:59:59" on show.
        QTest::newRow("reading counts") << true << false << false << false << 3600 << "01:00:00";
        QTest::newRow("paused holds") << true << true << false << false << 3599 << "00:59:59";
        QTest::newRow("announcement holds") << true << false << true << false << 3599 << "00:59:59";
        QTest::newRow("conversion counts") << false << false << false << true << 3600 << "01:00:00";
        QTest::newRow("idle resets, display stays")
            << false << false << false << false << 0 << "00:59:59";
    }
    void elapsedTime()
    {
        QFETCH(bool, speaking);
        QFETCH(bool, paused);
        QFETCH(bool, alarm);
        QFETCH(bool, toFile);
        QFETCH(int, after);
        QFETCH(QString, shown);
        auto dlg = makeWindow();
        // Starting at one second before the hour shows the rollover of the displayed text.
        dlg->m_nElapsedSec = 3599;
        dlg->statusBar()->SetText(2, QStringLiteral("00:59:59"));
        enterState(dlg->m_state, speaking, paused, false, alarm, toFile);
        dlg->OnTimer();
        QCOMPARE(dlg->m_nElapsedSec, after);
        QCOMPARE(dlg->statusBar()->text(2), shown);
    }

    // ---- sliders

    void sliderValueLabels_data()
    {
        QTest::addColumn<int>("sliderId");
        QTest::addColumn<bool>("speaking");
        QTest::newRow("speed, idle") << int(IDC_SPEED_SLIDER) << false;
        QTest::newRow("speed, reading") << int(IDC_SPEED_SLIDER) << true;
        QTest::newRow("pitch, reading") << int(IDC_PITCH_SLIDER) << true;
        QTest::newRow("volume, reading") << int(IDC_VOLUME_SLIDER) << true;
    }
    void sliderValueLabels()
    {
        QFETCH(int, sliderId);
        QFETCH(bool, speaking);
        auto dlg = makeWindow();
        dlg->show();
        VoiceControls& v = dlg->voiceControls();
        // The pitch slider is given a range and a value here so it can be moved like the others.
        v.sliderPitch->setEnabled(true);
        v.sliderPitch->setRange(50, 300);
        v.sliderPitch->setValue(100);
        QSlider* slider = sliderId == IDC_PITCH_SLIDER   ? v.sliderPitch
                          : sliderId == IDC_SPEED_SLIDER ? v.sliderSpeed
                                                         : v.sliderVolume;
        auto shownValue = [&] {
            return sliderId == IDC_PITCH_SLIDER   ? v.pitchValue->text()
                   : sliderId == IDC_SPEED_SLIDER ? v.speedValue->text()
                                                  : v.volumeValue->text();
        };
        QList<QPair<int, int>> applied;
        // Records each value applied to the voice, in order.
        connect(dlg.get(), &CVOXDESKDlg::sliderValueApplied, this,
                [&](int id, int value) { applied.append({id, value}); });
        if (speaking)
            dlg->m_state.startSpeaking(true);

        // While the thumb is dragged the label follows it; nothing is applied.
        slider->setSliderDown(true);
        // While the slider is held down, moving the position updates the label, but nothing is
        // applied yet.
        slider->setSliderPosition(slider->minimum() + 3);
        QCOMPARE(shownValue(), QString::number(slider->minimum() + 3));
        QVERIFY(applied.isEmpty());
        // At the end of the drag the slider's own value is applied, when reading.
        slider->setSliderDown(false);
        // Releasing the slider applies its value once, and only while reading; this is the first
        // recorded entry.
        QCOMPARE(shownValue(), QString::number(slider->value()));
        // A keyboard step ends at once.
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // A single keyboard step moves the slider one place, to minimum + 4, and is applied at
        // once.
        QTRY_COMPARE(shownValue(), QString::number(slider->minimum() + 4));
        // So does a turn of the mouse wheel.
        QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A wheel turn changes the value away from minimum + 4, and that new value is applied as
        // well.
        QApplication::sendEvent(slider, &wheel);
        QTRY_COMPARE(shownValue(), QString::number(slider->value()));
        QVERIFY(slider->value() != slider->minimum() + 4);
        if (speaking) {
            // Three applies occur, in order: the end of the drag, the key step, and the wheel.
            QTRY_COMPARE(applied.size(), 3);
            QCOMPARE(applied.at(0), qMakePair(sliderId, slider->minimum() + 3));
            QCOMPARE(applied.at(1), qMakePair(sliderId, slider->minimum() + 4));
            QCOMPARE(applied.at(2), qMakePair(sliderId, slider->value()));
        } else {
            // Gives a deferred apply time to arrive; while idle, none may arrive.
            QTest::qWait(20);
            QVERIFY(applied.isEmpty());
        }
    }

    // ---- layout

    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("dialog size") << 642 << 546;
        QTest::newRow("enlarged") << 1000 << 800;
        QTest::newRow("shrunk") << 500 << 400;
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        auto dlg = makeWindow();
        dlg->resize(width, height);
        dlg->show();
        QTRY_COMPARE(dlg->size(), QSize(width, height));
        // The first row below the tool bar; the voice row is placed relative to it.
        const int toolbarBottom = dlg->toolBar()->geometry().bottom() + 1;
        QCOMPARE(dlg->toolBar()->y(), 0);
        QVERIFY2(toolbarBottom + 11 + 26 <= 100, "voice row must end above the tab area");
        // Each control's x position, and its y offset below the tool bar. Example: the voice label
        // sits at (15, toolbarBottom + 17).
        const struct
        {
            int id;
            int left;
            int offset;
        } row[] = {
            {IDC_VOICE_LABEL, 15, 17},  {IDC_VOICE_COMBO, 52, 15},   {IDC_PITCH_LABEL, 254, 13},
            {IDC_PITCH_UNIT, 257, 23},  {IDC_PITCH_SLIDER, 287, 11}, {IDC_PITCH_VALUE, 382, 17},
            {IDC_SPEED_LABEL, 452, 11}, {IDC_SPEED_UNIT, 436, 23},   {IDC_SPEED_SLIDER, 506, 11},
            {IDC_SPEED_VALUE, 596, 17},
        };
        for (const auto& c : row) {
            // Controls are found by the object name "control" followed by the decimal id.
            auto* w = dlg->findChild<QWidget*>(QStringLiteral("control%1").arg(c.id));
            QVERIFY2(w, qPrintable(QString::number(c.id)));
            QVERIFY(w->isVisible());
            QCOMPARE(w->pos(), QPoint(c.left, toolbarBottom + c.offset));
        }
        const int statusHeight = dlg->statusBar()->height();
        // The status bar spans the full width along the bottom.
        QCOMPARE(dlg->statusBar()->geometry(),
                 QRect(0, height - statusHeight, width, statusHeight));
        // The document area starts at y = 100 with a 5 px margin on each side. Example: at width
        // 642 it is 632 wide and ends at the top of the status bar.
        QCOMPARE(dlg->documents()->geometry(),
                 QRect(5, 100, width - 10, height - statusHeight - 100));
        // Status parts end at 180, 340 and 400; the progress bar covers part 3.
        StatusBar* bar = dlg->statusBar();
        QCOMPARE(bar->partRect(0).right() + 1, 180);
        QCOMPARE(bar->partRect(1).right() + 1, 340);
        QCOMPARE(bar->partRect(2).right() + 1, 400);
        // Part 3 reaches to within 30 px of the right edge, and the progress bar, ranging from 0
        // to 100, fills it exactly.
        QVERIFY(bar->partRect(3).right() + 1 > width - 30);
        QCOMPARE(bar->progress()->geometry(), bar->partRect(3));
        QCOMPARE(bar->progress()->minimum(), 0);
        QCOMPARE(bar->progress()->maximum(), 100);
    }

    void hiddenControlsExistButAreNotShown()
    {
        auto dlg = makeWindow();
        dlg->show();
        // The volume controls and the min/max labels exist under their object names, but stay
        // hidden after show().
        for (const int id :
             {IDC_VOLUME_LABEL, IDC_VOLUME_SLIDER, IDC_VOLUME_UNIT, IDC_VOLUME_VALUE, IDC_PITCH_MIN,
              IDC_PITCH_MAX, IDC_SPEED_MIN, IDC_SPEED_MAX, IDC_VOLUME_MIN, IDC_VOLUME_MAX}) {
            auto* w = dlg->findChild<QWidget*>(QStringLiteral("control%1").arg(id));
            QVERIFY2(w, qPrintable(QString::number(id)));
            QVERIFY(!w->isVisible());
        }
    }

    // ---- showing, hidden start, keys

    void firstShowGivesTabControlFocus()
    {
        auto dlg = makeWindow();
        // Cleared by the first show(), which also moves focus to the tab bar; the focus change is
        // polled.
        QVERIFY(dlg->m_bFirstShowPending);
        dlg->show();
        QVERIFY(!dlg->m_bFirstShowPending);
        QVERIFY(dlg->windowTitle() == QStringLiteral("Tellwick"));
        QTRY_VERIFY(qobject_cast<QTabBar*>(QApplication::focusWidget()));
    }

    void hiddenStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        // The switch must start with '/', in any letter case. A file on the command line cancels
        // the hidden start.
        QTest::newRow("/minimize") << QStringList{QStringLiteral("/minimize")} << true;
        QTest::newRow("/MINIMIZE") << QStringList{QStringLiteral("/MINIMIZE")} << true;
        QTest::newRow("-minimize") << QStringList{QStringLiteral("-minimize")} << false;
        QTest::newRow("with a file")
            << QStringList{QStringLiteral("/minimize"), QStringLiteral("a.txt")} << false;
    }
    void hiddenStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        auto dlg = makeWindow(arguments);
        QCOMPARE(dlg->m_bStartHidden, hidden);
        // On a hidden start, both show() and showNormal() leave the window hidden, and the
        // first-show step stays pending.
        dlg->show();
        dlg->showNormal();
        QCOMPARE(dlg->isVisible(), !hidden);
        QCOMPARE(dlg->m_bFirstShowPending, hidden);
        // "Show Main Window" from the tray ends a hidden start and shows it.
        dlg->OnCommand(ID_SHOW_MAIN_WINDOW);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->m_bStartHidden);
        QVERIFY(!dlg->m_bFirstShowPending);
    }

    void hiddenRunEndsOnExit()
    {
        auto dlg = makeWindow({QStringLiteral("/minimize")});
        // Runs inside DoModal's loop while the window is still hidden.
        QTimer::singleShot(50, dlg.get(), [&] {
            QVERIFY(!dlg->isVisible());
            dlg->OnCommand(ID_EXIT);
        });
        // Should the command fail to end the run, this ends it with another result.
        QTimer::singleShot(5000, dlg.get(), [&] { dlg->done(-1); });
        // Exit ends the hidden run with Accepted, leaves the window hidden, and stops the timer.
        QCOMPARE(dlg->DoModal(), int(QDialog::Accepted));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->m_nTimerId, 0);
    }

    void keysEndTheDialog_data()
    {
        QTest::addColumn<bool>("inEditor");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("result"); // -1: the dialog goes on
        // Escape rejects the dialog, Return and keypad Enter accept it, and Return in a read-only
        // editor ends nothing.
        QTest::newRow("Escape on the tab control")
            << false << int(Qt::Key_Escape) << 0 << int(QDialog::Rejected);
        QTest::newRow("Enter on the tab control")
            << false << int(Qt::Key_Return) << 0 << int(QDialog::Accepted);
        QTest::newRow("keypad Enter on the tab control")
            << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(QDialog::Accepted);
        QTest::newRow("Enter in the read-only editor") << true << int(Qt::Key_Return) << 0 << -1;
    }
    void keysEndTheDialog()
    {
        QFETCH(bool, inEditor);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, result);
        auto dlg = makeWindow();
        dlg->show();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        QWidget* target = inEditor
                              ? static_cast<QWidget*>(dlg->documents()->entries().front().editor)
                              : dlg->documents()->findChild<QTabBar*>();
        QVERIFY(target);
        target->setFocus();
        // The editor becomes read-only after taking focus, before the key is sent.
        if (inEditor)
            dlg->documents()->entries().front().editor->setReadOnly(true);
        QTest::keyClick(target, static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        if (result < 0) {
            QCOMPARE(finished.count(), 0);
            QVERIFY(dlg->isVisible());
        } else {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).toInt(), result);
        }
    }

    // The close box hides the window while it resides in the tray
    // (tst_mainwindow_speech follows General/ResidesTray both ways); Exit
    // never asks the tray: it ends the program either way.
    void exitEndsWhileTheCloseBoxHides()
    {
        // Written before the window is built, so the window starts in tray mode.
        Profile().WriteProfileInt(keys::section::General, keys::general::ResidesTray, 1);
        auto dlg = makeWindow();
        dlg->show();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        // With ResidesTray set, the close box hides the window without ending the dialog.
        dlg->close();
        QCOMPARE(finished.count(), 0);
        QVERIFY(!dlg->isVisible());
        dlg->show();
        // Exit ends the dialog with Accepted, even though the close box only hides it.
        dlg->OnCommand(ID_EXIT);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        QVERIFY(!dlg->isVisible());
    }

    // ---- help and links

    void helpOpensTheManual()
    {
        UrlCatcher catcher;
        // Sends openUrl calls for file URLs to the catcher instead of the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        auto dlg = makeWindow();
        QVERIFY(dlg->OnCommand(ID_HELP));
        // Removed before the checks, so a failing check leaves no handler behind for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.size(), 1);
        QVERIFY(catcher.urls.front().isLocalFile());
        // Exactly one local file was opened: the manual's index page.
        QVERIFY(catcher.urls.front().toLocalFile().endsWith(QStringLiteral("/help/index.html")));
    }

    void linkLabelOpensItsAddress()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
        HyperlinkLabel link(QStringLiteral("support"), QUrl(QStringLiteral("mailto:a@b.example")));
        link.show();
        // One click opens the label's address exactly once.
        QTest::mouseClick(&link, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:a@b.example"))});
    }

    void aboutCommandRunsTheAboutBox()
    {
        auto dlg = makeWindow();
        dlg->show();
        QString seenTitle;
        // OnCommand blocks in the about box's modal loop; this zero-delay timer runs inside that
        // loop, records the box's name and accepts it.
        QTimer::singleShot(0, dlg.get(), [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            seenTitle = box->objectName();
            static_cast<QDialog*>(box)->accept();
        });
        QVERIFY(dlg->OnCommand(ID_ABOUT));
        QCOMPARE(seenTitle, QStringLiteral("CAboutDialog"));
    }

    // ---- release

    void destroyReleasesInOrder()
    {
        auto dlg = makeWindow();
        int ticks = 0;
        dlg->talkingClock()->setClock([&] {
            ++ticks;
            return QTime::currentTime();
        });
        // QPointer becomes null when its object is deleted, which shows what DestroyWindow
        // released.
        QPointer<DocumentList> docs = dlg->documents();
        QPointer<MainToolBar> toolbar = dlg->toolBar();
        QPointer<StatusBar> status = dlg->statusBar();
        // Deletes the documents, tool bar and status bar, and stops the timer.
        dlg->DestroyWindow();
        QVERIFY(docs.isNull());
        QVERIFY(toolbar.isNull());
        QVERIFY(status.isNull());
        QCOMPARE(dlg->m_nTimerId, 0);
        // No timer tick and no idle refresh reaches the released parts.
        QTest::qWait(1300);
        QCOMPARE(ticks, 0);
        // A repeated call finds nothing left to release.
        dlg->DestroyWindow(); // a second call does nothing
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
