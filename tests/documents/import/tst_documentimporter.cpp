/*
 * Checks `ImportDocumentFile` and `FormatOfPath` over plain text, HTML, e-mail, RTF, Word, PDF,
 * EPUB, DOCX, ODT and Markdown files from the import data folder. Each import yields an
 * `ImportResult` that carries an ok flag, a message, the detected format and a list of documents,
 * each with a path, title and text. Successful rows compare the exact extracted text. Failing rows
 * require `ok` false and a message that contains both the path and a specific cause. The number of
 * documents on failure depends on the format: a failed e-mail can give none, while the other
 * formats in these tables give one empty document. Some inputs are built at run time in a
 * temporary folder: folders, FIFOs, device links, sparse huge files and deeply nested messages.
 */
#include "documents/import/DocumentImporter.h"
#include "documents/import/EmailText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tw;

namespace {

// `TW_TEST_DATA_DIR` must be a string literal defined at build time. It is joined to "/import/" by
// literal concatenation.
QString DataFile(const QString& name)
{
    return QStringLiteral(TW_TEST_DATA_DIR "/import/") + name;
}

// A message of `depth` multiparts, one inside the other, around a text part.
bool writeDeepMessage(const QString& path, int depth)
{
    // Each level opens a multipart with its own boundary and immediately starts its first part.
    QByteArray message = "Subject: deep\r\n";
    QByteArray tail;
    for (int level = 0; level < depth; ++level) {
        // No boundary begins with another ("b1" would also match "b10").
        const QByteArray boundary = "level-" + QByteArray::number(level) + "-end";
        message += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
        // Closing delimiters are prepended, so they come out innermost first. With depth 2 the
        // message ends with "--level-1-end--" and then "--level-0-end--", which keeps the nesting
        // well formed.
        tail.prepend("\r\n--" + boundary + "--\r\n");
    }
    message += "Content-Type: text/plain\r\n\r\nThe words at the bottom." + tail;
    QFile file(path);
    // Fails if the file cannot be opened or if fewer bytes are written than the message holds.
    return file.open(QIODevice::WriteOnly) && file.write(message) == message.size();
}

// The shared expected text for the RTF, Word, renamed-DOCX and PDF imports of the same three
// paragraphs.
const QString kParagraphs = QStringLiteral("The first paragraph of the word-processor fixture.\n"
                                           "A second paragraph, with café and naïve words.\n"
                                           "The third and last paragraph.\n");

// What LibreOffice wrote from sources/office.fodt, as DOCX and as ODT.
const QString kOffice = QStringLiteral("Office fixture\n"
                                       "The first paragraph, with café and naïve words.\n"
                                       "A line\nbroken in two, and a tab:\there.\n"
                                       "1. First numbered item\n2. Second numbered item\n"
                                       "A bullet item\nAnother bullet item\n"
                                       "Name\tColour\nApple\tRed\n"
                                       "A sentence with a footnote[1] in the middle.\n"
                                       "The last paragraph.\n"
                                       "[1] The footnote's own text.\n");

// The spine reads c, (an SVG page), b, a; the archive holds a, c, b.
const QString kBook = QStringLiteral("Chapter One\nIt begins here.\nSecond\nline.\n\n"
                                     "Chapter Two\nA café, a table:\nleft\tright\n\n"
                                     "Chapter Three\nThe end comes \u2014 at last.\n");

// Expected plain text of the Markdown fixture. Markup is dropped, link and image text are kept,
// and footnotes move to the end as "[1] ...".
const QString kMarkdown = QStringLiteral(
    "A heading with emphasis\n"
    "A paragraph with strong, emphasis, inline code, struck words and a link's text on a soft "
    "break. A hard break follows\nhere, and an image: the alt text.\n"
    "Setext heading\n"
    "A quoted paragraph.\n"
    "1. First ordered item\n2. Second ordered item\nA nested bullet\n"
    "A bullet item\nA done task\n"
    "3) Started at three\n"
    "int main(void) { return 0; }\n"
    "indented code block\n"
    "Name\tColour\nApple\tRed\nLime\tGreen\n"
    "A sentence with a footnote.[1] Inline html tags.\n"
    "An HTML block\n"
    "Autolink: https://example.org and & entity.\n"
    "[1] The footnote's own text.\n");

// Has no final line break. The HTML rows add their own heading line in front of it.
const QString kPage = QStringLiteral("First paragraph with bold and an entity: café & more text.\n"
                                     "Item one\nItem two\nLine one\nLine two");

} // namespace

class TestDocumentImporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the extension rules. Matching ignores case, and only the last path component
    // counts, so "/a.txt/b" is None. A bare ".txt" counts as an extension. The suffix must match
    // whole, so "xhtml" is not taken as html.
    void formatByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        QTest::newRow("upper-case TXT") << "/a/B.TXT" << int(DocumentFormat::Text);
        QTest::newRow("html, last five") << "/a/b.HtMl" << int(DocumentFormat::Html);
        QTest::newRow("htm") << "/a/b.htm" << int(DocumentFormat::Html);
        QTest::newRow("doc") << "/a/b.DOC" << int(DocumentFormat::WordDocument);
        QTest::newRow("docx") << "/a/b.DocX" << int(DocumentFormat::Docx);
        QTest::newRow("epub") << "/a/b.epub" << int(DocumentFormat::Epub);
        QTest::newRow("odt") << "/a/b.ODT" << int(DocumentFormat::Odt);
        QTest::newRow("md") << "/a/b.md" << int(DocumentFormat::Markdown);
        QTest::newRow("markdown") << "/a/b.Markdown" << int(DocumentFormat::Markdown);
        QTest::newRow("docm is none") << "/a/b.docm" << int(DocumentFormat::None);
        QTest::newRow("bare md folder") << "/a.md/b" << int(DocumentFormat::None);
        QTest::newRow("rtf") << "/a/b.rtf" << int(DocumentFormat::RichText);
        QTest::newRow("eml") << "/a/b.Eml" << int(DocumentFormat::Email);
        QTest::newRow("pdf") << "/a/b.pdf" << int(DocumentFormat::Pdf);
        QTest::newRow("no extension") << "/a/txt" << int(DocumentFormat::None);
        QTest::newRow("folder dot") << "/a.txt/b" << int(DocumentFormat::None);
        QTest::newRow("bare name is the extension") << ".txt" << int(DocumentFormat::Text);
        QTest::newRow("xhtml ends in html") << "/a/b.xhtml" << int(DocumentFormat::None);
    }
    void formatByExtension()
    {
        QFETCH(QString, path);
        QFETCH(int, format);
        QCOMPARE(int(FormatOfPath(path)), format);
    }

    // Each row lists the texts of the documents in order. An e-mail yields one document per
    // readable text part, nested parts before the outer one. A file with an unknown extension
    // gives no documents, yet `fixtures` still requires `ok` to be true.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("upper-case .TXT")
            << "upper.TXT" << QStringList{QStringLiteral("Upper-case extension\nsecond line\n")};
        QTest::newRow("LF only, no final line break")
            << "lf-only.txt"
            << QStringList{QStringLiteral("First line\nSecond line\nLast line without a break\n")};
        QTest::newRow("Windows-1252 text")
            << "windows-1252.txt" << QStringList{QStringLiteral("café \u201Cquoted\u201D \u2013 dash\n")};
        QTest::newRow(".html") << "page.html" << QStringList{QStringLiteral("Heading\n") + kPage};
        QTest::newRow(".htm") << "page.htm" << QStringList{QStringLiteral("Short extension\n") + kPage};
        QTest::newRow(".htm with declared charset")
            << "latin1-meta.htm" << QStringList{QStringLiteral("Price: 5 \u20AC, café")};
        QTest::newRow("HTML-only e-mail")
            << "html-only.eml"
            << QStringList{QStringLiteral("Only an HTML part, with a soft line break.\nSecond paragraph.")};
        QTest::newRow("alternative e-mail gives two")
            << "alternative.eml"
            << QStringList{QStringLiteral("Hello in plain text."), QStringLiteral("Hello in HTML.")};
        QTest::newRow("nested multipart")
            << "nested.eml"
            << QStringList{QStringLiteral("Inner plain."), QStringLiteral("Inner html."),
                           QStringLiteral("Outer text part.")};
        QTest::newRow("attachments and forwarded message give none")
            << "attachment.eml" << QStringList{QStringLiteral("See the attached files.")};
        QTest::newRow("e-mail saved with LF line ends")
            << "lf-only.eml"
            << QStringList{QStringLiteral("Plain text with a soft break."), QStringLiteral("Html part.")};
        QTest::newRow("part with only one tag dropped")
            << "half-tags.eml" << QStringList{QStringLiteral("A normal part.")};
        QTest::newRow("unterminated boundary")
            << "unterminated.eml"
            << QStringList{QStringLiteral("The only part, and the message ends without a closing boundary")};
        QTest::newRow("rtf from LibreOffice") << "paragraphs.rtf" << QStringList{kParagraphs};
        QTest::newRow("rtf in code page 1251")
            << "cp1251.rtf" << QStringList{QStringLiteral("Привет and €\n")};
        // The expected double space and the joined "bold" are what survive the braces. Text after
        // the imbalance must still be read.
        QTest::newRow("rtf with unbalanced braces")
            << "unbalanced.rtf" << QStringList{QStringLiteral("Unbalanced  braces bold\nstill read")};
        // Only the text before the binary block is expected. Nothing after it is read.
        QTest::newRow("rtf with a huge bin") << "huge-bin.rtf" << QStringList{QStringLiteral("Before ")};
        QTest::newRow(".doc with several paragraphs") << "paragraphs.doc" << QStringList{kParagraphs};
        QTest::newRow("other extension gives none") << "note.xyz" << QStringList{};
    }
    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, texts);
        const QString path = DataFile(file);
        const ImportResult result = ImportDocumentFile(path);
        QVERIFY2(result.ok, qPrintable(result.message));
        QStringList actual;
        // Every document must carry the full path it was read from and the bare file name as its
        // title, including each part of a split e-mail.
        for (const ImportedDocument& document : result.documents) {
            QCOMPARE(document.path, path);
            QCOMPARE(document.title, file);
            actual.append(document.text);
        }
        QCOMPARE(actual, texts);
    }

    // The EPUB rows expect the book's own title rather than its file name. The other formats
    // expect the file name. A Word 97 file named .docx still reports `Docx` as its format, while
    // its text matches the LibreOffice conversion in `kParagraphs`.
    void nativeFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("EPUB read in spine order, not archive order")
            << "spine-order.epub" << int(DocumentFormat::Epub) << "The Order of Chapters" << kBook;
        QTest::newRow("EPUB with obfuscated fonts is no DRM")
            << "obfuscated-font.epub" << int(DocumentFormat::Epub) << "The Order of Chapters" << kBook;
        QTest::newRow("DOCX with list, table and footnote")
            << "office.docx" << int(DocumentFormat::Docx) << "office.docx" << kOffice;
        QTest::newRow("ODT with list, table and footnote")
            << "office.odt" << int(DocumentFormat::Odt) << "office.odt" << kOffice;
        QTest::newRow("Markdown with every construct")
            << "constructs.md" << int(DocumentFormat::Markdown) << "constructs.md" << kMarkdown;
        QTest::newRow("Word 97 document named .docx goes through LibreOffice")
            << "renamed-doc.docx" << int(DocumentFormat::Docx) << "renamed-doc.docx" << kParagraphs;
    }
    void nativeFormats()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QString path = DataFile(file);
        const ImportResult result = ImportDocumentFile(path);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(int(result.format), format);
        QCOMPARE(result.documents.size(), 1);
        QCOMPARE(result.documents.front().path, path);
        QCOMPARE(result.documents.front().title, title);
        QCOMPARE(result.documents.front().text, text);
    }

    // Hostile or broken packages: one empty document and a message naming
    // the file and the cause, nothing read outside the archive.
    void badPackages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("cause");
        QTest::newRow("zip bomb") << "bomb.epub" << QStringLiteral("zip bomb");
        QTest::newRow("spine names a missing file")
            << "missing-chapter.epub" << QStringLiteral("\"OEBPS/text/gone.xhtml\", which is not in the archive");
        QTest::newRow("spine names ../ outside the archive")
            << "outside-spine.epub" << QStringLiteral("\"../../x.xhtml\", which is outside the archive");
        QTest::newRow("encrypted EPUB") << "encrypted.epub" << QStringLiteral("the book is encrypted");
        QTest::newRow("external entity in the OPF")
            << "entity.epub" << QStringLiteral("declares entities, which are not accepted");
        QTest::newRow("external entity in a DOCX")
            << "entity.docx" << QStringLiteral("declares entities, which are not accepted");
        QTest::newRow("DOCX that is no zip")
            << "not-a-zip.docx" << QStringLiteral("it is not a DOCX document (it is not a zip archive)");
        QTest::newRow("EPUB that is a DOCX")
            << "office.docx.epub" << QStringLiteral("it has no META-INF/container.xml");
        QTest::newRow("ODT that is an EPUB")
            << "spine-order.epub.odt" << QStringLiteral("it has no content.xml");
    }
    // Each bad package must give exactly one empty document and a message naming the file and the
    // cause.
    void badPackages()
    {
        QFETCH(QString, file);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // A fixture under another extension is a copy made here.
        QString path = DataFile(file);
        if (!QFile::exists(path)) {
            path = dir.filePath(file);
            // The copy is named after the fixture with its last extension removed. For example,
            // "office.docx.epub" copies "office.docx" into the temporary folder under the longer
            // name, and the message must then name that copy's path.
            QVERIFY(QFile::copy(DataFile(file.left(file.lastIndexOf(u'.'))), path));
        }
        const ImportResult result = ImportDocumentFile(path);
        QVERIFY(!result.ok);
        QCOMPARE(result.documents.size(), 1);
        QVERIFY(result.documents.front().text.isEmpty());
        QVERIFY2(result.message.contains(path) && result.message.contains(cause),
                 qPrintable(result.message));
    }

    // `resize` pads the file to 100 MiB after a short heading. The expected message states the
    // limit as "16.0 MB".
    void markdownOf100MegabytesRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.md"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("# Title\n\n") > 0);
        QVERIFY(file.resize(qint64(100) * 1024 * 1024));
        file.close();
        const ImportResult result = ImportDocumentFile(path);
        QVERIFY(!result.ok);
        QCOMPARE(result.documents.size(), 1);
        QVERIFY2(result.message.contains(path) && result.message.contains(QStringLiteral("too large")) &&
                     result.message.contains(QStringLiteral("16.0 MB")),
                 qPrintable(result.message));
    }

    void pdfParagraphs()
    {
        const ImportResult result = ImportDocumentFile(DataFile(QStringLiteral("paragraphs.pdf")));
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.documents.size(), 1);
        // Only the start is compared, so anything the PDF extraction adds after the three
        // paragraphs is not checked.
        QVERIFY(result.documents.front().text.startsWith(kParagraphs));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("documentCount");
        QTest::addColumn<QString>("cause");
        // A missing .txt still gives its one empty document, while a missing .eml gives none,
        // matching the counts in `hugeFilesRefusedWithoutReading`.
        QTest::newRow("missing text file still gives its empty document")
            << "/nonexistent/a.txt" << 1 << QStringLiteral("does not exist");
        QTest::newRow("missing e-mail gives none") << "/nonexistent/a.eml" << 0
                                                   << QStringLiteral("does not exist");
        QTest::newRow("pdf that is not one") << DataFile(QStringLiteral("not-a-pdf.pdf")) << 1
                                             << QStringLiteral("pdftotext failed");
        QTest::newRow("e-mail whose header never ends")
            << DataFile(QStringLiteral("header-only.eml")) << 1 << QStringLiteral("header");
        // This path is outside the import folder and names no fixture, so the file really is
        // absent.
        QTest::newRow("missing rtf") << QStringLiteral(TW_TEST_DATA_DIR "/x.rtf")
                                                      << 1 << QStringLiteral("does not exist");
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(int, documentCount);
        QFETCH(QString, cause);
        const ImportResult result = ImportDocumentFile(path);
        QVERIFY(!result.ok);
        QCOMPARE(result.documents.size(), documentCount);
        for (const ImportedDocument& document : result.documents)
            QVERIFY(document.text.isEmpty());
        QVERIFY2(result.message.contains(path) && result.message.contains(cause),
                 qPrintable(result.message));
    }

    // What is not a readable document is named as such, once, with the file.
    void unreadableDocumentsSayWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // what stands at the path
        QTest::addColumn<QString>("cause");
        QTest::newRow("pdf that is a folder") << "a.pdf" << "folder" << "it is a folder, not a file";
        QTest::newRow("doc that is a FIFO") << "a.doc" << "fifo" << "it is a pipe (FIFO), not a regular file";
        QTest::newRow("pdf linked to a device") << "a.pdf" << "device link" << "it is a device";
        QTest::newRow("txt that is a FIFO") << "a.txt" << "fifo" << "it is a pipe (FIFO)";
        QTest::newRow("eml that is a FIFO") << "a.eml" << "fifo" << "it is a pipe (FIFO)";
        QTest::newRow("encrypted pdf") << "password.pdf" << "fixture" << "it is protected by a password";
        QTest::newRow("pdf of images only") << "image-only.pdf" << "fixture" << "it has no text to read";
        QTest::newRow("e-mail nested past the limit") << "deep.eml" << "deep message"
                                                      << "nested more than 64 levels deep";
    }
    void unreadableDocumentsSayWhy()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QString path = dir.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        // A folder, a FIFO, a link to /dev/zero or a 70-level message is made inside the temporary
        // folder. Any other kind imports a fixture from the data folder instead.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        else if (kind == QLatin1String("device link"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == QLatin1String("deep message"))
            QVERIFY(writeDeepMessage(path, 70));
        else
            path = DataFile(name);
        const ImportResult result = ImportDocumentFile(path);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(path) && result.message.contains(cause),
                 qPrintable(result.message));
        // The message must give the specific cause rather than a generic "does not exist", and it
        // must not contain "..".
        QVERIFY2(!result.message.contains(QLatin1String("does not exist")) &&
                     !result.message.contains(QLatin1String("..")),
                 qPrintable(result.message));
    }

    void hugeFilesRefusedWithoutReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("documentCount");
        QTest::newRow("txt") << "huge.txt" << 1;
        QTest::newRow("html") << "huge.html" << 1;
        QTest::newRow("rtf") << "huge.rtf" << 1;
        // An oversized e-mail gives no documents, matching a missing e-mail. Every other format
        // gives one.
        QTest::newRow("eml") << "huge.eml" << 0;
        QTest::newRow("epub") << "huge.epub" << 1;
        QTest::newRow("docx") << "huge.docx" << 1;
        QTest::newRow("odt") << "huge.odt" << 1;
        QTest::newRow("md") << "huge.md" << 1;
    }
    void hugeFilesRefusedWithoutReading()
    {
        QFETCH(QString, name);
        QFETCH(int, documentCount);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The shift is done in `qint64`: 2 << 30 is 2147483648, which does not fit in an `int`.
        QVERIFY(file.resize(qint64(2) << 30)); // sparse: 2 GB that take no disk
        file.close();
        const ImportResult result = ImportDocumentFile(path);
        QVERIFY(!result.ok);
        QCOMPARE(result.documents.size(), documentCount);
        QVERIFY2(result.message.contains(path) && result.message.contains(QStringLiteral("too large")),
                 qPrintable(result.message));
    }

    void garbageDocIsBestEffort()
    {
        // LibreOffice may read noise as text or refuse it; either way one
        // document and, on refusal, a message naming the file.
        const QString path = DataFile(QStringLiteral("not-a-doc.doc"));
        // Exactly one document is required whether or not conversion succeeded. The message is
        // checked only on refusal.
        const ImportResult result = ImportDocumentFile(path);
        QCOMPARE(result.documents.size(), 1);
        if (!result.ok)
            QVERIFY(result.message.contains(path));
    }

    void emailZeroByteEndsPartText()
    {
        // The size is passed explicitly because the literal holds a zero byte; a pointer-only
        // construction would stop at that byte. The expected part text ends at the zero byte.
        const EmailTexts parts = EmailTextParts(QByteArray("Subject: z\r\n\r\nbefore\0after", 27));
        QCOMPARE(parts.texts, QStringList{QStringLiteral("before")});
    }
};

QTEST_GUILESS_MAIN(TestDocumentImporter)
#include "tst_documentimporter.moc"
