/*
 * Drives the Save As flow of a DocumentList end to end. Each test queues handlers on a ModalDriver
 * for the dialogs it expects, matched by object name, then calls SaveCurrentDocumentAs. It then
 * checks the return value, the files left in a fresh temporary folder and which dialogs appeared.
 * The chooseFile and answer helpers build those handlers, one for the file dialog and one for a
 * message box. init and cleanup give each test function, and each of its data rows, its own list
 * and folder, so a file written by one row cannot make the overwrite question appear in another.
 * JoinTypeExtension is also tested on its own, without any dialog.
 */
#include "UnwritableFolder.h"
#include "WidgetTestSupport.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "documents/widgets/SaveAs.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>

using namespace tw;
using testsupport::ModalDriver;

namespace {

// Object names the driver matches against the modal widgets the save opens: the overwrite
// question, the file dialog and the failure report.
const QString kQuestion = QStringLiteral("overwriteQuestion");
const QString kDialog = QStringLiteral("saveAsDialog");
const QString kFailure = QStringLiteral("saveFailed");

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types `name` into the save dialog with the filter at `filter` and accepts.
ModalDriver::Step chooseFile(const QString& name, int filter)
{
    // Filter index 0 is text and 1 is rich text. When only doc is typed, the tests find doc.txt or
    // doc.rtf, so the selected filter decides the extension that is added.
    return [name, filter](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        dialog->selectNameFilter(SaveAsNameFilters().at(filter));
        // What the user types into the name field.
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit != nullptr);
        nameEdit->setText(name);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the Save button does
    };
}

// Copies the box's text before clicking, because clicking a standard button ends the modal box.
// Leaving text null skips the copy.
ModalDriver::Step answer(QMessageBox::StandardButton button, QString* text = nullptr)
{
    return [button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (text != nullptr)
            *text = box->text();
        box->button(button)->click();
    };
}

} // namespace

// Each slot is a Qt Test function. A _data slot supplies the rows that QFETCH reads in the slot
// with the same name without the suffix.
class TestSaveAs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentList> m_list;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Passes the list in both arguments and returns whether a file was written. When expectations
    // are left unmet, it only logs the dialogs seen, so tests that care check allDone themselves.
    bool save(ModalDriver& driver)
    {
        const bool written = SaveCurrentDocumentAs(m_list.get(), *m_list);
        if (!driver.allDone())
            qWarning() << "dialogs seen:" << driver.seen();
        return written;
    }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Seeds the target with the bytes OLD, so a later readAll can tell whether the save replaced
    // it.
    void writeOld(const QString& file)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("OLD");
    }

private Q_SLOTS:
    // The document added last holds Hello followed by a newline. The RTF check finds that text, so
    // AddDocument leaves the new document current and it is the one saved.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_list = std::make_unique<DocumentList>([] { return ReadingStatus{}; });
        m_list->resize(400, 300);
        m_list->show();
        m_list->CreateFirstDocument();
        m_list->AddDocument(QStringLiteral("Untitled"), QStringLiteral("Hello\n"), false);
    }
    void cleanup()
    {
        m_list.reset();
        m_dir.reset();
    }

    // The rows show the rule. An extension matching the type, in any case, is kept. For rich text,
    // txt is swapped for rtf. Any other extension stays and the type's is appended, so report.v2
    // as text gives report.v2.txt. A dot in a folder name is not an extension, so /d.x/notes gets
    // .rtf.
    void typeExtensionJoinsTheName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("saved");
        QTest::newRow("text name as text") << "/d/notes.txt" << false << "/d/notes.txt";
        QTest::newRow("upper-case extension kept") << "/d/notes.TXT" << false << "/d/notes.TXT";
        QTest::newRow("default txt replaced for rich text")
            << "/d/notes.txt" << true << "/d/notes.rtf";
        QTest::newRow("rtf name as rich text") << "/d/notes.RTF" << true << "/d/notes.RTF";
        QTest::newRow("other extension kept, type appended")
            << "/d/report.v2" << false << "/d/report.v2.txt";
        QTest::newRow("rtf name saved as text") << "/d/notes.rtf" << false << "/d/notes.rtf.txt";
        QTest::newRow("dot in the folder only") << "/d.x/notes" << true << "/d.x/notes.rtf";
    }
    void typeExtensionJoinsTheName()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, rich);
        QFETCH(QString, saved);
        QCOMPARE(JoinTypeExtension(chosen, rich ? SaveFormat::RichText : SaveFormat::PlainText),
                 saved);
    }

    // Reads the dialog's setup and then cancels: the two filters in order, txt as default suffix,
    // and Qt's own overwrite prompt switched off, since the code asks with its own box. The
    // current document's title letter.txt is preselected as the file name.
    void dialogOffersBothTypesAndTheTitle()
    {
        m_list->AddDocument(QStringLiteral("/somewhere/letter.txt"), QStringLiteral("second"),
                            false);
        QStringList filters;
        QString suffix;
        QStringList selected;
        bool asksItself = true;
        ModalDriver driver;
        driver.expect(kDialog, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            selected = dialog->selectedFiles();
            asksItself = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->reject();
        });
        // Rejecting the dialog makes the save return false without writing any file.
        QVERIFY(!save(driver));
        QVERIFY(driver.allDone());
        QCOMPARE(filters, (QStringList{QStringLiteral("Text Files (*.txt)"),
                                       QStringLiteral("Rich Text Files (*.RTF)")}));
        QCOMPARE(suffix, QStringLiteral("txt"));
        QVERIFY(!asksItself);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(QFileInfo(selected.front()).fileName(), QStringLiteral("letter.txt"));
    }

    // The exact comparison proves the text goes out as UTF-8 with no byte order mark and no
    // line-ending change. It covers a tab, a character outside the BMP and an empty line. The
    // folder listing proves typing doc gives exactly one file.
    void plainTextReadsBackTheSame()
    {
        const QString text =
            QStringLiteral("First line\n\tSecond \u2014 \u00fc \u20ac \U0001F600\n\nlast");
        m_list->AddDocument(QStringLiteral("Untitled"), text, false);
        ModalDriver driver;
        driver.expect(kDialog, chooseFile(path(QStringLiteral("doc")), 0));
        QVERIFY(save(driver));
        QCOMPARE(QString::fromUtf8(readAll(path(QStringLiteral("doc.txt")))), text);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("doc.txt")});
        // The document keeps its title.
        QCOMPARE(m_list->FindCurrentDocument()->title, QStringLiteral("Untitled"));
    }

    void richTextCarriesTheSettingsFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("bold");
        QTest::newRow("bold, name without extension") << QStringLiteral("doc") << 1;
        QTest::newRow("not bold, name with .rtf") << QStringLiteral("doc.rtf") << 0;
    }
    // The stored size 145 must appear as \fs29; RTF counts half-points, so that is 14.5 points. \b
    // appears only when Bold is nonzero. Typing doc or doc.rtf both give doc.rtf, so a matching
    // extension is not doubled.
    void richTextCarriesTheSettingsFormat()
    {
        QFETCH(QString, typed);
        QFETCH(int, bold);
        using namespace keys;
        const Profile profile;
        profile.WriteProfileString(section::Font, font::FaceName, QStringLiteral("DejaVu Serif"));
        profile.WriteProfileInt(section::Font, font::FontSize, 145);
        profile.WriteProfileInt(section::Font, font::Bold, bold);
        ModalDriver driver;
        driver.expect(kDialog, chooseFile(path(typed), 1));
        QVERIFY(save(driver));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("doc.rtf")});
        const QByteArray rtf = readAll(path(QStringLiteral("doc.rtf")));
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("\\fcharset0 DejaVu Serif;"));
        QVERIFY(rtf.contains("\\fs29"));
        QCOMPARE(rtf.contains("\\b "), bold != 0);
        QVERIFY(rtf.contains(" Hello\\par"));
    }

    void existingFileAsksBeforeOverwriting_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("text, No keeps the file") << 0 << int(QMessageBox::No) << false;
        QTest::newRow("text, Yes replaces it") << 0 << int(QMessageBox::Yes) << true;
        QTest::newRow("rich text, No keeps the file") << 1 << int(QMessageBox::No) << false;
        QTest::newRow("rich text, Yes replaces it") << 1 << int(QMessageBox::Yes) << true;
    }
    // The target exists before the save, so the code asks its own question after the dialog
    // accepts. The row's answer decides both the return value and whether OLD survives, for both
    // formats.
    void existingFileAsksBeforeOverwriting()
    {
        QFETCH(int, filter);
        QFETCH(int, answer);
        QFETCH(bool, written);
        const QString target =
            path(filter == 0 ? QStringLiteral("old.txt") : QStringLiteral("old.rtf"));
        writeOld(target);
        QString question;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalDriver driver;
        driver.expect(kDialog, chooseFile(target, filter));
        // Records the icon, then reuses the answer helper. The :: qualifier is needed because the
        // local int answer hides the function.
        driver.expect(kQuestion, [&](QWidget* w) {
            icon = qobject_cast<QMessageBox*>(w)->icon();
            ::answer(QMessageBox::StandardButton(answer), &question)(w);
        });
        QCOMPARE(save(driver), written);
        QVERIFY(driver.allDone());
        QCOMPARE(question, QStringLiteral("File exist,overwrite?"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(readAll(target) == "OLD", !written);
    }

    void unwritableFolderIsReportedAndOldFileKept_data()
    {
        QTest::addColumn<int>("filter");
        QTest::newRow("text") << 0;
        QTest::newRow("rich text") << 1;
    }
    // The rich-text copy is made before lock, while the folder can still be written, and unlock
    // follows the save directly. The driver says Yes to replacing and OK to the failure box, whose
    // text must name the target and the system's access error. The old bytes must be unchanged.
    void unwritableFolderIsReportedAndOldFileKept()
    {
        QFETCH(int, filter);
        UnwritableFolder folder;
        const QString target =
            filter == 0 ? folder.oldFile() : folder.path() + QStringLiteral("/old.rtf");
        if (filter == 1)
            QVERIFY(QFile::copy(folder.oldFile(), target));
        const QByteArray before = readAll(target);
        QString message;
        ModalDriver driver;
        driver.expect(kDialog, chooseFile(target, filter));
        driver.expect(kQuestion, answer(QMessageBox::Yes));
        driver.expect(kFailure, answer(QMessageBox::Ok, &message));
        folder.lock();
        const bool written = save(driver);
        folder.unlock();
        QVERIFY(!written);
        QVERIFY(driver.allDone());
        QVERIFY2(message.contains(target), qPrintable(message));
        // strerror gives the C library's text for EACCES, decoded with fromLocal8Bit like the
        // message under test, so the check does not depend on one wording.
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EACCES))),
                 qPrintable(message));
        QCOMPARE(readAll(target), before);
    }

    // Index 7 lies past the documents created in init, so there is no current document. The save
    // returns false before any dialog opens.
    void withoutACurrentDocumentNothingHappens()
    {
        m_list->setCurrentDocument(7);
        ModalDriver driver;
        QVERIFY(!save(driver));
        QVERIFY(driver.seen().isEmpty());
    }
};

// QTEST_MAIN is used rather than the GUI-less form because the tests show widgets and dialogs.
QTEST_MAIN(TestSaveAs)
#include "tst_saveas.moc"
