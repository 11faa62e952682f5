/*
 * Checks the text-import helpers. DecodeText is tested with and without byte-order marks and on
 * legacy encodings, along with HtmlDeclaredCharset and JoinLines. ReadTextLines and the byte
 * readers are tested on their size limits and their refusal of folders, devices and pipes, and
 * HtmlToText on tags, entities, comments and scripts. Most tests are data-driven: a _data slot
 * lists inputs with expected outputs, and the slot of the same name checks one row at a time. A
 * FIFO made once in initTestCase lives in the class's temporary folder for every test.
 */
#include "platform/converters/FileReading.h"
#include "platform/converters/HtmlToText.h"
#include "platform/converters/ReadTextLines.h"
#include "platform/converters/TextDecoding.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace tw;

namespace {
// Path of a fixture under the import folder of the test data directory set at build time.
QString DataFile(const char* name)
{
    return QStringLiteral(TW_TEST_DATA_DIR "/import/") + QLatin1String(name);
}

// Encodes text as UTF-16 in the chosen byte order with no byte-order mark, for the rows that test
// detection without one.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    return encoder.encode(text);
}
} // namespace

class TestTextConverters : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built from m_dir, declared just above, so the folder already exists when this initialiser
    // runs.
    QString m_fifo = m_dir.filePath(QStringLiteral("fifo.txt"));

private Q_SLOTS:
    void initTestCase()
    {
        // Creates the named pipe with owner read-write; nothing ever opens it for writing, which
        // the FIFO row relies on.
        QVERIFY(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600) == 0);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9") << QStringLiteral("café");
        QTest::newRow("utf-8 bom dropped") << QByteArray("\xEF\xBB\xBFok") << QStringLiteral("ok");
        QTest::newRow("utf-16 le bom") << QByteArray("\xFF\xFEh\0i\0", 6) << QStringLiteral("hi");
        QTest::newRow("utf-16 be bom") << QByteArray("\xFE\xFF\0h\0i", 6) << QStringLiteral("hi");
        // The UTF-32 LE mark begins with the UTF-16 LE mark, so only checking for the longer mark
        // first gives "h".
        QTest::newRow("utf-32 le bom") << QByteArray("\xFF\xFE\0\0h\0\0\0", 8) << QStringLiteral("h");
        QTest::newRow("windows-1252 quotes")
            << QByteArray("\x93quoted\x94 \x96 caf\xE9")
            << QStringLiteral("\u201Cquoted\u201D \u2013 café");
        QTest::newRow("empty") << QByteArray() << QString();
        // UTF-16 without a byte-order mark is not UTF-8 with NUL characters.
        const QString english = QStringLiteral("Hello,\nworld.");
        const QString japanese = QStringLiteral("日本語のテキスト。\nTellwick 2.31\n");
        // Without a mark the decoder must still recognise UTF-16 in either byte order, for English
        // text and for mostly Japanese text.
        QTest::newRow("utf-16 le without bom") << utf16(english, false) << english;
        QTest::newRow("utf-16 be without bom") << utf16(english, true) << english;
        QTest::newRow("utf-16 le japanese without bom") << utf16(japanese, false) << japanese;
        QTest::newRow("utf-16 be japanese without bom") << utf16(japanese, true) << japanese;
        // Stray NUL bytes among ASCII must not make the input look like UTF-16; they come out as
        // NUL characters.
        QTest::newRow("utf-8 with a stray nul stays utf-8")
            << QByteArray("ab\0cdefgh", 10) << QString::fromLatin1("ab\0cdefgh", 10);
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeText(bytes), text);
    }

    void uchardetNamesCyrillic()
    {
        // Long enough for the detector to be sure; not valid UTF-8.
        const QString russian = QStringLiteral(
            "Съешь же ещё этих мягких французских булок, да выпей чаю. "
            "Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства.");
        // Encoding as windows-1251 gives bytes that are not valid UTF-8, so DecodeText must detect
        // the code page from the text alone; the encoder checks confirm the bytes were really
        // produced.
        QStringEncoder encoder("windows-1251");
        QVERIFY(encoder.isValid());
        const QByteArray bytes = encoder.encode(russian);
        QVERIFY(!encoder.hasError());
        QCOMPARE(DecodeText(bytes), russian);
    }

    void htmlDeclaredCharset()
    {
        QFile file(DataFile("latin1-meta.htm"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The fixture declares its charset in a meta tag, and decoding as TextKind::Html must use
        // it, which yields the euro sign.
        QCOMPARE(HtmlDeclaredCharset(bytes), QByteArray("iso-8859-15"));
        QVERIFY(DecodeText(bytes, TextKind::Html).contains(QStringLiteral("5 \u20AC, café")));
    }

    void joinLines_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("lines");
        // Rows: LF and CRLF both become LF, a final break is added, empty lines are kept, a CR not
        // followed by LF stays, and empty input stays empty.
        QTest::newRow("lf only, no final break") << QStringLiteral("a\nb") << QStringLiteral("a\nb\n");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\nb\n");
        QTest::newRow("empty lines kept") << QStringLiteral("\n\na") << QStringLiteral("\n\na\n");
        QTest::newRow("lone cr stays") << QStringLiteral("a\rb\n") << QStringLiteral("a\rb\n");
        QTest::newRow("empty") << QString() << QString();
    }
    void joinLines()
    {
        QFETCH(QString, input);
        QFETCH(QString, lines);
        QCOMPARE(JoinLines(input), lines);
        QCOMPARE(JoinLines(QString(input)), lines); // in place
    }

    void readTextLinesFixtures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        // One fixture per line-ending and encoding case; the output always uses LF with a final
        // break.
        QTest::newRow("lf only, last line without break")
            << DataFile("lf-only.txt")
            << QStringLiteral("First line\nSecond line\nLast line without a break\n");
        QTest::newRow("upper-case extension, crlf")
            << DataFile("upper.TXT") << QStringLiteral("Upper-case extension\nsecond line\n");
        QTest::newRow("windows-1252")
            << DataFile("windows-1252.txt") << QStringLiteral("café \u201Cquoted\u201D \u2013 dash\n");
        QTest::newRow("utf-16 with bom")
            << DataFile("utf16.txt") << QStringLiteral("UTF-16 text: naïve\nline two\n");
    }
    void readTextLinesFixtures()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        const ConversionResult result = ReadTextLines(path);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.text, text);
    }

    void readFailuresNameFileAndCause_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/x.txt")
                                 << QStringLiteral("does not exist");
        // The test data folder, a character device and the FIFO must each be refused, with the
        // path and the kind of file in the message. Opening the FIFO for reading with no writer
        // would block, so it must be refused without being opened.
        QTest::newRow("folder") << QStringLiteral(TW_TEST_DATA_DIR) << QStringLiteral("folder");
        QTest::newRow("device") << QStringLiteral("/dev/zero") << QStringLiteral("device");
        QTest::newRow("fifo without a writer") << m_fifo << QStringLiteral("pipe (FIFO)");
    }
    void readFailuresNameFileAndCause()
    {
        QFETCH(QString, path);
        QFETCH(QString, cause);
        const ConversionResult result = ReadTextLines(path);
        QVERIFY(!result.ok);
        QVERIFY(result.text.isEmpty());
        QVERIFY2(result.message.contains(path) && result.message.contains(cause),
                 qPrintable(result.message));
    }

    void unreadableFileIsReported()
    {
        // Root ignores file permissions, so this test cannot make a file unreadable as root.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // Write-only for the owner: the file exists but cannot be read.
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        const ConversionResult result = ReadTextLines(path);
        QVERIFY(!result.ok);
        QVERIFY(result.message.contains(path));
    }

    void tooLargeIsRefusedBeforeReading()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A 2048-byte file against a 1024-byte limit must be refused from its size alone, with no
        // bytes returned.
        QVERIFY(file.resize(2048));
        file.close();
        const FileBytes bytes = ReadFileBytes(path, 1024);
        QVERIFY(!bytes.ok);
        QVERIFY(bytes.bytes.isEmpty());
        QVERIFY2(bytes.message.contains(QStringLiteral("too large")), qPrintable(bytes.message));
    }

    // A device named as a file is refused (see readFailuresNameFileAndCause);
    // one given as standard input is read up to the limit, then refused.
    void endlessStandardInputStopsAtTheLimit()
    {
        // Standard input is replaced by the endless /dev/zero, so only the limit of 3 << 20 =
        // 3145728 bytes can end the read; the message shows it as 3.0 MB.
        QVERIFY(std::freopen("/dev/zero", "rb", stdin));
        const FileBytes bytes = ReadStandardInputBytes(3 << 20);
        QVERIFY(!bytes.ok);
        QVERIFY(bytes.bytes.isEmpty());
        QVERIFY2(bytes.message.contains(QStringLiteral("standard input")) &&
                     bytes.message.contains(QStringLiteral("larger than the limit of 3.0 MB")),
                 qPrintable(bytes.message));
    }

    void htmlToText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // Runs of white space, including the newline, collapse into one space once the tags are
        // removed.
        QTest::newRow("tags removed, space collapsed")
            << QStringLiteral("<p>Hello   <b>big</b>\n world</p>") << QStringLiteral("Hello big world");
        QTest::newRow("blocks on their own lines")
            << QStringLiteral("<h1>Title</h1><p>One</p><div>Two</div>text")
            << QStringLiteral("Title\nOne\nTwo\ntext");
        QTest::newRow("br breaks a line") << QStringLiteral("a<br>b<BR/>c")
                                          << QStringLiteral("a\nb\nc");
        QTest::newRow("script, style, title dropped")
            << QStringLiteral("<title>T</title><style>p{}</style><SCRIPT>if (a<b) x();</SCRIPT>Seen")
            << QStringLiteral("Seen");
        // &#150; decodes as an en dash (U+2013) rather than a control character, and &#128512;
        // gives a character outside the Basic Multilingual Plane.
        QTest::newRow("named and numeric entities")
            << QStringLiteral("caf&eacute; &amp; &lt;tag&gt; &#65;&#x42;&#150; &#128512;")
            << QStringLiteral("café & <tag> AB\u2013 \U0001F600");
        // Unknown names, a bare & and an empty numeric reference stay exactly as written.
        QTest::newRow("unknown entity and bare ampersand kept")
            << QStringLiteral("a &bogus; b & c &#; d") << QStringLiteral("a &bogus; b & c &#; d");
        QTest::newRow("comments and doctype dropped")
            << QStringLiteral("<!DOCTYPE html><!-- <p>no</p> -->yes") << QStringLiteral("yes");
        QTest::newRow("pre keeps white space")
            << QStringLiteral("<pre>a  b\n  c</pre>") << QStringLiteral("a  b\n  c");
        QTest::newRow("quoted > inside attribute")
            << QStringLiteral("<a title=\"x > y\">link</a>") << QStringLiteral("link");
        // Cells in a row are separated by tabs, and rows by newlines.
        QTest::newRow("table cells apart")
            << QStringLiteral("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>")
            << QStringLiteral("a\tb\nc");
        QTest::newRow("lone less-than is text") << QStringLiteral("1 < 2") << QStringLiteral("1 < 2");
        // An unclosed tag or script swallows everything after it.
        QTest::newRow("unterminated tag drops the rest")
            << QStringLiteral("shown<p class=\"x") << QStringLiteral("shown");
        QTest::newRow("unterminated script drops the rest")
            << QStringLiteral("shown<script>var a") << QStringLiteral("shown");
        QTest::newRow("nbsp is a space") << QStringLiteral("a&nbsp;&nbsp;b") << QStringLiteral("a  b");
        // Comments and references as the HTML5 tokenizer reads them.
        QTest::newRow("empty comment <!-->") << QStringLiteral("a<!-->b") << QStringLiteral("ab");
        QTest::newRow("empty comment <!--->") << QStringLiteral("a<!--->b") << QStringLiteral("ab");
        QTest::newRow("comment closed by --!>") << QStringLiteral("a<!-- x --!>b") << QStringLiteral("ab");
        QTest::newRow("dashes inside a comment") << QStringLiteral("a<!-- x -- y --->b") << QStringLiteral("ab");
        // Legacy names such as lt, AElig, copy and amp/AMP are matched without ';', even when
        // letters or digits follow; &AEligx gives Æ followed by x.
        QTest::newRow("legacy references without ;")
            << QStringLiteral("&lt3 &AElig; &AEligx &copy2026 &AMP &amp") << QStringLiteral("<3 Æ Æx ©2026 & &");
        // &notit; has no exact match, so its longest legacy prefix "not" becomes ¬ and "it;" stays
        // as text.
        QTest::newRow("longest legacy prefix of an unknown name")
            << QStringLiteral("&notit; &notin;") << QStringLiteral("¬it; ∉");
        // hellip and euro have no legacy form, so without ';' they stay as text.
        QTest::newRow("other names need their ;") << QStringLiteral("&hellip &euro") << QStringLiteral("&hellip &euro");
        // </scripts> is not an end tag for script, so the script content runs on until </script>.
        QTest::newRow("scripts not ended early by a longer name")
            << QStringLiteral("<script>x</scripts>y</script>z") << QStringLiteral("z");
    }
    void htmlToText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(HtmlToText(html), text);
    }
};

QTEST_GUILESS_MAIN(TestTextConverters)
#include "tst_textconverters.moc"
