/*
 * Tests the archive reader's guards and the XML and path helpers used with it. Fixture archives
 * are opened under ZipLimits and one entry is read. A row may fail either at open or at read, as
 * long as the cause text contains the expected fragment. The byte budget is checked across
 * repeated reads. Entity declarations are refused both by ReadNextSafely and by DocxToText.
 * ResolveInArchive turns a link relative to one entry into an archive name, or into nothing when
 * the link leaves the archive.
 */
#include "documents/office/DocxText.h"
#include "documents/zip/ArchivePath.h"
#include "documents/zip/SafeXml.h"
#include "documents/zip/ZipArchive.h"

#include <QFile>
#include <QTest>

using namespace tw;
using namespace tw::zip;

namespace {

// Fixtures come from the import folder under the build-defined TW_TEST_DATA_DIR. An unreadable
// fixture yields an empty array.
QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(TW_TEST_DATA_DIR "/import/") + QLatin1StringView(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a whole document with ReadNextSafely; the error text, or empty.
QString SafeReadError(const QByteArray& xml)
{
    // QXmlStreamReader reports atEnd once an error occurs, so the loop also ends on refused input.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        ReadNextSafely(reader);
    return reader.hasError() ? reader.errorString() : QString();
}

} // namespace

class TestZipArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limits_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<qint64>("maxTotalBytes");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("cause"); // empty: read
        // spine-order.epub opens with maxEntries 9 but not 8, so it holds nine entries. With a
        // budget of 1000 bytes, its 1157-byte package document no longer fits.
        QTest::newRow("within every limit") << QByteArray("spine-order.epub") << 9 << qint64(1 << 20)
                                            << "OEBPS/content.opf" << QString();
        QTest::newRow("one entry too many") << QByteArray("spine-order.epub") << 8 << qint64(1 << 20)
                                            << "OEBPS/content.opf" << "too many files";
        QTest::newRow("expanded size past the budget")
            << QByteArray("spine-order.epub") << 9 << qint64(1000) << "OEBPS/content.opf"
            << "expand to more than";
        // The two bomb rows get 100 entries and a budget of 128 << 20 = 134217728 bytes, so
        // neither the count nor the budget stops them. Both must be stopped with the same cause.
        QTest::newRow("entry packed 1000 to 1") << QByteArray("bomb.epub") << 100 << (qint64(128) << 20)
                                                << "OEBPS/text/c-last-in-archive.xhtml" << "zip bomb";
        // Found by the fuzzer: 7 MB said to be packed into 3 GB, in an
        // archive of 3 KB. Without the archive's size as a bound it expanded
        // up to the whole budget.
        QTest::newRow("header claims a packed size beyond the archive")
            << QByteArray("lying-sizes.epub") << 100 << (qint64(128) << 20)
            << "OEBPS/text/a-first-in-archive.xhtml" << "zip bomb";
        QTest::newRow("missing entry") << QByteArray("spine-order.epub") << 9 << qint64(1 << 20)
                                       << "OEBPS/none.xhtml" << "missing";
        // The name with .. is matched literally, not normalised first, and no entry carries that
        // literal name.
        QTest::newRow("names are looked up, never resolved")
            << QByteArray("spine-order.epub") << 9 << qint64(1 << 20) << "OEBPS/../mimetype" << "missing";
        // A .doc fixture is not a zip archive, so open fails and the entry name x is never used.
        QTest::newRow("not a zip") << QByteArray("paragraphs.doc") << 9 << qint64(1 << 20)
                                   << "x" << "not a zip archive";
    }
    void limits()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(int, maxEntries);
        QFETCH(qint64, maxTotalBytes);
        QFETCH(QString, entry);
        QFETCH(QString, cause);
        ZipLimits limits;
        limits.maxEntries = maxEntries;
        limits.maxTotalBytes = maxTotalBytes;
        QString openCause;
        const std::unique_ptr<ZipArchive> archive = ZipArchive::open(Fixture(fixture.constData()), &openCause, limits);
        // A null archive means open refused the data. Such a row must expect a cause that
        // openCause contains, so an empty-cause row fails here.
        if (!archive) {
            QVERIFY2(!cause.isEmpty() && openCause.contains(cause), qPrintable(openCause));
            return;
        }
        const ZipEntry read = archive->read(entry);
        // On failure the bytes must be empty, so none of these rows hands out part of an entry.
        if (cause.isEmpty()) {
            QVERIFY2(read.ok, qPrintable(read.cause));
            QVERIFY(read.bytes.contains("<package"));
        } else {
            QVERIFY(!read.ok);
            QVERIFY(read.bytes.isEmpty());
            QVERIFY2(read.cause.contains(cause), qPrintable(read.cause));
        }
    }

    // With a budget of 1500 bytes, one read of the 1157-byte entry fits, but a second would bring
    // the total to 2314. The budget is a running total over the archive's reads, not a limit per
    // read.
    void budgetCountsEveryEntryRead()
    {
        ZipLimits limits;
        limits.maxTotalBytes = 1500; // the package document (1157 bytes) fits once
        QString cause;
        const auto archive = ZipArchive::open(Fixture("spine-order.epub"), &cause, limits);
        QVERIFY(archive);
        QVERIFY(archive->read(QStringLiteral("OEBPS/content.opf")).ok);
        QVERIFY(!archive->read(QStringLiteral("OEBPS/content.opf")).ok);
    }

    // A DOCTYPE that only names an external DTD passes. Any entity declaration is refused, whether
    // the entity is used, unused, a parameter entity or a nested expansion. The parameter row
    // checks only the fragment entit, so any message containing it passes. An undeclared entity
    // fails in the reader itself, naming nbsp.
    void safeXml_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error"); // part of the error text; empty: none
        QTest::newRow("no DOCTYPE") << QByteArray("<a>text</a>") << QString();
        QTest::newRow("DOCTYPE without entities passes")
            << QByteArray("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                          "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\"><html>x</html>")
            << QString();
        QTest::newRow("external entity")
            << QByteArray("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>")
            << "declares entities";
        QTest::newRow("external entity never used")
            << QByteArray("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a/>") << "declares entities";
        QTest::newRow("parameter entity")
            << QByteArray("<!DOCTYPE a [<!ENTITY % p SYSTEM \"http://example.org/x.dtd\"> %p;]><a/>")
            << "entit";
        QTest::newRow("billion laughs")
            << QByteArray("<!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;&l;&l;&l;&l;&l;\">"
                          "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">]><a>&l3;</a>")
            << "declares entities";
        QTest::newRow("undeclared entity") << QByteArray("<a>&nbsp;</a>") << "nbsp";
    }
    void safeXml()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        const QString actual = SafeReadError(xml);
        if (error.isEmpty())
            QVERIFY2(actual.isEmpty(), qPrintable(actual));
        else
            QVERIFY2(actual.contains(error), qPrintable(actual));
    }

    // DocxToText must stop at the entity declaration and return no text, with the same cause
    // fragment safeXml expects, so the referenced file never reaches the run's text.
    void docxEntityNeverExpanded()
    {
        office::DocxParts parts;
        parts.document = "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
                         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                         "<w:body><w:p><w:r><w:t>&e;</w:t></w:r></w:p></w:body></w:document>";
        const office::OfficeText text = office::DocxToText(parts);
        QVERIFY(text.text.isEmpty());
        QVERIFY2(text.cause.contains(QStringLiteral("declares entities")), qPrintable(text.cause));
    }

    // Resolution starts from the folder of from, decodes percent escapes and drops the fragment.
    // It folds dot segments: A/B plus ./x/../../y.xhtml gives A/y.xhtml. Climbing above the root
    // is refused, even through %2e%2e, and so are absolute paths and URLs with a scheme. A colon
    // after a slash stays part of a name.
    void archivePaths_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("resolved"); // "-": outside the archive
        QTest::newRow("beside") << "OEBPS/content.opf" << "text/a.xhtml" << "OEBPS/text/a.xhtml";
        QTest::newRow("percent and fragment") << "OEBPS/c.opf" << "a%20b.xhtml#p2" << "OEBPS/a b.xhtml";
        QTest::newRow("dot segments") << "A/B/c.opf" << "./x/../../y.xhtml" << "A/y.xhtml";
        QTest::newRow("up to the root") << "OEBPS/c.opf" << "../y.xhtml" << "y.xhtml";
        QTest::newRow("above the root") << "OEBPS/c.opf" << "../../y.xhtml" << "-";
        QTest::newRow("encoded dots above the root") << "c.opf" << "%2e%2e/y.xhtml" << "-";
        QTest::newRow("absolute") << "OEBPS/c.opf" << "/etc/passwd" << "-";
        QTest::newRow("file URL") << "OEBPS/c.opf" << "file:///etc/passwd" << "-";
        QTest::newRow("web URL") << "OEBPS/c.opf" << "https://example.org/a.xhtml" << "-";
        QTest::newRow("nothing left") << "OEBPS/c.opf" << ".." << "-";
        QTest::newRow("colon after a slash is a name") << "c.opf" << "a/b:c.xhtml" << "a/b:c.xhtml";
    }
    void archivePaths()
    {
        QFETCH(QString, from);
        QFETCH(QString, href);
        QFETCH(QString, resolved);
        // A refused link comes back as an empty optional, which value_or turns into - so it can be
        // compared with the rows.
        QCOMPARE(ResolveInArchive(from, href).value_or(QStringLiteral("-")), resolved);
    }
};

// The GUI-less main is enough because no widget is created.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
