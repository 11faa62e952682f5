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

#include <QComboBox>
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

void chooseVoice(CVOXDESKDlg& dlg, const QString& label)
{
    QComboBox* combo = dlg.voiceControls().comboVoice;
    const int index = combo->findText(label);
    QVERIFY2(index >= 0, qPrintable(label));
    combo->setCurrentIndex(index);
    dlg.OnVoiceChanged();
}

const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
const QString kKal = QStringLiteral("Kal (SAPI4)");

} // namespace

class TestMainWindowSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(Profile().fileName()); }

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
        if (!saved.isEmpty())
            Profile().WriteProfileString(keys::section::CurrentEngine, keys::engine::Option, saved);
        auto dlg = makeWindow();
        QComboBox* combo = dlg->voiceControls().comboVoice;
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
        QCOMPARE(dlg->m_nEngineKind, 5);
        QVERIFY(!v.sliderPitch->isEnabled());
        QCOMPARE(v.sliderSpeed->minimum(), -10);
        QCOMPARE(v.sliderSpeed->maximum(), 10);
        chooseVoice(*dlg, kKal);
        QCOMPARE(dlg->m_nEngineKind, 4);
        QVERIFY(v.sliderPitch->isEnabled());
        QVERIFY(v.sliderPitch->minimum() < v.sliderPitch->maximum());
        QCOMPARE(v.pitchValue->text(), QString::number(v.sliderPitch->value()));
        QVERIFY(v.sliderSpeed->maximum() > 10);
        // Reading the ranges opened an engine only to measure it.
        QVERIFY(!dlg->speechEngine()->sapi4().hasEngine());
        QCOMPARE(SendPrivateMessage(dlg.get(), WM_SELECT_ENGINE, 0, 0), qintptr(1));
        QVERIFY(dlg->speechEngine()->sapi4().hasEngine());
    }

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
        const QString text = QStringLiteral("Grüße one\ntwo 😀 three");
        dlg->documents()->AddDocument(QStringLiteral("Untitled"), text, false);
        CDocEditor* editor = dlg->documents()->FindCurrentDocument()->editor;
        QStringList highlighted;
        QObject context;
        connect(dlg->speechEngine(), &SpeechEvents::wordReached, &context,
                [&] { highlighted << editor->textCursor().selectedText(); }, Qt::QueuedConnection);
        QVERIFY(dlg->OnCommand(ID_SPEAK));
        QVERIFY(dlg->m_state.m_bSpeaking);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isReadOnly(), 5000);
        QVERIFY(!dlg->IsCommandEnabled(ID_SPEAK));
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->m_state.m_bSpeaking, 20000);
        QVERIFY(!editor->isReadOnly());
        QCOMPARE(highlighted.filter(QStringLiteral("one")).size(), 1);
        QVERIFY(highlighted.contains(QStringLiteral("two")));
        QVERIFY(highlighted.contains(QStringLiteral("three")));
        QVERIFY(highlighted.contains(QStringLiteral("Grüße")));
        dlg->OnKickIdle();
        QCOMPARE(dlg->statusBar()->text(1), QStringLiteral("Ready"));
        QVERIFY(dlg->toolBar()->button(ID_SPEAK)->isEnabled());
    }

    // Every order of the reading commands ends idle, with nothing stuck.
    void commandsInAnyOrder_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QList<int>>("commands");
        const QList<int> orders[] = {
            {ID_SPEAK, ID_STOP},
            {ID_SPEAK, ID_PAUSE, ID_STOP},
            {ID_SPEAK, ID_PAUSE, ID_PAUSE, ID_STOP},
            {ID_STOP, ID_PAUSE, ID_SPEAK, ID_SPEAK, ID_STOP, ID_SPEAK, ID_PAUSE, ID_STOP},
            {ID_PAUSE, ID_STOP, ID_STOP},
        };
        for (const QString& voice : {kEnglish, kKal}) {
            int n = 0;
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
        QCOMPARE(dlg->toolBar()->button(ID_PAUSE)->text(), QStringLiteral("&Pause"));
        QCOMPARE(dlg->statusBar()->text(1), QStringLiteral("Ready"));
    }

    void closeBoxFollowsResidesTray_data()
    {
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
        dlg->show();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        dlg->close();
        QCOMPARE(finished.count(), ends ? 1 : 0);
        QVERIFY(!dlg->isVisible());
    }
};

QTEST_MAIN(TestMainWindowSpeech)
#include "tst_mainwindow_speech.moc"
