/*
 * Tests CDocEditor placed in a small window next to a line edit that can take focus away from it.
 * init builds a fresh window for every test, sets the clipboard to a known sentinel text and
 * resets the reading status. The editor reads that status through a callback that captures this,
 * so a test changes what the editor sees just by assigning to m_status. The checks cover wrapping,
 * font and palette taken from the Profile settings, the context menu's items and enabled states,
 * how menu choices and key presses reach HandleCommand or commandRequested, and the own-copy
 * marker that is set when the editor itself puts text on the clipboard.
 */
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentIcons.h"
#include "documents/widgets/EditorCommands.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace tw;

namespace {

// Put on the clipboard before each test. If the clipboard still holds this text afterwards, the
// command under test copied or cut nothing.
const QString kSentinel = QStringLiteral("clipboard before");

// Flattens a menu into one string so it can be checked in a single comparison. Each action becomes
// its command id, read from the action's data, followed by its text. Each separator becomes a
// dash. The parts are joined with bars, so Undo followed by a separator gives "199 Undo|-".
QString menuLayout(const QMenu& menu)
{
    QStringList items;
    for (const QAction* a : menu.actions())
        items << (a->isSeparator() ? QStringLiteral("-")
                                   : QStringLiteral("%1 %2").arg(a->data().toInt()).arg(a->text()));
    return items.join(QLatin1Char('|'));
}

// Returns the first non-separator action whose data holds the id, or null when there is none.
// Callers dereference the result directly, so they rely on the id being present in the menu.
QAction* actionFor(const QMenu& menu, int id)
{
    for (QAction* a : menu.actions()) {
        if (!a->isSeparator() && a->data().toInt() == id)
            return a;
    }
    return nullptr;
}

} // namespace

// init and cleanup run around every slot, so each test gets a newly built window and editor.
class TestDocEditor : public QObject
{
    Q_OBJECT

private:
    // The editor reads this through the lambda passed in init. A test assigns it to make the
    // editor see speaking, paused or speaking to a file.
    ReadingStatus m_status;
    std::unique_ptr<QWidget> m_window;
    CDocEditor* m_editor = nullptr;
    // A second focus target. Tests use it to check how the editor behaves after it has lost focus.
    QLineEdit* m_elsewhere = nullptr;

    // "alpha beta" with "beta" selected.
    void selectBeta()
    {
        m_editor->setPlainText(QStringLiteral("alpha beta"));
        QTextCursor cursor = m_editor->textCursor();
        // In "alpha beta" the anchor at 6 and the position at 10 select characters 6 to 9, which
        // is "beta". Tests that cut or delete this selection therefore expect "alpha " to remain.
        cursor.setPosition(6);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
    }

private Q_SLOTS:
    void init()
    {
        // Resetting the status and the clipboard here keeps any test from inheriting reading state
        // or clipboard text from the test before it.
        m_status = {};
        QGuiApplication::clipboard()->setText(kSentinel);
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_elsewhere = new QLineEdit(m_window.get());
        // The lambda reads m_status each time the editor asks, so later assignments in a test take
        // effect without rebuilding the editor.
        m_editor = new CDocEditor([this] { return m_status; }, m_window.get());
        layout->addWidget(m_elsewhere);
        layout->addWidget(m_editor);
        m_editor->show();
        m_window->resize(240, 300);
        m_window->show();
        m_window->activateWindow();
        // Key clicks, focus checks and the context menu below need the window to be active, so the
        // test waits for that before going on.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_editor->setFocus();
    }
    void cleanup() { m_window.reset(); }

    void createdHiddenWithOurIconsLoadable()
    {
        // Checks that the generic icon loads on its own. It also checks that an editor built
        // standalone starts hidden.
        QVERIFY(!GenericDocumentIcon().pixmap(16, 16).isNull());
        const CDocEditor editor(nullptr);
        QVERIFY(editor.isHidden());
    }

    void longLinesWrapWithoutHorizontalScrolling()
    {
        // Two hundred words followed by a 300-character run with no spaces. Both must be wrapped,
        // because the test requires the horizontal scroll range to stay at zero.
        m_editor->setPlainText(QStringLiteral("word ").repeated(200) +
                               QStringLiteral("x").repeated(300));
        QCOMPARE(m_editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(m_editor->frameShape(), QFrame::NoFrame);
        // QTRY is used because layout may only happen once the event loop runs. More than ten
        // lines in the single first block shows that the paragraph was wrapped.
        QTRY_VERIFY(m_editor->document()->firstBlock().layout()->lineCount() > 10);
        QCOMPARE(m_editor->horizontalScrollBar()->maximum(), 0);
    }

    void selectionKeepsItsColoursWithoutFocus()
    {
        // ApplySettingsFont also sets the palette compared below. With focus moved to the line
        // edit, the inactive highlight colours must equal the active ones.
        m_editor->ApplySettingsFont();
        m_elsewhere->setFocus();
        QVERIFY(!m_editor->hasFocus());
        const QPalette pal = m_editor->palette();
        QCOMPARE(pal.color(QPalette::Inactive, QPalette::Highlight),
                 pal.color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(pal.color(QPalette::Inactive, QPalette::HighlightedText),
                 pal.color(QPalette::Active, QPalette::HighlightedText));

        // And it is painted: the selected word shows in the highlight colour.
        selectBeta();
        // Grabs the viewport and counts pixels that exactly match the active highlight colour.
        // More than 20 such pixels shows the selection is still drawn while the editor is
        // unfocused.
        const QImage shot = m_editor->viewport()->grab().toImage();
        const QRgb highlight = pal.color(QPalette::Active, QPalette::Highlight).rgb();
        int highlighted = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                highlighted += shot.pixel(x, y) == highlight ? 1 : 0;
        }
        QVERIFY2(highlighted > 20, qPrintable(QString::number(highlighted)));
    }

    // Each row writes font and colour settings and gives the font and palette colours they must
    // produce. Height is stored as a negative number and comes back as a positive pixel size, so
    // -16 gives 16. Colour integers hold red in the low byte: 0x00332211 becomes red 0x11, green
    // 0x22 and blue 0x33, and 0x0000FF is pure red.
    void fontAndColoursComeFromTheSettings_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bold");
        QTest::addColumn<int>("italic");
        QTest::addColumn<int>("underline");
        QTest::addColumn<int>("strikeOut");
        QTest::addColumn<int>("fontColor");
        QTest::addColumn<int>("backColor");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("base");
        QTest::newRow("defaults") << QStringLiteral("Verdana") << -16 << 0 << 0 << 0 << 0 << 0
                                  << 0xFFFFFF << QColor(0, 0, 0) << QColor(255, 255, 255);
        QTest::newRow("everything on, red on blue")
            << QStringLiteral("DejaVu Serif") << -24 << 1 << 1 << 1 << 1 << 0x0000FF << 0xFF0000
            << QColor(255, 0, 0) << QColor(0, 0, 255);
        QTest::newRow("any non-zero is on; bytes in red-green-blue order")
            << QStringLiteral("DejaVu Sans Mono") << -11 << 7 << 0 << 2 << 0 << 0x00332211
            << 0x00C0B0A0 << QColor(0x11, 0x22, 0x33) << QColor(0xA0, 0xB0, 0xC0);
    }
    void fontAndColoursComeFromTheSettings()
    {
        QFETCH(QString, face);
        QFETCH(int, height);
        QFETCH(int, bold);
        QFETCH(int, italic);
        QFETCH(int, underline);
        QFETCH(int, strikeOut);
        QFETCH(int, fontColor);
        QFETCH(int, backColor);
        QFETCH(QColor, text);
        QFETCH(QColor, base);
        using namespace keys;
        // Written through Profile so that ApplySettingsFont reads these values. The font keys live
        // in the Font section, but the background colour lives in the Editor section.
        const Profile profile;
        profile.WriteProfileString(section::Font, font::FaceName, face);
        profile.WriteProfileInt(section::Font, font::Height, height);
        profile.WriteProfileInt(section::Font, font::Bold, bold);
        profile.WriteProfileInt(section::Font, font::Italic, italic);
        profile.WriteProfileInt(section::Font, font::Underline, underline);
        profile.WriteProfileInt(section::Font, font::StrikeOut, strikeOut);
        profile.WriteProfileInt(section::Font, font::FontColor, fontColor);
        profile.WriteProfileInt(section::Editor, editor::BackColor, backColor);

        m_editor->ApplySettingsFont();
        const QFont font = m_editor->font();
        QCOMPARE(font.family(), face);
        QCOMPARE(font.pixelSize(), -height);
        QCOMPARE(font.weight(), bold ? QFont::Bold : QFont::Normal);
        QCOMPARE(font.italic(), italic != 0);
        QCOMPARE(font.underline(), underline != 0);
        QCOMPARE(font.strikeOut(), strikeOut != 0);
        // All three colour groups must carry the same colours. The text then looks the same
        // whether the editor is focused, unfocused or disabled.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(m_editor->palette().color(group, QPalette::Text), text);
            QCOMPARE(m_editor->palette().color(group, QPalette::Base), base);
        }

        // However a font reaches the editor later, it keeps the settings' font.
        m_editor->setFont(QFont(QStringLiteral("Courier"), 40));
        QCOMPARE(m_editor->font().family(), face);
        QCOMPARE(m_editor->font().pixelSize(), -height);
    }

    void contextMenuItemsInOrder()
    {
        // The whole menu is compared as one string. Any change to the order, an id, a text or the
        // placement of a separator fails this test.
        const auto menu = m_editor->CreateContextMenu();
        QCOMPARE(menuLayout(*menu),
                 QStringLiteral(
                     "199 Undo|-|768 Cut|769 Copy|770 Paste|-|32799 Speak Entire Document|"
                     "32800 Speak from Current Cursor|32801 Speak Selected Text|-|32809 Pause|"
                     "32804 Stop|-|32802 Speak to File"));
        // Only these four reading items are required to have an icon. actionFor must find each id,
        // or the dereference fails.
        for (const int id : {32799, 32809, 32804, 32802})
            QVERIFY2(!actionFor(*menu, id)->icon().pixmap(16, 16).isNull(),
                     qPrintable(QString::number(id)));
    }

    // Each row sets up the editor and reading state, then lists the ids that must be disabled and
    // the text the Pause item must show. Pause (32809) and Stop (32804) appear in no row's list,
    // so they stay enabled in every state covered here. While reading, Copy stays enabled only
    // when there is a selection. Speaking to a file disables just the four speak items.
    void contextMenuStates_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("clipboardText");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QList<int>>("disabled");
        QTest::addColumn<QString>("pauseText");
        const QList<int> speakItems{32799, 32800, 32801, 32802};
        QTest::newRow("fresh editor, empty clipboard")
            << false << false << false << false << false << false << false
            << QList<int>{199, 768, 769, 770} << QStringLiteral("Pause");
        QTest::newRow("typed, selected, text on the clipboard")
            << true << true << true << false << false << false << false << QList<int>{}
            << QStringLiteral("Pause");
        QTest::newRow("being read: read-only with the spoken word selected")
            << true << true << true << true << true << false << false
            << (QList<int>{199, 768, 770} + speakItems) << QStringLiteral("Pause");
        QTest::newRow("paused") << true << false << true << true << true << true << false
                                << (QList<int>{199, 768, 769, 770} + speakItems)
                                << QStringLiteral("Resume");
        QTest::newRow("speaking to a file") << true << true << true << false << false << false
                                            << true << speakItems << QStringLiteral("Pause");
    }
    void contextMenuStates()
    {
        QFETCH(bool, typed);
        QFETCH(bool, selection);
        QFETCH(bool, clipboardText);
        QFETCH(bool, readOnly);
        QFETCH(bool, speaking);
        QFETCH(bool, paused);
        QFETCH(bool, toFile);
        QFETCH(QList<int>, disabled);
        QFETCH(QString, pauseText);
        if (typed)
            QTest::keyClicks(m_editor, QStringLiteral("some words"));
        if (selection)
            m_editor->selectAll();
        // Clearing replaces the sentinel set in init. The empty clipboard is what makes Paste
        // disabled in the first row.
        if (!clipboardText)
            QGuiApplication::clipboard()->clear();
        m_editor->setReadOnly(readOnly);
        // The braces fill ReadingStatus in its member order. The rows expect that order to be
        // speaking, paused, to-file.
        m_status = {speaking, paused, toFile};

        const auto menu = m_editor->CreateContextMenu();
        QList<int> actual;
        for (const QAction* a : menu->actions()) {
            if (!a->isSeparator() && !a->isEnabled())
                actual << a->data().toInt();
        }
        // Both lists are sorted so that only which ids are disabled matters, not their order in
        // the menu.
        std::sort(actual.begin(), actual.end());
        std::sort(disabled.begin(), disabled.end());
        QCOMPARE(actual, disabled);
        QCOMPARE(actionFor(*menu, 32809)->text(), pauseText);
    }

    // Choosing 32800 must go out through commandRequested carrying that id. Choosing Copy (769) is
    // handled inside the editor: it sets the own-copy marker and emits nothing.
    void rightClickShowsMenuAndSendsTheChoice_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<bool>("ownCopy");
        QTest::newRow("reading command goes out") << 32800 << true << false;
        QTest::newRow("Copy is done by the editor and marked") << 769 << false << true;
    }
    void rightClickShowsMenuAndSendsTheChoice()
    {
        QFETCH(int, chosen);
        QFETCH(bool, emitted);
        QFETCH(bool, ownCopy);
        selectBeta();
        // Focus is moved away first, so the later check proves the editor takes focus back after
        // the menu closes.
        m_elsewhere->setFocus();
        QSignalSpy spy(m_editor, &CDocEditor::commandRequested);
        bool menuSeen = false;
        // The popup runs inside sendEvent, so a timer polling every 20 ms is how the test reaches
        // it. Once a popup is active, the timer selects the wanted action and presses Return. That
        // closes the menu and lets sendEvent return.
        QTimer picker;
        connect(&picker, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            menuSeen = true;
            picker.stop();
            menu->setActiveAction(actionFor(*menu, chosen));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        picker.start(20);
        const QPoint pos = m_editor->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                m_editor->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(m_editor->viewport(), &event);

        // False here means no popup was ever active, so the context menu event on the viewport
        // showed no menu.
        QVERIFY(menuSeen);
        QTRY_VERIFY(m_editor->hasFocus()); // focus comes back when the menu's window goes
        QCOMPARE(spy.count(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(spy.at(0).at(0).toInt(), chosen);
        QCOMPARE(m_editor->ownCopy(), ownCopy);
    }

    // Ctrl+C and Ctrl+Insert copy, and Ctrl+X and Shift+Delete cut; each of these sets the marker
    // and puts "beta" on the clipboard. Copy still works when the editor is read-only, but cut
    // does not. Copying with no selection neither sets the marker nor touches the clipboard. Plain
    // C replaces the selection, giving "alpha c".
    void ownCopyMarkerFromKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("text");
        const int ctrl = Qt::ControlModifier;
        const QString all = QStringLiteral("alpha beta"), beta = QStringLiteral("beta");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << false << true << true << beta << all;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << false << true << true << beta
                                << QStringLiteral("alpha ");
        QTest::newRow("Ctrl+Insert copies too")
            << int(Qt::Key_Insert) << ctrl << false << true << true << beta << all;
        QTest::newRow("Shift+Delete cuts too")
            << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << false << true << true << beta
            << QStringLiteral("alpha ");
        QTest::newRow("Ctrl+C while read-only still copies")
            << int(Qt::Key_C) << ctrl << true << true << true << beta << all;
        QTest::newRow("Ctrl+C of nothing leaves no marker")
            << int(Qt::Key_C) << ctrl << false << false << false << kSentinel << all;
        QTest::newRow("Ctrl+X while read-only cuts nothing")
            << int(Qt::Key_X) << ctrl << true << true << false << kSentinel << all;
        QTest::newRow("plain C types") << int(Qt::Key_C) << 0 << false << true << false << kSentinel
                                       << QStringLiteral("alpha c");
    }
    void ownCopyMarkerFromKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, readOnly);
        QFETCH(bool, selection);
        QFETCH(bool, marked);
        QFETCH(QString, clipboard);
        QFETCH(QString, text);
        selectBeta();
        // Moving to the end drops the selection but keeps the text unchanged.
        if (!selection)
            m_editor->moveCursor(QTextCursor::End);
        m_editor->setReadOnly(readOnly);
        QTest::keyClick(m_editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_editor->ownCopy(), marked);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QCOMPARE(m_editor->toPlainText(), text);
    }

    // These rows call HandleCommand with 768 (cut), 769 (copy), 770 (paste) and 771 (clear) on the
    // selected "beta". Only cut and copy set the marker; paste and clear leave it as it was, so a
    // marker set earlier survives them. Read-only blocks every command except copy, yet
    // HandleCommand still returns true in every row.
    void editingCommands_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("markerBefore");
        QTest::addColumn<bool>("markerAfter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        const QString all = QStringLiteral("alpha beta"), beta = QStringLiteral("beta");
        QTest::newRow("cut") << 768 << false << false << true << QStringLiteral("alpha ") << beta;
        QTest::newRow("copy") << 769 << false << false << true << all << beta;
        QTest::newRow("paste") << 770 << false << false << false
                               << (QStringLiteral("alpha ") + kSentinel) << kSentinel;
        QTest::newRow("clear") << 771 << false << false << false << QStringLiteral("alpha ")
                               << kSentinel;
        QTest::newRow("paste keeps a standing marker")
            << 770 << false << true << true << (QStringLiteral("alpha ") + kSentinel) << kSentinel;
        QTest::newRow("clear keeps a standing marker")
            << 771 << false << true << true << QStringLiteral("alpha ") << kSentinel;
        QTest::newRow("read-only: cut does nothing")
            << 768 << true << false << false << all << kSentinel;
        QTest::newRow("read-only: paste does nothing")
            << 770 << true << false << false << all << kSentinel;
        QTest::newRow("read-only: clear does nothing")
            << 771 << true << false << false << all << kSentinel;
        QTest::newRow("read-only: copy works") << 769 << true << false << true << all << beta;
    }
    void editingCommands()
    {
        QFETCH(int, command);
        QFETCH(bool, readOnly);
        QFETCH(bool, markerBefore);
        QFETCH(bool, markerAfter);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        // Sets the marker with an earlier copy of "x", then restores the sentinel. The clipboard
        // expectations of these rows can then match the rows that start without a marker.
        if (markerBefore) {
            m_editor->setPlainText(QStringLiteral("x"));
            m_editor->selectAll();
            m_editor->HandleCommand(commandId(EditorCommand::Copy));
            QGuiApplication::clipboard()->setText(kSentinel);
        }
        selectBeta();
        m_editor->setReadOnly(readOnly);
        QVERIFY(m_editor->HandleCommand(command));
        QCOMPARE(m_editor->toPlainText(), text);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QCOMPARE(m_editor->ownCopy(), markerAfter);
    }

    // Undo is refused while the editor is read-only, leaving "typed" in place. Once the editor is
    // writable, undo removes the typing. Undo never sets the marker.
    void undoRevertsTypingUnlessReadOnly()
    {
        QTest::keyClicks(m_editor, QStringLiteral("typed"));
        m_editor->setReadOnly(true);
        QVERIFY(m_editor->HandleCommand(commandId(EditorCommand::Undo)));
        QCOMPARE(m_editor->toPlainText(), QStringLiteral("typed"));
        m_editor->setReadOnly(false);
        QVERIFY(m_editor->HandleCommand(commandId(EditorCommand::Undo)));
        QCOMPARE(m_editor->toPlainText(), QString());
        QVERIFY(!m_editor->ownCopy());
    }

    // These are the six reading ids from the menu. HandleCommand returns false for each of them,
    // because the editor does not handle them itself.
    void readingCommandsAreNotTheEditors()
    {
        for (const int id : {32799, 32800, 32801, 32802, 32804, 32809})
            QVERIFY(!m_editor->HandleCommand(id));
    }

    // takeOwnCopy returns the marker and clears it. After a single copy, a second call therefore
    // returns false.
    void watcherReadsAndClearsTheMarker()
    {
        selectBeta();
        QTest::keyClick(m_editor, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(m_editor->takeOwnCopy());
        QVERIFY(!m_editor->ownCopy());
        QVERIFY(!m_editor->takeOwnCopy());
    }
};

QTEST_MAIN(TestDocEditor)
#include "tst_doceditor.moc"
