/*
 * Tests DocumentList, the tabbed set of CDocEditor documents, together with the tab tips kept by
 * CDocTabCtrl. Every test starts from a fresh list on which CreateFirstDocument has been called.
 * Files are written into a temporary directory, and the icon theme holds only "text-plain". After
 * each change, CHECK_INVARIANTS runs the shared invariant check, and the helpers gather tab
 * titles, tips, icons and editor texts so whole lists can be compared at once. The list reads
 * m_status through a callback, so setting speaking shows how the list behaves while a document is
 * being read.
 */
#include "WidgetTestSupport.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/CDocTabCtrl.h"
#include "documents/widgets/DocumentList.h"
#include "documents/widgets/EditorCommands.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QHelpEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <memory>

using namespace tw;
using testsupport::documentInvariantError;
using testsupport::iconKind;

// The do/while(false) wrapper makes the macro behave as one statement, even after an if with no
// braces. QVERIFY2 ends the calling test function when the error text is not empty.
#define CHECK_INVARIANTS(list)                                                                     \
    do {                                                                                           \
        const QString error = documentInvariantError(list);                                        \
        QVERIFY2(error.isEmpty(), qPrintable(error));                                              \
    } while (false)

class TestDocumentList : public QObject
{
    Q_OBJECT

private:
    // Built together with the test object, so the theme stays installed for every test in the run.
    testsupport::TextPlainIconTheme m_theme;
    // One directory serves the whole run. file overwrites any file of the same name that an
    // earlier test wrote.
    QTemporaryDir m_files;
    ReadingStatus m_status;
    std::unique_ptr<DocumentList> m_list;

    // Writes the content to a file with this name in the temporary directory. It returns the path
    // whether or not the file could be opened.
    QString file(const QString& name, const QByteArray& content = "content\n")
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return path;
    }
    CDocEditor* editorAt(int i) const
    {
        return m_list->entries().at(static_cast<size_t>(i)).editor;
    }
    QStringList titles() const
    {
        QStringList out;
        // GetTabTip is expected to give "Untitled" for a tab that has no stored tip, as in the
        // tests below.
        for (int i = 0; i < m_list->tabCount(); ++i)
            out << m_list->tabControl()->tabText(i);
        return out;
    }
    QStringList tips() const
    {
        QStringList out;
        for (int i = 0; i < m_list->tabCount(); ++i)
            out << m_list->tabControl()->GetTabTip(i);
        return out;
    }
    QStringList icons() const
    {
        QStringList out;
        for (int i = 0; i < m_list->tabCount(); ++i)
            out << iconKind(m_list->tabControl()->tabIcon(i));
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const DocEntry& e : m_list->entries())
            out << e.editor->toPlainText();
        return out;
    }
    void clickTab(int i)
    {
        QTabBar* bar = m_list->tabControl()->tabBar();
        // Clicks the centre of the tab the way a user would. This runs the list's handling of a
        // tab change, including a refusal while reading.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    }
    // Three documents: a file, a text from nowhere, another file.
    void openThree()
    {
        // The third argument is true for the two file paths and false for the untitled text. The
        // tests expect the files to get text-plain icons and their full path as the tip.
        m_list->AddDocument(file(QStringLiteral("a.txt")), QStringLiteral("text a"), true);
        m_list->AddDocument(QStringLiteral("Untitled"), QStringLiteral("text b"), false);
        m_list->AddDocument(file(QStringLiteral("c.txt")), QStringLiteral("text c"), true);
    }

private Q_SLOTS:
    void init()
    {
        m_status = {};
        // The lambda reads m_status each time it is called. Assigning m_status.speaking inside a
        // test therefore changes what the list sees.
        m_list = std::make_unique<DocumentList>([this] { return m_status; });
        m_list->resize(500, 300);
        m_list->show();
        m_list->CreateFirstDocument();
    }
    void cleanup() { m_list.reset(); }

    void firstDocumentIsEmptyAndUntitled()
    {
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(titles(), QStringList{QStringLiteral("Untitled")});
        QCOMPARE(tips(), QStringList{QStringLiteral("Untitled")});
        QCOMPARE(icons(), QStringList{QStringLiteral("generic")});
        // An empty first document is not counted, so the count is 0 even though one tab exists.
        QCOMPARE(m_list->documentCount(), 0);
        QCOMPARE(editorAt(0)->objectName(), QStringLiteral("docEditor1000"));
        m_list->CreateFirstDocument(); // a second call adds nothing
        QCOMPARE(m_list->tabCount(), 1);
    }

    void openingFillsTheEmptyDocument()
    {
        const QString path = file(QStringLiteral("notes.txt"));
        // Opening a file fills the empty first document instead of adding a tab. The result is one
        // tab, titled with the file name and tipped with the full path.
        m_list->AddDocument(path, QStringLiteral("Hello"), true);
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(m_list->tabCount(), 1);
        QCOMPARE(titles(), QStringList{QStringLiteral("notes.txt")});
        QCOMPARE(m_list->entries().front().title, QStringLiteral("notes.txt"));
        QCOMPARE(tips(), QStringList{path});
        QCOMPARE(icons(), QStringList{QStringLiteral("text-plain")});
        QCOMPARE(texts(), QStringList{QStringLiteral("Hello")});
        QCOMPARE(m_list->documentCount(), 1);
    }

    void secondDocumentGetsItsOwnTabAndTheFont()
    {
        // Written before any document is opened, so each new editor must use this height. A height
        // of -23 gives a pixel size of 23.
        Profile().WriteProfileInt(keys::section::Font, keys::font::Height, -23);
        const QString first = file(QStringLiteral("one.txt"));
        const QString second = file(QStringLiteral("two.dat"), QByteArray("\x00\x01\x02\xff", 4));
        m_list->AddDocument(first, QStringLiteral("one"), true);
        m_list->AddDocument(second, QStringLiteral("two"), true);
        CHECK_INVARIANTS(*m_list);
        // When nothing is being read, the document just added becomes the current one.
        QCOMPARE(m_list->currentDocument(), 1);
        QCOMPARE(titles(), (QStringList{QStringLiteral("one.txt"), QStringLiteral("two.dat")}));
        QCOMPARE(tips(), (QStringList{first, second}));
        // A type the theme has no icon for gets the generic one.
        QCOMPARE(icons(), (QStringList{QStringLiteral("text-plain"), QStringLiteral("generic")}));
        QCOMPARE(editorAt(1)->objectName(), QStringLiteral("docEditor1301"));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(editorAt(i)->font().pixelSize(), 23);
        QCOMPARE(m_list->documentCount(), 2);
    }

    // Every leading blank is removed up to the first other character: blank lines, tabs, CR, VT,
    // FF and spaces. Indentation on later lines and trailing blanks are kept, and text made only
    // of blanks ends up empty.
    void leadingWhiteSpaceIsDropped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("spaces") << QStringLiteral("   Hello") << QStringLiteral("Hello");
        QTest::newRow("blank lines, tabs, CR, VT, FF")
            << QStringLiteral("\n\r\n\t\v\f  Text\n  indented")
            << QStringLiteral("Text\n  indented");
        QTest::newRow("trailing blanks stay") << QStringLiteral("x  \n") << QStringLiteral("x  \n");
        QTest::newRow("nothing but blanks") << QStringLiteral(" \n\t ") << QString();
    }
    void leadingWhiteSpaceIsDropped()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        m_list->AddDocument(QStringLiteral("Untitled"), text, false);
        QCOMPARE(editorAt(0)->toPlainText(), stored);
    }

    void blankTextLeavesDocumentReusable()
    {
        // Blank input leaves the first document empty. The next add therefore still fills that tab
        // instead of opening a second one.
        m_list->AddDocument(QStringLiteral("Untitled"), QStringLiteral("  \n"), false);
        m_list->AddDocument(QStringLiteral("Untitled"), QStringLiteral("real"), false);
        QCOMPARE(m_list->tabCount(), 1);
        QCOMPARE(texts(), QStringList{QStringLiteral("real")});
    }

    // openThree gives the tabs a.txt, Untitled and c.txt, and each row closes one of them. A
    // single-letter tip is expanded to that file's path, so "A" becomes the path of a.txt. Closing
    // the last tab makes the one before it current (2 becomes 1). Closing the middle or the first
    // tab keeps the same index, and the next tab moves into it.
    void closeCurrentDocument_data()
    {
        QTest::addColumn<int>("closeAt");
        QTest::addColumn<int>("newCurrent");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("tips");
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<QStringList>("texts");
        const QString a = QStringLiteral("a.txt"), c = QStringLiteral("c.txt"),
                      u = QStringLiteral("Untitled");
        const QString tp = QStringLiteral("text-plain"), gen = QStringLiteral("generic");
        QTest::newRow("last of three: the one before becomes current")
            << 2 << 1 << QStringList{a, u} << QStringList{QStringLiteral("A"), u}
            << QStringList{tp, gen}
            << QStringList{QStringLiteral("text a"), QStringLiteral("text b")};
        QTest::newRow("middle: the next one moves into its place")
            << 1 << 1 << QStringList{a, c} << QStringList{QStringLiteral("A"), QStringLiteral("C")}
            << QStringList{tp, tp}
            << QStringList{QStringLiteral("text a"), QStringLiteral("text c")};
        QTest::newRow("first") << 0 << 0 << QStringList{u, c} << QStringList{u, QStringLiteral("C")}
                               << QStringList{gen, tp}
                               << QStringList{QStringLiteral("text b"), QStringLiteral("text c")};
    }
    void closeCurrentDocument()
    {
        QFETCH(int, closeAt);
        QFETCH(int, newCurrent);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, tips);
        QFETCH(QStringList, icons);
        QFETCH(QStringList, texts);
        openThree();
        for (QString& tip : tips) {
            if (tip.size() == 1)
                tip = m_files.filePath(tip.toLower() + QStringLiteral(".txt"));
        }
        // A QPointer shows whether the closed editor was deleted. Its deletion is deferred, so
        // posted DeferredDelete events must be delivered before checking.
        const QPointer<CDocEditor> closing = editorAt(closeAt);
        clickTab(closeAt);
        QCOMPARE(m_list->currentDocument(), closeAt);

        m_list->CloseCurrentDocument();
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(m_list->currentDocument(), newCurrent);
        QCOMPARE(this->titles(), titles);
        QCOMPARE(this->tips(), tips);
        QCOMPARE(this->icons(), icons);
        QCOMPARE(this->texts(), texts);
        // Only two tabs remain, so index 2 has no stored tip and must read "Untitled". This shows
        // the closed tab's tip did not stay behind at the old last index.
        QCOMPARE(m_list->tabControl()->GetTabTip(2), QStringLiteral("Untitled"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closing.isNull());
    }

    void closingTheOnlyDocumentEmptiesIt()
    {
        m_list->AddDocument(file(QStringLiteral("only.txt")), QStringLiteral("text"), true);
        // Closing the only document never leaves zero tabs. The tab is reset to an empty Untitled
        // document with the generic icon, and the count drops to 0.
        m_list->CloseCurrentDocument();
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(titles(), QStringList{QStringLiteral("Untitled")});
        QCOMPARE(m_list->entries().front().title, QStringLiteral("Untitled"));
        QCOMPARE(tips(), QStringList{QStringLiteral("Untitled")});
        QCOMPARE(icons(), QStringList{QStringLiteral("generic")});
        QCOMPARE(texts(), QStringList{QString()});
        QCOMPARE(m_list->documentCount(), 0);
    }

    void closingDownToOneThenOpeningReusesIt()
    {
        openThree();
        // The third close hits the only-document case, so one empty tab remains and the next open
        // fills it.
        for (int i = 0; i < 3; ++i)
            m_list->CloseCurrentDocument();
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(m_list->tabCount(), 1);
        const QString path = file(QStringLiteral("again.txt"));
        m_list->AddDocument(path, QStringLiteral("again"), true);
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(titles(), QStringList{QStringLiteral("again.txt")});
        QCOMPARE(tips(), QStringList{path});
    }

    void emptiedCurrentTabIsFilledByTheNextOpen()
    {
        openThree();
        QCOMPARE(m_list->currentDocument(), 2);
        CDocEditor* third = editorAt(2);
        third->setFocus();
        // Select-all and Delete empty the current third document. The next open then fills tab 2
        // instead of adding a fourth tab.
        QTest::keyClick(third, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(third, Qt::Key_Delete);
        QVERIFY(third->toPlainText().isEmpty());

        const QString path = file(QStringLiteral("d.txt"));
        m_list->AddDocument(path, QStringLiteral("text d"), true);
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(m_list->tabCount(), 3);
        QCOMPARE(m_list->currentDocument(), 2);
        QCOMPARE(titles().at(2), QStringLiteral("d.txt"));
        QCOMPARE(tips().at(2), path);
        QCOMPARE(texts().at(2), QStringLiteral("text d"));
    }

    void tabSwitchIsRefusedWhileReading()
    {
        openThree();
        clickTab(1);
        QCOMPARE(m_list->currentDocument(), 1);
        // While speaking is true, a click on another tab is refused. Both the list's current
        // document and the tab control's index stay at 1, and the same click succeeds once
        // speaking is false again.
        m_status.speaking = true;
        clickTab(0);
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(m_list->currentDocument(), 1);
        QCOMPARE(m_list->tabControl()->currentIndex(), 1);

        m_status.speaking = false;
        clickTab(0);
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(m_list->currentDocument(), 0);
    }

    void newDocumentDuringReadingOpensInTheBackground()
    {
        m_list->AddDocument(file(QStringLiteral("read.txt")), QStringLiteral("being read"), true);
        // With speaking set, the new document is added as tab 1 but the current document stays at
        // 0, the one being read.
        m_status.speaking = true;
        m_list->AddDocument(QStringLiteral("Untitled"), QStringLiteral("from the clipboard"),
                            false);
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(m_list->tabCount(), 2);
        QCOMPARE(m_list->currentDocument(), 0);
        QCOMPARE(titles().at(1), QStringLiteral("Untitled"));
        QCOMPARE(icons().at(1), QStringLiteral("generic"));
        QCOMPARE(tips().at(1), QStringLiteral("Untitled"));
        QCOMPARE(texts().at(1), QStringLiteral("from the clipboard"));

        m_status.speaking = false;
        clickTab(1);
        CHECK_INVARIANTS(*m_list);
        QCOMPARE(m_list->currentDocument(), 1);
    }

    void tooltipIsThePathOfTheTabUnderTheMouse()
    {
        const QString path = file(QStringLiteral("tip.txt"));
        m_list->AddDocument(path, QStringLiteral("one"), true);
        m_list->AddDocument(QStringLiteral("Untitled"), QStringLiteral("two"), false);
        QTabBar* bar = m_list->tabControl()->tabBar();
        const QStringList expected{path, QStringLiteral("Untitled")};
        for (int i = 0; i < 2; ++i) {
            const QPoint pos = bar->tabRect(i).center();
            // A ToolTip help event at the centre of each tab must show that tab's tip. QTRY is
            // used because the tooltip appears through the event loop.
            QHelpEvent event(QEvent::ToolTip, pos, bar->mapToGlobal(pos));
            QApplication::sendEvent(bar, &event);
            QTRY_COMPARE(QToolTip::text(), expected.at(i));
        }
    }

    void documentCountLeavesOutAnEmptyFirstDocument()
    {
        openThree();
        QCOMPARE(m_list->documentCount(), 3);
        // Only an empty first editor is left out of the count. Clearing editor 0 drops the count
        // from 3 to 2, but clearing editor 1 afterwards keeps it at 2.
        editorAt(0)->clear();
        QCOMPARE(m_list->documentCount(), 2);
        editorAt(1)->clear(); // only the first document is left out
        QCOMPARE(m_list->documentCount(), 2);
    }

    void readingCommandsOfTheMenuReachTheList()
    {
        m_list->AddDocument(QStringLiteral("Untitled"), QStringLiteral("x"), false);
        QSignalSpy spy(m_list.get(), &DocumentList::commandRequested);
        // The reading command goes out through DocumentList::commandRequested. Copy is handled
        // inside the editor and is not forwarded, so the spy records exactly one signal.
        editorAt(0)->DispatchMenuCommand(commandId(ReadingCommand::SpeakFromCursor));
        editorAt(0)->DispatchMenuCommand(commandId(EditorCommand::Copy));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), commandId(ReadingCommand::SpeakFromCursor));
    }

    void ownCopyOfAnyEditorIsTakenOnce()
    {
        openThree();
        QTextCursor cursor = editorAt(1)->textCursor();
        cursor.select(QTextCursor::Document);
        editorAt(1)->setTextCursor(cursor);
        // TakeOwnCopyMarker returns true when any editor's marker is set, here the middle
        // editor's. It also clears that marker, so the next call returns false.
        QVERIFY(!m_list->TakeOwnCopyMarker());
        editorAt(1)->HandleCommand(commandId(EditorCommand::Copy));
        QVERIFY(m_list->TakeOwnCopyMarker());
        QVERIFY(!editorAt(1)->ownCopy());
        QVERIFY(!m_list->TakeOwnCopyMarker());
    }

    // stored gives one tip per tab, where an empty entry means no tip was set. After RemoveTabTip,
    // each tip above the removed index moves down by one. A tab without a tip moves down still
    // without one, and GetTabTip gives "Untitled" for it.
    void removeTabTipMovesLaterTipsDown_data()
    {
        QTest::addColumn<QStringList>("stored"); // one per tab, empty: none stored
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("after"); // GetTabTip of the remaining tabs
        QTest::newRow("middle") << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                               QStringLiteral("c")}
                                << 1 << QStringList{QStringLiteral("a"), QStringLiteral("c")};
        QTest::newRow("first") << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                              QStringLiteral("c")}
                               << 0 << QStringList{QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("last") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 1
                              << QStringList{QStringLiteral("a")};
        QTest::newRow("a gap moves down as a gap")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("d")}
            << 1
            << QStringList{QStringLiteral("a"), QStringLiteral("Untitled"), QStringLiteral("d")};
    }
    void removeTabTipMovesLaterTipsDown()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, removed);
        QFETCH(QStringList, after);
        // A standalone tab control, separate from the list, so only SetTabTip and RemoveTabTip
        // affect its tips.
        CDocTabCtrl tabs;
        for (int i = 0; i < stored.size(); ++i) {
            tabs.addTab(new QWidget, QString::number(i));
            if (!stored.at(i).isEmpty())
                tabs.SetTabTip(i, stored.at(i));
        }
        // The tip is removed before the page widget is deleted. Deleting the page takes its tab
        // out of the control, so the remaining tips are then checked against the new indexes.
        tabs.RemoveTabTip(removed);
        delete tabs.widget(removed);
        QStringList actual;
        for (int i = 0; i < tabs.count(); ++i)
            actual << tabs.GetTabTip(i);
        QCOMPARE(actual, after);
        // The index one past the last tab has no tip left, so GetTabTip falls back to "Untitled".
        QCOMPARE(tabs.GetTabTip(tabs.count()), QStringLiteral("Untitled"));
        // TipKey maps a tab index to a string key. Index 0 must give "100".
        QCOMPARE(CDocTabCtrl::TipKey(0), QStringLiteral("100"));
    }
};

QTEST_MAIN(TestDocumentList)
#include "tst_documentlist.moc"
