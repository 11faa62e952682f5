// The main window's To File command with the real engines: the output
// settings dialog answered as a user would, the conversion, its message;
// Stop in the middle; and inputs that cannot give a file.

#include "../../export/tofile/AudioProbe.h"

#include "TestFolders.h"
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/MainToolBar.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "export/tofile/ToFileTexts.h"
#include "export/widgets/COutputOption.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace tw;
using tw::test::FreshFolders;
using tw::test::filesIn;
using tw::output::COutputOption;
using tw::output::OutputOptionId;

namespace {

const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
const QString kKal = QStringLiteral("Kal (SAPI4)");

// Returns the given number of lines, numbered from 0 so that each line differs. For example,
// longText(4) gives four sentences, each ending in '\n'.
QString longText(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("Sentence number %1 goes on for a while, and then it ends.\n").arg(i);
    return text;
}

// What the user picks in the output settings dialog.
struct Choice
{
    // The folder typed into the dialog. It stays empty unless the test sets it.
    QString folder;
    QString fileName = QStringLiteral("speech");
    int format = 0; // 0 WAV, 1 MP3
    int speed = 8;  // 256X
    // Frequency and bitrate are chosen by visible text, so each must equal an item of its combo
    // box.
    QString frequency = QStringLiteral("16000");
    QString bitrate = QStringLiteral("32");
    int channel = 0;
    // When ok is false, answer rejects the dialog instead of filling it in.
    bool ok = true;
};

// Fills in the output settings dialog control by control and accepts it, or rejects it at once
// when ok is false.
void answer(COutputOption* dialog, const Choice& choice)
{
    if (!choice.ok) {
        dialog->reject();
        return;
    }
    const auto combo = [dialog](OutputOptionId id) {
        return qobject_cast<QComboBox*>(dialog->control(id));
    };
    QComboBox* format = combo(OutputOptionId::FormatList);
    format->setCurrentIndex(choice.format);
    // setCurrentIndex never emits activated, which Qt sends only for user interaction. The signal
    // is therefore emitted by hand, so the dialog reacts to the format as if it had been clicked.
    Q_EMIT format->activated(choice.format);
    combo(OutputOptionId::SpeedList)->setCurrentIndex(choice.speed);
    combo(OutputOptionId::FrequencyList)->setCurrentText(choice.frequency);
    combo(OutputOptionId::BitrateList)->setCurrentText(choice.bitrate);
    combo(OutputOptionId::ChannelList)->setCurrentIndex(choice.channel);
    qobject_cast<QLineEdit*>(dialog->control(OutputOptionId::FileNameEdit))->setText(choice.fileName);
    qobject_cast<QLineEdit*>(dialog->control(OutputOptionId::FolderEdit))->setText(choice.folder);
    dialog->accept();
}

// Runs To File, answering the dialog and every message box, and watching
// the status line and the progress bar while the conversion runs.
struct Run
{
    bool dialogShown = false;
    // The text of every message box, in the order the boxes were shown.
    QStringList messages;
    // Status line texts, with consecutive repeats dropped. For example, ticks that see Ready,
    // Ready, X, X, Ready record Ready, X, Ready.
    QStringList statuses;
    // The progress bar value at every tick that finds no modal window; repeats are kept.
    QList<int> progress;
};

// Sends To File and returns once the command is enabled again, or after eight minutes. A 5 ms
// watcher answers each modal window and samples the window state in between.
Run runToFile(CVOXDESKDlg& window, const Choice& choice,
              const std::function<void(CVOXDESKDlg&, const Run&)>& duringRun = {})
{
    Run run;
    QTimer watcher;
    watcher.setInterval(5);
    // The watcher keeps firing inside the nested event loops of the dialog and the boxes. A tick
    // that handles a modal window records nothing else.
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<COutputOption*>(modal)) {
            run.dialogShown = true;
            answer(dialog, choice);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            run.messages << box->text();
            box->accept();
            return;
        }
        const QString status = window.statusBar()->text(1);
        if (run.statuses.isEmpty() || run.statuses.last() != status)
            run.statuses << status;
        run.progress << window.statusBar()->progress()->value();
        // duringRun is called only on ticks with no modal window, after recording, so it sees the
        // newest status.
        if (duringRun)
            duringRun(window, run);
    });
    watcher.start();
    window.OnCommand(ID_TO_FILE);
    // A Flite voice converts while the event loop runs; To File is
    // available again once the conversion is over.
    QDeadlineTimer deadline(std::chrono::minutes(8));
    while (!window.IsCommandEnabled(ID_TO_FILE) && !deadline.hasExpired())
        QTest::qWait(5);
    // A message box shown last closes on the next tick.
    QTest::qWait(50);
    // The watcher is destroyed on return, so no tick outlives the run.
    return run;
}

} // namespace

class TestMainWindowToFile : public QObject
{
    Q_OBJECT

    FreshFolders m_folders;

    QString freshDir() { return m_folders.next(); }

    // Returns a window with the given voice chosen and one Untitled document holding text.
    // OnVoiceChanged is called directly after the index change.
    std::unique_ptr<CVOXDESKDlg> windowWith(const QString& voice, const QString& text)
    {
        auto window = std::make_unique<CVOXDESKDlg>(QStringList{});
        QComboBox* combo = window->voiceControls().comboVoice;
        combo->setCurrentIndex(combo->findText(voice));
        window->OnVoiceChanged();
        window->documents()->AddDocument(QStringLiteral("Untitled"), text, false);
        return window;
    }

    static CDocEditor* editorOf(CVOXDESKDlg& window)
    {
        return window.documents()->FindCurrentDocument()->editor;
    }

    // After any conversion: the window is idle and usable again.
    static void verifyIdleAgain(CVOXDESKDlg& window, const QString& text)
    {
        QCOMPARE(editorOf(window)->toPlainText(), text);
        QVERIFY(!editorOf(window)->isReadOnly());
        QVERIFY(!window.m_state.m_bToFile);
        QVERIFY(!window.m_state.m_bFileCancelled);
        window.OnKickIdle();
        // Every listed button, Pause included, must be enabled once OnKickIdle has refreshed the
        // tool bar. A failure prints the id of the button.
        for (int id : {ID_SPEAK, ID_TO_FILE, ID_CLOSE, ID_PAUSE})
            QVERIFY2(window.toolBar()->button(id)->isEnabled(), qPrintable(QString::number(id)));
        QCOMPARE(window.statusBar()->text(1), QStringLiteral("Ready"));
    }

private Q_SLOTS:
    // Deletes the profile file before each test function and each data row, so a saved output
    // format never carries over.
    void init() { QFile::remove(Profile().fileName()); }

    void writesTheFileAndSaysSo_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("format");
        // Every engine is run with each output format.
        QTest::newRow("eSpeak NG to WAV") << kEnglish << 0;
        QTest::newRow("eSpeak NG to MP3") << kEnglish << 1;
        QTest::newRow("Flite to WAV") << kKal << 0;
        QTest::newRow("Flite to MP3") << kKal << 1;
    }
    void writesTheFileAndSaysSo()
    {
        QFETCH(QString, voice);
        QFETCH(int, format);
        const QString text = longText(4);
        auto window = windowWith(voice, text);
        Choice choice;
        choice.folder = freshDir();
        choice.format = format;
        const Run run = runToFile(*window, choice);
        QVERIFY(run.dialogShown);
        QCOMPARE(run.messages, QStringList{tofile::kFileWritten});
        const QString name = format == 1 ? QStringLiteral("speech.mp3") : QStringLiteral("speech.wav");
        // The folder must hold exactly one file: "speech" plus the format's extension. An MP3 run
        // must leave no WAV behind.
        QCOMPARE(filesIn(choice.folder), QStringList{name});
        const audioprobe::Probe probe = audioprobe::probe(choice.folder + QLatin1Char('/') + name);
        // pcm_s16le is the codec name for 16-bit little-endian PCM, expected for the WAV. More
        // than five seconds of audio for four sentences shows that all the text was spoken.
        QCOMPARE(probe.codec, format == 1 ? QStringLiteral("mp3") : QStringLiteral("pcm_s16le"));
        QVERIFY(probe.duration > 5.0);
        // Flite runs must show the WAV-writing status, and MP3 runs the encoding status, somewhere
        // in the recorded sequence.
        if (voice == kKal)
            QVERIFY(run.statuses.contains(tofile::kConvertingToWav));
        if (format == 1)
            QVERIFY(run.statuses.contains(tofile::kConvertingToMp3));
        QCOMPARE(window->statusBar()->progress()->value(), 100);
        // Accepting the dialog stores the chosen format in the profile. The cancel test expects
        // the default of -1 instead.
        QCOMPARE(Profile().GetProfileInt(keys::section::Output, keys::output::Format, -1), format);
        verifyIdleAgain(*window, text);
    }

    // Stop ends the conversion without the success message; the document
    // keeps its text (typing into it meanwhile changes nothing) and the
    // next conversion starts afresh.
    void stopMidRenderLosesNothing_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("stopDuring");
        // The files Stop must leave: speech.wav when stopped while the WAV is written, speech.mp3
        // when stopped while encoding.
        QTest::addColumn<QStringList>("filesLeft");
        QTest::newRow("Flite writing the WAV of an MP3")
            << kKal << tofile::kConvertingToWav << QStringList{QStringLiteral("speech.wav")};
        QTest::newRow("eSpeak NG encoding the MP3")
            << kEnglish << tofile::kConvertingToMp3 << QStringList{QStringLiteral("speech.mp3")};
    }
    void stopMidRenderLosesNothing()
    {
        QFETCH(QString, voice);
        QFETCH(QString, stopDuring);
        QFETCH(QStringList, filesLeft);
        // The eSpeak NG row gets 80 sentences against Kal's 15, so its encoding step lasts long
        // enough to reach 60 ticks.
        const QString text = longText(voice == kKal ? 15 : 80);
        auto window = windowWith(voice, text);
        Choice choice;
        choice.folder = freshDir();
        choice.format = 1;
        choice.speed = 0; // 1X: Flite takes minutes
        choice.frequency = QStringLiteral("44100");
        choice.bitrate = QStringLiteral("128");
        choice.channel = 1;
        int ticksInStep = 0;
        // Ticks are counted only while the newest status is stopDuring and m_bToFile holds. At 5
        // ms per tick, the typing comes at least 100 ms into the step and Stop at least 300 ms in.
        const Run run = runToFile(*window, choice, [&](CVOXDESKDlg& w, const Run& r) {
            if (r.statuses.isEmpty() || r.statuses.last() != stopDuring || !w.m_state.m_bToFile)
                return;
            if (++ticksInStep == 20)
                QTest::keyClicks(editorOf(w), QStringLiteral("typed"));
            if (ticksInStep == 60)
                w.OnCommand(ID_STOP);
        });
        // If the step ended before 60 ticks, Stop was never sent; the failure message then lists
        // the statuses that were seen.
        QVERIFY2(ticksInStep >= 60, qPrintable(run.statuses.join(QLatin1Char('|'))));
        QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(QLatin1Char('|'))));
        QCOMPARE(filesIn(choice.folder), filesLeft);
        // Comparing with the original text proves that the typed characters did not reach the
        // document.
        verifyIdleAgain(*window, text);

        // The next conversion is not taken for a cancelled one.
        Choice next = choice;
        next.fileName = QStringLiteral("next");
        next.speed = 8;
        window->documents()->AddDocument(QStringLiteral("short"), QStringLiteral("Short."), false);
        const Run again = runToFile(*window, next);
        QCOMPARE(again.messages, QStringList{tofile::kFileWritten});
    }

    void cancelledDialogWritesNothing()
    {
        auto window = windowWith(kEnglish, longText(1));
        Choice choice;
        choice.folder = freshDir();
        choice.ok = false;
        const Run run = runToFile(*window, choice);
        QVERIFY(run.dialogShown);
        QVERIFY(run.messages.isEmpty());
        QVERIFY(filesIn(choice.folder).isEmpty());
        // The default of -1 shows that a cancelled dialog wrote no format to the profile.
        QCOMPARE(Profile().GetProfileInt(keys::section::Output, keys::output::Format, -1), -1);
        verifyIdleAgain(*window, longText(1));
    }

    void badInputGivesAClearMessage_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder"); // relative to a fresh folder
        QTest::addColumn<int>("speakType");
        QTest::addColumn<QString>("message");
        const QString some = longText(1);
        for (const QString& voice : {kEnglish, kKal}) {
            // Row names join this prefix and a case, for example "Flite, missing folder".
            const QByteArray v = voice == kKal ? "Flite" : "eSpeak NG";
            QTest::newRow(v + ", empty document") << voice << QString() << "" << 0
                                                  << tofile::kNothingToConvert;
            QTest::newRow(v + ", missing folder") << voice << some << "gone/away" << 0
                                                  << tofile::kCantOpenFile;
            QTest::newRow(v + ", folder is a file") << voice << some << "file.txt" << 0
                                                    << tofile::kCantOpenFile;
        }
        // Speak type 2 is the selected-text mode. No selection is made, so there is nothing to
        // convert.
        QTest::newRow("eSpeak NG, empty selection") << kEnglish << some << "" << 2
                                                    << tofile::kNothingToConvert;
    }
    void badInputGivesAClearMessage()
    {
        QFETCH(QString, voice);
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QFETCH(int, speakType);
        QFETCH(QString, message);
        auto window = windowWith(voice, text);
        window->m_state.chooseSpeakMode(speakType);
        const QString dir = freshDir();
        // file.txt is made in every row. This gives the "folder is a file" row its target, and the
        // final check can require it to be the only entry.
        QFile file(dir + QStringLiteral("/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Choice choice;
        // An empty folder column means the fresh folder itself. "gone/away" names two levels that
        // do not exist.
        choice.folder = folder.isEmpty() ? dir : dir + QLatin1Char('/') + folder;
        const Run run = runToFile(*window, choice);
        QCOMPARE(run.messages, QStringList{message});
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("file.txt")});
        verifyIdleAgain(*window, text);
    }

    // In "selected text" mode an eSpeak NG voice writes the selection only.
    void selectionModeWritesTheSelection()
    {
        const QString text = longText(20);
        auto window = windowWith(kEnglish, text);
        window->m_state.chooseSpeakMode(2);
        QTextCursor cursor = editorOf(*window)->textCursor();
        cursor.setPosition(0);
        // Selects characters 0 to 8, the first word of sentence 0.
        cursor.setPosition(8, QTextCursor::KeepAnchor); // "Sentence"
        editorOf(*window)->setTextCursor(cursor);
        Choice choice;
        choice.folder = freshDir();
        const Run run = runToFile(*window, choice);
        QCOMPARE(run.messages, QStringList{tofile::kFileWritten});
        const audioprobe::Probe probe = audioprobe::probe(choice.folder + QStringLiteral("/speech.wav"));
        QVERIFY(probe.ok);
        // A duration between 0.2 s and 2 s shows that one word was written, not all twenty
        // sentences.
        QVERIFY2(probe.duration > 0.2 && probe.duration < 2.0, qPrintable(QString::number(probe.duration)));
        // Nothing reads on by itself afterwards.
        QTest::qWait(1200);
        QVERIFY(!window->m_state.m_bSpeaking);
    }
};

QTEST_MAIN(TestMainWindowToFile)
#include "tst_mainwindow_tofile.moc"
