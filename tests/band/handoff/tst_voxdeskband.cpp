// The main window's side of the band, with a real lumbra: lumbra finds this
// window on the hand-off socket and hands over pages, speech and the band's
// settings, as the band does in protected mode and for "Lunch Main Program".

#include "../host/LumbraProcess.h"

#include "app/mainwindow/VOXDESKDlg.h"
#include "band/handoff/HandoffClient.h"
#include "band/handoff/HandoffServer.h"
#include "documents/widgets/CDocTabCtrl.h"
#include "band/handoff/HandoffSocket.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"
#include "speech/engine/CSpeechEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QSettings>
#include <QTabWidget>
#include <QThread>

using namespace tw;

namespace {

// Labels exactly as the voice list shows them; the tests compare them as they stand, so letter
// case and the bracketed suffix both matter.
const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
const QString kKal = QStringLiteral("Kal (SAPI4)");

// Opens the band's own native settings store for this user, so the tests can read and write its
// keys directly to see what lumbra and the main window stored.
QSettings bandStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varrow"),
                     QStringLiteral("Bandlet"));
}

// lumbra's waits block it, not this thread, whose loop serves the window.
QJsonObject waitFor(LumbraProcess& host, const QString& type, int ms = 30000)
{
    QJsonObject got;
    QElapsedTimer clock;
    clock.start();
    // Each pass gives the dialog's loop up to 20 ms, then reads lumbra's output for up to 20 ms.
    // This repeats until a message of the type arrives or ms run out. On time-out the result is an
    // empty object, so the callers' checks on its fields fail.
    while (got.isEmpty() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        got = host.waitFor(type, 20);
    }
    return got;
}

// Starts lumbra and says hello, and is true only when the hello reply carries ready. The reply is
// awaited with the local waitFor so that the window can accept lumbra's connection meanwhile.
bool startHost(LumbraProcess& host, bool protectedMode)
{
    if (!host.start())
        return false;
    host.request(band::msg::Hello, {{QStringLiteral("v"), 1}, {QStringLiteral("protectedMode"), protectedMode}});
    return waitFor(host, band::msg::Hello).value(QStringLiteral("ready")).toBool();
}

// Text of the current tab's editor, or an empty string when there is no current document.
QString currentDocumentText(CVOXDESKDlg& dlg)
{
    DocEntry* entry = dlg.documents()->FindCurrentDocument();
    return entry ? entry->editor->toPlainText() : QString();
}

} // namespace

// Each test builds its own main window and its own lumbra, so one window per test serves the
// hand-off socket.
class tst_VoxdeskBand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newDocumentRevealsHiddenWindow_data();
    void newDocumentRevealsHiddenWindow();
    void speakTextUsesBandVoice();
    void voiceQueryCreatesKey();
    void outputQueryAndStore();
    void confirmSaveDoesNothing();
};

void tst_VoxdeskBand::init()
{
    // Runs before every test. It clears the band's store and writes the clearing out, so keys
    // stored by one test are not seen by the next.
    QSettings store = bandStore();
    store.clear();
    store.sync();
}

void tst_VoxdeskBand::newDocumentRevealsHiddenWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Unicode and CR LF")
        << QStringLiteral("Grüße aus \u4e2d\u6587 \U0001F600\r\nsecond line\r\n\r\nthird");
    // The line is 29 characters, so 10 * 1024 * 1024 / 29 = 361577 copies make 10485733
    // characters, just under 10 Mi, handed over as one page.
    QTest::newRow("10 MB") << QStringLiteral("A line of a very long page.\r\n").repeated(10 * 1024 * 1024 / 29);
    // An empty page must still open an untitled document.
    QTest::newRow("empty page") << QString();
}

void tst_VoxdeskBand::newDocumentRevealsHiddenWindow()
{
    QFETCH(QString, text);
    // Started with /minimize, so show() leaves the window hidden, as checked next; the hand-off is
    // what has to reveal it.
    CVOXDESKDlg dlg({QStringLiteral("/minimize")});
    dlg.show();
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.handoffServer() && dlg.handoffServer()->isListening());
    LumbraProcess host;
    QVERIFY(startHost(host, false));
    // Sent outside protected mode. The long time-out below covers the 10 MB row.
    host.request(band::msg::LaunchMain, {{QStringLiteral("text"), text}});
    const QJsonObject done = waitFor(host, band::msg::Done, 120000);
    QVERIFY(done.value(QStringLiteral("ok")).toBool());
    QVERIFY(dlg.isVisible());
    // The start-hidden flag must be cleared as well, not just the window shown.
    QVERIFY(!dlg.m_bStartHidden);
    const int current = dlg.documents()->currentDocument();
    QCOMPARE(dlg.documents()->tabControl()->tabText(current), QStringLiteral("Untitled"));
    QString expected = text;
    // The editor holds line ends as LF, so each CR LF of the page is expected back as a single LF.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(currentDocumentText(dlg), expected);
}

void tst_VoxdeskBand::speakTextUsesBandVoice()
{
    // Stored in lower case, so it matches no label exactly. The dialog meanwhile picks the other
    // voice, and the checks below show which side's voice the band ends up with.
    bandStore().setValue(QStringLiteral("Option/Current Engine"), kEnglish.toLower());
    CVOXDESKDlg dlg({});
    QComboBox* combo = dlg.voiceControls().comboVoice;
    combo->setCurrentIndex(combo->findText(kKal));
    // Applies the combo's new entry to the dialog, as a change of voice in the window would.
    dlg.OnVoiceChanged();
    // Counted before the hand-off, to show that speaking for the band opens no document.
    const int documents = dlg.documents()->documentCount();

    LumbraProcess host;
    QVERIFY(startHost(host, true));
    // The band took the main program's answer to its voice query.
    host.request(band::msg::GetVoices);
    const QJsonObject voices = waitFor(host, band::msg::Voices);
    const QJsonArray list = voices.value(QStringLiteral("voices")).toArray();
    // The reply is searched for a label it contains, case-sensitively: the
    // stored text in other letter case matches none, so the first stays.
    QCOMPARE(voices.value(QStringLiteral("selected")).toInt(), 0);
    QVERIFY(list.at(0).toObject().value(QStringLiteral("label")).toString().endsWith(QLatin1String("(SAPI4)")));

    // Choose the eSpeak NG voice: protected mode delegates it.
    host.request(band::msg::SetVoice, {{QStringLiteral("label"), kEnglish}});
    waitFor(host, band::msg::Voices);
    // Keeps the event loop running until the store holds the exact label that was set.
    QTRY_COMPARE(bandStore().value(QStringLiteral("Option/Current Engine")).toString(), kEnglish);
    host.request(band::msg::Speak,
                 {{QStringLiteral("text"), QStringLiteral("Spoken by the main program, for a while now.")}});
    const QJsonObject done = waitFor(host, band::msg::Done);
    // In protected mode the main window does the speaking, so the reply says delegated. The
    // window's combo, profile and speaking flag all follow the band's voice.
    QVERIFY(done.value(QStringLiteral("delegated")).toBool());
    QVERIFY(done.value(QStringLiteral("ok")).toBool());
    QCOMPARE(combo->currentText(), kEnglish);
    QCOMPARE(Profile().GetProfileString(keys::section::CurrentEngine, keys::engine::Option, QString()), kEnglish);
    QVERIFY(dlg.m_state.m_bSpeaking);
    QCOMPARE(dlg.documents()->documentCount(), documents);

    host.request(band::msg::Stop);
    QVERIFY(waitFor(host, band::msg::Done).value(QStringLiteral("delegated")).toBool());
    // Stop is delegated as well. The window's flag clears only once its engine stops, hence the
    // retrying check.
    QTRY_VERIFY(!dlg.m_state.m_bSpeaking);
}

void tst_VoxdeskBand::voiceQueryCreatesKey()
{
    CVOXDESKDlg dlg({});
    // The window alone writes no engine key into the band's store.
    QVERIFY(!bandStore().contains(QStringLiteral("Option/Current Engine")));
    LumbraProcess host;
    QVERIFY(startHost(host, true));
    // The protected-mode hello is enough for the key to appear.
    QVERIFY(bandStore().contains(QStringLiteral("Option/Current Engine")));
    host.request(band::msg::GetVoices);
    QCOMPARE(waitFor(host, band::msg::Voices).value(QStringLiteral("selected")).toInt(), 0);
}

void tst_VoxdeskBand::outputQueryAndStore()
{
    CVOXDESKDlg dlg({});
    LumbraProcess host;
    QVERIFY(startHost(host, true));
    // Nothing stored: the defaults, and the key is there afterwards.
    host.request(band::msg::GetOutput);
    QJsonObject output = waitFor(host, band::msg::Output).value(QStringLiteral("output")).toObject();
    // With the store empty, every field comes back as its default position, and the frequency key
    // is then written as -1.
    QCOMPARE(output.value(QStringLiteral("format")).toInt(), 0);
    QCOMPARE(output.value(QStringLiteral("speed")).toInt(), 7);
    QCOMPARE(output.value(QStringLiteral("freq")).toInt(), 4);
    QCOMPARE(output.value(QStringLiteral("bitrate")).toInt(), 13);
    QCOMPARE(output.value(QStringLiteral("channel")).toInt(), 0);
    QVERIFY(bandStore().contains(QStringLiteral("Output/Freq")));
    QCOMPARE(bandStore().value(QStringLiteral("Output/Freq")).toInt(), -1);

    // Stored values come back; a folder with a semicolon arrives cut.
    bandStore().setValue(QStringLiteral("Output/Freq"), QStringLiteral("22050"));
    bandStore().setValue(QStringLiteral("Output/Channel"), QStringLiteral("1"));
    bandStore().setValue(QStringLiteral("Output/Folder"), QStringLiteral("/music;old"));
    bandStore().sync();
    host.request(band::msg::GetOutput);
    const QJsonObject reply = waitFor(host, band::msg::Output);
    output = reply.value(QStringLiteral("output")).toObject();
    const QJsonArray freqs = reply.value(QStringLiteral("choices")).toObject().value(QStringLiteral("freq")).toArray();
    // The reply gives the frequency as a position in its choices list, so the stored 22050 is
    // checked through that list.
    QCOMPARE(freqs.at(output.value(QStringLiteral("freq")).toInt()).toString(), QStringLiteral("22050"));
    QCOMPARE(output.value(QStringLiteral("channel")).toInt(), 1);
    QCOMPARE(output.value(QStringLiteral("folder")).toString(), QStringLiteral("/music"));

    // The dialog's OK stores through the main program.
    host.request(band::msg::SetOutput,
                 {{QStringLiteral("output"), QJsonObject{{QStringLiteral("format"), 1},
                                                         {QStringLiteral("bitrate"), 0},
                                                         {QStringLiteral("folder"), QStringLiteral("/out")}}}});
    // Fields the message leaves out keep their stored values: the frequency stays 22050 while
    // format, bitrate and folder change.
    QVERIFY(waitFor(host, band::msg::Done).value(QStringLiteral("ok")).toBool());
    QSettings store = bandStore();
    store.sync();
    QCOMPARE(store.value(QStringLiteral("Output/Format")).toInt(), 1);
    // The bitrate arrives as position 0 and is stored as the number listed at that position, 320.
    QCOMPARE(store.value(QStringLiteral("Output/Bitrate")).toInt(), 320);
    QCOMPARE(store.value(QStringLiteral("Output/Freq")).toInt(), 22050);
    QCOMPARE(store.value(QStringLiteral("Output/Folder")).toString(), QStringLiteral("/out"));
}

void tst_VoxdeskBand::confirmSaveDoesNothing()
{
    // No lumbra here: the test speaks the hand-off protocol itself through a client.
    CVOXDESKDlg dlg({});
    const int documents = dlg.documents()->documentCount();
    std::optional<handoff::Frame> reply;
    // The client runs on its own thread because its sends wait for replies, and the window's
    // server answers only while this thread's loop runs. The QTRY_VERIFY below keeps that loop
    // turning.
    QThread* thread = QThread::create([&] {
        handoff::HandoffClient client;
        if (!client.connectTo(handoff::defaultSocketPath()))
            return;
        // The confirm-save message's result is not kept. The unchanged document count at the end
        // shows it opened nothing.
        client.post(handoff::Frame::privateMessage(handoff::WM_BAND_CONFIRM_SAVE));
        // A number that is not the band's is not routed.
        client.send(handoff::Frame::privateMessage(0x462));
        // The voice query after both messages shows the connection still answers. If connecting
        // fails, reply stays empty and the check below fails.
        reply = client.send(handoff::Frame::privateMessage(handoff::WM_BAND_QUERY_VOICE));
    });
    thread->start();
    QTRY_VERIFY(thread->isFinished());
    // Deleted only once finished, since the lambda holds references to reply.
    delete thread;
    QVERIFY(reply);
    QCOMPARE(reply->code, quint32(handoff::CD_VOICE_REPLY));
    QCOMPARE(dlg.documents()->documentCount(), documents);
}

QTEST_MAIN(tst_VoxdeskBand)
#include "tst_voxdeskband.moc"
