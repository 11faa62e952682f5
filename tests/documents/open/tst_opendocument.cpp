/*
 * Tests opening documents: the file dialog's filters and preselected entry, filter matching, and
 * the order in which OpenDocumentPath and OpenDocumentFile call the stop callback, show the
 * waiting window, add documents and report errors. Because modal dialogs block the calling test,
 * WhenModalShown arms a timer before the blocking call. The timer's slot then runs inside the
 * dialog's own event loop and drives the dialog. recordingAdd and recordingStop log each callback
 * together with whether the waiting window was visible and the owner enabled at that moment. init
 * clears that log and shows the owner before every test.
 */
#include "documents/open/CDlgWaiting.h"
#include "documents/open/OpenDialog.h"
#include "documents/open/OpenDocument.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/CDocTabCtrl.h"
#include "documents/widgets/DocumentList.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QPointer>

#include <memory>

using namespace tw;

namespace {

QString DataFile(const char* name)
{
    // TW_TEST_DATA_DIR is a string literal macro, pasted at compile time in front of "/import/".
    return QStringLiteral(TW_TEST_DATA_DIR "/import/") + QLatin1String(name);
}

CDlgWaiting* WaitingWindow()
{
    // Only a visible CDlgWaiting counts, so a hidden one reads as gone, the same as a closed one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* waiting = qobject_cast<CDlgWaiting*>(widget); waiting && waiting->isVisible())
            return waiting;
    }
    return nullptr;
}

// Runs `action` on the next modal window of type T once it is shown, again
// on each tick while it stays open (a file dialog may still be reading its
// folder and refuse the first accept).
template <typename T, typename Action>
void WhenModalShown(Action action)
{
    // Owned by the application, so a test that ends before the dialog
    // closes does not leave the timer behind.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    // Shared pointers keep one target and one flag across the lambda's copies. The QPointer
    // becomes null by itself when the dialog is deleted.
    auto target = std::make_shared<QPointer<T>>();
    auto seen = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, target, seen] {
        // Until the dialog is first seen, the active modal widget is checked on each tick.
        // qobject_cast gives null for other types, so a QMessageBox does not satisfy a QFileDialog
        // watcher.
        if (!*seen) {
            *target = qobject_cast<T*>(QApplication::activeModalWidget());
            *seen = !target->isNull();
        }
        // Once seen, a deleted or hidden dialog ends the polling. deleteLater is used because the
        // timer is still inside its own slot.
        if (*seen && (target->isNull() || !(*target)->isVisible())) {
            timer->stop();
            timer->deleteLater();
        } else if (*seen) {
            // The action repeats every 20 ms while the dialog stays open.
            action(target->data());
        }
    });
    timer->start();
}

// As a user types a full path into the file name box and presses Open
// (selectFile() leaves a focused box alone).
void TypeFileName(QFileDialog* dialog, const QString& path)
{
    // QVERIFY failing here records the failure and returns only from this helper, not from the
    // calling test.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(path);
    // The cast reaches accept() through QDialog's public declaration, and virtual dispatch still
    // runs the file dialog's own accept, which reads the typed name.
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace

class TestOpenDocument : public QObject
{
    Q_OBJECT

private:
    // One logged callback: its description, plus whether the waiting window was visible and the
    // owner enabled at that moment.
    struct Event
    {
        QString what;
        bool waitingShown = false;
        bool ownerEnabled = true;
    };

    // Parent for every dialog opened here. The tests check it is disabled while documents are
    // added and enabled again afterwards.
    QWidget m_owner;
    QList<Event> m_events;
    QStringList m_titles;

    AddDocumentFn recordingAdd()
    {
        // Each add must come from a file. While the waiting window shows, its text must equal the
        // path being added.
        return [this](const QString& path, const QString& text, bool fromFile, const QString& title) {
            QVERIFY(fromFile);
            m_titles.append(title);
            const CDlgWaiting* waiting = WaitingWindow();
            m_events.append({QStringLiteral("add ") + path + u'|' + text, waiting != nullptr,
                             m_owner.isEnabled()});
            if (waiting)
                QCOMPARE(waiting->text(), path);
        };
    }
    std::function<void()> recordingStop()
    {
        return [this] { m_events.append({QStringLiteral("stop"), WaitingWindow() != nullptr, m_owner.isEnabled()}); };
    }

private Q_SLOTS:
    void init()
    {
        m_events.clear();
        // The owner is shown before each test, since the tests compare its enabled state.
        m_owner.show();
    }

    void waitingWindowLooksAsBefore()
    {
        CDlgWaiting waiting(&m_owner);
        QCOMPARE(waiting.windowTitle(), QStringLiteral("Analysising File...."));
        QCOMPARE(waiting.size(), QSize(489, 75));
        waiting.SetText(QStringLiteral("<b>/tmp/a.txt</b>"));
        QCOMPARE(waiting.text(), QStringLiteral("<b>/tmp/a.txt</b>"));
    }

    void filtersInOrderSeventhPreselected()
    {
        const QStringList expected = {
            QStringLiteral("Text files (*.txt)"),
            QStringLiteral("RTF file (*.rtf)"),
            QStringLiteral("Word Document Files (*.doc)"),
            QStringLiteral("Html file (*.htm;*.html)"),
            QStringLiteral("Outlook Email Files (*.eml)"),
            QStringLiteral("PDF files (*.pdf)"),
            QStringLiteral("All Format (*.txt;*.rtf;*.doc;*.htm;*.html;*.eml;*.pdf;*.epub;*.docx;*.odt;"
                           "*.md;*.markdown)"),
            QStringLiteral("EPUB books (*.epub)"),
            QStringLiteral("Word 2007 Documents (*.docx)"),
            QStringLiteral("OpenDocument Text (*.odt)"),
            QStringLiteral("Markdown files (*.md;*.markdown)"),
        };
        // The list order is the dialog's order. Index 6 is "All Format", the entry expected to be
        // preselected.
        QCOMPARE(OpenDialogFilterTexts(), expected);
        QStringList seen;
        QString preselected;
        // The watcher must be armed before ChooseDocumentFile blocks in the dialog.
        WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
            seen = dialog->nameFilters();
            preselected = dialog->selectedNameFilter();
            QVERIFY(dialog->fileMode() == QFileDialog::ExistingFile);
            // An upper-case ".TXT" name is accepted and returned unchanged.
            TypeFileName(dialog, DataFile("upper.TXT"));
        });
        const QString chosen = ChooseDocumentFile(&m_owner);
        QCOMPARE(seen, expected);
        QCOMPARE(preselected, expected.at(6));
        QCOMPARE(chosen, DataFile("upper.TXT"));
    }

    void cancelOpensNothing()
    {
        WhenModalShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        // Rejecting the dialog returns an empty path.
        QCOMPARE(ChooseDocumentFile(&m_owner), QString());
    }

    void filterPatterns_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("matches");
        // Filter numbers index the list above: 0 Text, 2 Word, 3 Html, 6 All, 7 EPUB, 8 docx, 10
        // Markdown. Matching ignores case ("a.HTML", "w.DOCX"), and "*.doc" does not match a
        // ".docx" name.
        QTest::newRow("html under Html") << "a.HTML" << 3 << true;
        QTest::newRow("htm under Html") << "a.htm" << 3 << true;
        QTest::newRow("txt under Html") << "a.txt" << 3 << false;
        QTest::newRow("upper TXT under Text") << "A.TXT" << 0 << true;
        QTest::newRow("eml under All") << "m.eml" << 6 << true;
        QTest::newRow("xyz under All") << "n.xyz" << 6 << false;
        QTest::newRow("docx under Word") << "w.docx" << 2 << false;
        QTest::newRow("docx under All") << "w.DOCX" << 6 << true;
        QTest::newRow("epub under All") << "b.epub" << 6 << true;
        QTest::newRow("markdown under All") << "r.markdown" << 6 << true;
        QTest::newRow("docx under its own") << "w.docx" << 8 << true;
        QTest::newRow("md under Markdown") << "r.md" << 10 << true;
        QTest::newRow("odt under EPUB") << "o.odt" << 7 << false;
    }
    void filterPatterns()
    {
        QFETCH(QString, fileName);
        QFETCH(int, filter);
        QFETCH(bool, matches);
        QCOMPARE(MatchesOpenFilter(fileName, filter), matches);
    }

    void stopsReadingFirstThenAddsUnderTheWaitingWindow()
    {
        const QString path = DataFile("alternative.eml");
        // The alternative message yields two documents, one per text part.
        OpenDocumentPath(&m_owner, path, recordingAdd(), recordingStop());
        QCOMPARE(m_events.size(), 3);
        // Reading is stopped first, before the waiting window appears.
        QCOMPARE(m_events[0].what, QStringLiteral("stop"));
        QVERIFY(!m_events[0].waitingShown);
        QCOMPARE(m_events[1].what, QStringLiteral("add ") + path + QStringLiteral("|Hello in plain text."));
        QCOMPARE(m_events[2].what, QStringLiteral("add ") + path + QStringLiteral("|Hello in HTML."));
        // Documents are added while the waiting window is up and the owner is disabled.
        QVERIFY(m_events[1].waitingShown && !m_events[1].ownerEnabled);
        // By the time OpenDocumentPath returns, the window is closed and the owner enabled again.
        QVERIFY(!WaitingWindow());
        QVERIFY(m_owner.isEnabled());
    }

    void otherExtensionGivesNothingAndClosesTheWindow()
    {
        // No document, but a message instead of silence.
        QString message;
        WhenModalShown<QMessageBox>([&message](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        OpenDocumentPath(&m_owner, DataFile("note.xyz"), recordingAdd(), recordingStop());
        QVERIFY(message.contains(QStringLiteral("note.xyz")));
        QCOMPARE(m_events.size(), 1); // only the stop
        QVERIFY(!WaitingWindow());
        QVERIFY(m_owner.isEnabled());
    }

    void failureShownAfterTheWaitingWindowCloses()
    {
        const QString path = DataFile("not-a-pdf.pdf");
        QString message;
        bool waitingGone = false;
        WhenModalShown<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            // Checked inside the box's handler, so it shows the waiting window closed before the
            // error box appeared.
            waitingGone = WaitingWindow() == nullptr;
            box->accept();
        });
        OpenDocumentPath(&m_owner, path, recordingAdd(), recordingStop());
        QVERIFY2(message.contains(path) && message.contains(QStringLiteral("pdftotext")),
                 qPrintable(message));
        QVERIFY(waitingGone);
        // The add still happens after a failed conversion.
        QCOMPARE(m_events.size(), 2); // the stop and the empty document
        QVERIFY(m_owner.isEnabled());
    }

    void windowsKeepPaintingWhileTheConverterRuns()
    {
        int ticks = 0;
        QTimer ticker;
        // The ticker counts timer events while the .doc converter runs. A positive count shows
        // events were processed during OpenDocumentPath.
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        OpenDocumentPath(&m_owner, DataFile("paragraphs.doc"), recordingAdd(), recordingStop());
        QCOMPARE(m_events.size(), 2);
        QVERIFY2(ticks > 0, "the event loop did not run during the conversion");
    }

    void allFormatWithATypedOtherExtensionAddsNothing()
    {
        // The status callback returns a default ReadingStatus. CreateFirstDocument leaves one tab,
        // the state the test compares against.
        DocumentList documents([] { return ReadingStatus{}; }, &m_owner);
        documents.CreateFirstDocument();
        QString filter;
        WhenModalShown<QFileDialog>([&filter](QFileDialog* dialog) {
            filter = dialog->selectedNameFilter();
            TypeFileName(dialog, DataFile("note.xyz"));
            // The message box only appears after the file dialog accepts, so its watcher is armed
            // from inside the dialog's action.
            WhenModalShown<QMessageBox>([](QMessageBox* box) { box->accept(); });
        });
        OpenDocumentFile(&m_owner, documents, [] {});
        QVERIFY(filter.startsWith(QStringLiteral("All Format")));
        // The rejected file neither adds a tab nor fills the existing empty document.
        QCOMPARE(documents.tabCount(), 1);
        QVERIFY(documents.entries().front().editor->toPlainText().isEmpty());
        QVERIFY(!WaitingWindow());
        QVERIFY(m_owner.isEnabled());
    }

    void openDocumentFileAddsToTheRealList()
    {
        DocumentList documents([] { return ReadingStatus{}; }, &m_owner);
        documents.CreateFirstDocument();
        int stops = 0;
        WhenModalShown<QFileDialog>([](QFileDialog* dialog) {
            TypeFileName(dialog, DataFile("nested.eml"));
        });
        OpenDocumentFile(&m_owner, documents, [&stops] { ++stops; });
        QCOMPARE(stops, 1);
        // Three tabs rather than four: the empty first document does not stay beside the three
        // parts.
        QCOMPARE(documents.tabCount(), 3);
        QStringList texts;
        for (const DocEntry& entry : documents.entries())
            texts.append(entry.editor->toPlainText());
        // Tab order follows the nested message: the inner alternative's two parts, then the outer
        // text part.
        QCOMPARE(texts, (QStringList{QStringLiteral("Inner plain."), QStringLiteral("Inner html."),
                                     QStringLiteral("Outer text part.")}));
        QCOMPARE(documents.entries().front().title, QStringLiteral("nested.eml"));
    }

    // A book's tab shows its title; Save As still offers the file name.
    void bookTabShowsTheBooksTitle()
    {
        DocumentList documents([] { return ReadingStatus{}; }, &m_owner);
        documents.CreateFirstDocument();
        WhenModalShown<QFileDialog>([](QFileDialog* dialog) {
            TypeFileName(dialog, DataFile("spine-order.epub"));
        });
        OpenDocumentFile(&m_owner, documents, [] {});
        QCOMPARE(documents.tabCount(), 1);
        // The tab shows the book's title while the entry's title stays the file name.
        QCOMPARE(documents.tabControl()->tabText(0), QStringLiteral("The Order of Chapters"));
        QCOMPARE(documents.entries().front().title, QStringLiteral("spine-order.epub"));
        QVERIFY(documents.entries().front().editor->toPlainText().startsWith(QStringLiteral("Chapter One")));
    }
};

QTEST_MAIN(TestOpenDocument)
#include "tst_opendocument.moc"
