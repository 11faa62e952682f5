// The reading session in the main window: every transition announces one
// change, and the status line, the tool bar and the tray menu follow it
// without any idle refresh.

#include "app/mainwindow/CTrayIcon.h"
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/MainToolBar.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "platform/settings/Profile.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

using namespace tw;

namespace {

using Step = std::function<void(ReadingSession&)>;

// Maps each row name to one ReadingSession call. The table is static, so it is built once, and
// at() throws std::out_of_range for an unknown name.
const std::map<QString, Step>& steps()
{
    static const std::map<QString, Step> table = {
        {QStringLiteral("speak"), [](ReadingSession& s) { s.startSpeaking(true); }},
        {QStringLiteral("pause"), [](ReadingSession& s) { s.pause(); }},
        {QStringLiteral("resume"), [](ReadingSession& s) { s.resume(); }},
        {QStringLiteral("stop"), [](ReadingSession& s) { s.stop(); }},
        {QStringLiteral("end of speech"), [](ReadingSession& s) { s.finishSpeaking(true); }},
        {QStringLiteral("failure"), [](ReadingSession& s) { s.failToSpeak(); }},
        {QStringLiteral("clipboard read"),
         [](ReadingSession& s) { s.requestClipboardReading(QStringLiteral("Copied text")); }},
        {QStringLiteral("alarm"), [](ReadingSession& s) { s.requestAlarm(20); }},
        {QStringLiteral("to file"), [](ReadingSession& s) { s.startConversion(40, true); }},
        {QStringLiteral("to file: WAV written"), [](ReadingSession& s) { s.endConversionWav(); }},
        {QStringLiteral("to file: encoding"), [](ReadingSession& s) { s.startEncoding(); }},
        {QStringLiteral("to file ended"), [](ReadingSession& s) { s.finishConversion(); }},
        {QStringLiteral("hand over to file"), [](ReadingSession& s) { s.handOverToFile(); }},
        {QStringLiteral("voice switch"), [](ReadingSession& s) { s.startEngineSwitch(); }},
        {QStringLiteral("voice switched"), [](ReadingSession& s) { s.finishEngineSwitch(); }},
    };
    return table;
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Lists the set flags in the fixed order of named, so expected strings follow that order. For
// example, speaking, paused and clip give "speaking paused clip".
QString flags(const ReadingSession& s)
{
    QStringList set;
    // Each pair holds a reference to one of the session's bools, so its current value is read.
    const std::pair<const bool&, const char*> named[] = {
        {s.m_bSpeaking, "speaking"},     {s.m_bPaused, "paused"},
        {s.m_bReadingClip, "clip"},      {s.m_bSpeakingAlarm, "alarm"},
        {s.m_bToFile, "toFile"},         {s.m_bFileCancelled, "cancelled"},
        {s.m_bSwitchingEngine, "switching"},
    };
    for (const auto& [value, name] : named)
        if (value)
            set << QString::fromLatin1(name);
    return set.join(QLatin1Char(' '));
}

// For example, an idle window gives "Speak:on ToFile:on Options:on &Pause".
QString toolBarState(CVOXDESKDlg& dlg)
{
    MainToolBar* bar = dlg.toolBar();
    return QStringLiteral("Speak:%1 ToFile:%2 Options:%3 %4")
        .arg(onOff(bar->button(ID_SPEAK)->isEnabled()), onOff(bar->button(ID_TO_FILE)->isEnabled()),
             onOff(bar->button(ID_OPTIONS)->isEnabled()), bar->button(ID_PAUSE)->text());
}

QString trayState(CVOXDESKDlg& dlg)
{
    // A fresh menu is built on each call and deleted on return. It shows what the tray would offer
    // at this moment.
    const std::unique_ptr<QMenu> menu = dlg.trayIcon()->CreateMenu();
    const auto item = [&](int id) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->data().toInt() == id)
                return action;
        return nullptr;
    };
    // The speak items, Convert and Read clipboard go grey together.
    QString speak = onOff(item(ID_SPEAK)->isEnabled());
    // If any of these four items differs from Speak, the speak part becomes "mixed". No expected
    // string holds "mixed", so such a row fails.
    for (int id : {ID_EDIT_SPEAK_CURSOR, ID_EDIT_SPEAK_SELECTED, ID_TO_FILE, ID_READ_CLIPBOARD})
        if (item(id)->isEnabled() != item(ID_SPEAK)->isEnabled())
            speak = QStringLiteral("mixed");
    return QStringLiteral("Speak:%1 Options:%2 %3")
        .arg(speak, onOff(item(ID_OPTIONS)->isEnabled()), item(ID_PAUSE)->text());
}

} // namespace

class TestReadingSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(Profile().fileName()); }

    void transitions_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("transition");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("status"); // "(kept)": what was shown stays
        QTest::addColumn<QString>("toolBar");
        QTest::addColumn<QString>("tray");

        // The expected tool bar and tray strings for the shared states. The tray's Pause text has
        // no "&", unlike the tool button.
        const QString idleBar = QStringLiteral("Speak:on ToFile:on Options:on &Pause");
        const QString idleTray = QStringLiteral("Speak:on Options:on Pause");
        const QString readingBar = QStringLiteral("Speak:off ToFile:off Options:on &Pause");
        const QString readingTray = QStringLiteral("Speak:off Options:on Pause");
        const QString pausedBar = QStringLiteral("Speak:off ToFile:off Options:on &Resume");
        const QString pausedTray = QStringLiteral("Speak:off Options:on Resume");
        // While converting, the tool bar's Speak stays on but the tray's speak items go off, so
        // the two strings differ.
        const QString convertingBar = QStringLiteral("Speak:on ToFile:off Options:off &Pause");
        const QString convertingTray = QStringLiteral("Speak:off Options:off Pause");
        const QStringList none;
        const QStringList speaking{QStringLiteral("speak")};
        const QStringList paused{QStringLiteral("speak"), QStringLiteral("pause")};
        const QStringList clip{QStringLiteral("clipboard read")};
        const QStringList converting{QStringLiteral("to file")};

        QTest::newRow("speak") << none << "speak" << 1 << "speaking" << "Speaking..."
                               << readingBar << readingTray;
        QTest::newRow("pause") << speaking << "pause" << 1 << "speaking paused" << "Pause..."
                               << pausedBar << pausedTray;
        // Pause with nothing being read changes nothing: zero signals, no flags, and the status
        // left as it was.
        QTest::newRow("pause with nothing read") << none << "pause" << 0 << "" << "(kept)"
                                                 << idleBar << idleTray;
        QTest::newRow("resume") << paused << "resume" << 1 << "speaking" << "Speaking..."
                                << readingBar << readingTray;
        QTest::newRow("stop") << speaking << "stop" << 1 << "" << "Ready" << idleBar << idleTray;
        QTest::newRow("stop while paused")
            << paused << "stop" << 1 << "" << "Ready" << idleBar << idleTray;
        QTest::newRow("end of speech")
            << speaking << "end of speech" << 1 << "" << "Ready" << idleBar << idleTray;
        // A clipboard request only sets clip; speaking begins with the next speak, as the
        // following row shows.
        QTest::newRow("clipboard read")
            << none << "clipboard read" << 1 << "clip" << "Ready" << idleBar << idleTray;
        QTest::newRow("clipboard read starts")
            << clip << "speak" << 1 << "speaking clip" << "Reading Clipboard..." << readingBar
            << readingTray;
        QTest::newRow("clipboard reading paused")
            << clip + speaking << "pause" << 1 << "speaking paused clip" << "Pause..." << pausedBar
            << pausedTray;
        QTest::newRow("clipboard reading ends")
            << clip + speaking << "end of speech" << 1 << "" << "Ready" << idleBar << idleTray;
        QTest::newRow("clipboard read refused")
            << clip << "failure" << 1 << "" << "Ready" << idleBar << idleTray;
        QTest::newRow("alarm starts")
            << QStringList{QStringLiteral("alarm")} << "speak" << 1 << "speaking alarm"
            << "Speaking Alarm..." << readingBar << readingTray;
        QTest::newRow("alarm refused") << QStringList{QStringLiteral("alarm")} << "failure" << 1
                                       << "" << "Ready" << idleBar << idleTray;
        QTest::newRow("to file") << none << "to file" << 1 << "toFile" << "(kept)"
                                 << convertingBar << convertingTray;
        // Speak on the tool bar goes off too while the voice reads the document for the
        // conversion.
        QTest::newRow("to file: the voice reads the document")
            << converting << "speak" << 1 << "speaking toFile" << "Speaking..."
            << QStringLiteral("Speak:off ToFile:off Options:off &Pause") << convertingTray;
        QTest::newRow("to file: the document goes to the file")
            << converting + speaking << "hand over to file" << 1 << "toFile" << "(kept)"
            << convertingBar << convertingTray;
        QTest::newRow("to file: WAV written") << converting << "to file: WAV written" << 1 << ""
                                              << "Ready" << idleBar << idleTray;
        QTest::newRow("to file: encoding")
            << converting + QStringList{QStringLiteral("to file: WAV written")}
            << "to file: encoding" << 1 << "toFile" << "(kept)" << convertingBar << convertingTray;
        QTest::newRow("to file ended")
            << converting << "to file ended" << 1 << "" << "Ready" << idleBar << idleTray;
        QTest::newRow("to file cancelled")
            << converting << "stop" << 1 << "cancelled" << "Ready" << idleBar << idleTray;
        // A new conversion clears the cancelled flag left by the previous Stop.
        QTest::newRow("next conversion after a cancelled one")
            << converting + QStringList{QStringLiteral("stop")} << "to file" << 1 << "toFile"
            << "(kept)" << convertingBar << convertingTray;
        QTest::newRow("voice switch")
            << none << "voice switch" << 1 << "switching" << "Ready" << idleBar << idleTray;
        QTest::newRow("voice switched") << QStringList{QStringLiteral("voice switch")}
                                        << "voice switched" << 1 << "" << "Ready" << idleBar
                                        << idleTray;
    }
    void transitions()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, transition);
        QFETCH(int, changes);
        QFETCH(QString, flags);
        QFETCH(QString, status);
        QFETCH(QString, toolBar);
        QFETCH(QString, tray);
        // The window is built with an empty argument list; its m_state is the session under test.
        CVOXDESKDlg dlg({});
        ReadingSession& session = dlg.m_state;
        // The before steps run before the spy exists, so their signals are not counted.
        for (const QString& step : before)
            steps().at(step)(session);
        // No idle refresh may stand in for the window's reaction.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            disconnect(dispatcher, nullptr, &dlg, nullptr);
        const QString shown = QStringLiteral("shown before");
        // A marker text lets the "(kept)" rows show that the status line was not rewritten.
        dlg.statusBar()->SetText(1, shown);
        QSignalSpy changed(&session, &ReadingSession::changed);

        steps().at(transition)(session);
        // Every row expects one changed signal, except a no-op transition, which expects none.
        QCOMPARE(changed.count(), changes);
        QCOMPARE(::flags(session), flags);
        QCOMPARE(dlg.statusBar()->text(1), status == QLatin1String("(kept)") ? shown : status);
        QCOMPARE(toolBarState(dlg), toolBar);
        QCOMPARE(trayState(dlg), tray);
    }

    // An open tray menu follows the reading too.
    void openTrayMenuFollows()
    {
        CVOXDESKDlg dlg({});
        QMenu* open = nullptr;
        // The lambda expects the tray menu to be the active popup when it runs. The check after
        // OnRightButtonDown requires that the lambda did run.
        QTimer::singleShot(0, &dlg, [&] {
            open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(open);
            // Speaking and then pausing while the menu is already open means the existing items
            // must update in place.
            dlg.m_state.startSpeaking(true);
            dlg.m_state.pause();
            QStringList texts;
            for (QAction* action : open->actions())
                if (action->data().toInt() == ID_PAUSE || action->data().toInt() == ID_SPEAK)
                    texts << action->text() + QLatin1Char(':') + onOff(action->isEnabled());
            // In this test the session was only started and paused, with no document being read,
            // yet the tray shows Speak Entire Document greyed out and Resume enabled.
            QCOMPARE(texts, (QStringList{QStringLiteral("Speak Entire Document:off"),
                                         QStringLiteral("Resume:on")}));
            open->close();
        });
        dlg.trayIcon()->OnRightButtonDown(QPoint(10, 10));
        // open is set only inside the lambda, so this check fails if the popup never ran the event
        // loop.
        QVERIFY(open);
    }
};

QTEST_MAIN(TestReadingSession)
#include "tst_readingsession.moc"
