/*
 * Tests for the plain-text and RTF writers. The pure encoders (EncodePlainText, BuildRtfDocument,
 * RtfCharFormatFromSettings) are checked byte for byte on small inputs. The file writers
 * (WritePlainTextFile, WriteRtfFile) are checked on real folders: a successful replace, a folder
 * the process cannot write to, a tiny full tmpfs and a missing folder. In each failing case the
 * message must name the file and the system reason, the old content must stay, and no other file
 * may remain. The anonymous helpers cut a built RTF document into its character-format run and its
 * text part, so rows can compare just those pieces.
 */
#include "UnwritableFolder.h"
#include "documents/save/PlainTextWriter.h"
#include "documents/save/RtfCharFormat.h"
#include "documents/save/RtfWriter.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

using namespace tw;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The control words that set the character format (the run after \pard).
QSet<QByteArray> formatWords(const QByteArray& rtf)
{
    // For "{\rtf1...\pard\plain\f0\fs24\cf1 Text}" the run starts at the backslash of \pard and
    // ends at the first blank after it, the blank that separates the run from the text.
    const qsizetype start = rtf.indexOf("\\pard");
    const qsizetype end = rtf.indexOf(' ', start);
    QSet<QByteArray> words;
    // Starting one byte past \pard's backslash makes the first piece "pard" rather than an empty
    // string, so the example yields {pard, plain, f0, fs24, cf1}.
    for (const QByteArray& word : rtf.mid(start + 1, end - start - 1).split('\\'))
        words.insert(word);
    return words;
}

// The text part: after the delimiter of the format run, before the closing
// brace of the document.
QByteArray body(const QByteArray& rtf)
{
    // Only the single delimiter blank after the format run is skipped, so leading blanks of the
    // text itself stay in the result.
    const qsizetype start = rtf.indexOf(' ', rtf.indexOf("\\pard")) + 1;
    // The end is the last closing brace, so braces inside the text (escaped as \{ \}) never cut
    // the body short.
    return rtf.mid(start, rtf.lastIndexOf('}') - start);
}

// Only the face is set; every other field keeps RtfCharFormat's defaults, which the rows override
// as needed.
RtfCharFormat verdana12()
{
    RtfCharFormat format;
    format.faceName = QStringLiteral("Verdana");
    return format;
}

} // namespace

class TestDocumentWriters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each line ending the writer sees (LF, CR LF, a lone CR, U+2029) must come out as a single
    // LF, and text must be UTF-8 with no byte-order mark.
    void plainTextBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF kept") << QStringLiteral("a\nb\n") << QByteArray("a\nb\n");
        QTest::newRow("CR LF to LF") << QStringLiteral("a\r\nb\r\n") << QByteArray("a\nb\n");
        QTest::newRow("lone CR to LF") << QStringLiteral("a\rb") << QByteArray("a\nb");
        QTest::newRow("paragraph separator to LF")
            << (QStringLiteral("a") + QChar(QChar::ParagraphSeparator) + QStringLiteral("b"))
            << QByteArray("a\nb");
        QTest::newRow("UTF-8, no byte-order mark")
            << QStringLiteral("caf\u00e9 \u20ac \U0001F600")
            << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
        // An empty string must give zero bytes, not a lone BOM or line break.
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void plainTextBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodePlainText(text), bytes);
    }

    // The earlier text is longer than the new one, so leftover tail bytes would show up if the
    // file were not truncated.
    void plainTextReadsBackAndReplacesLongerFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        QVERIFY(WritePlainTextFile(path, QStringLiteral("a much longer earlier text\n")).ok);
        const QString text = QStringLiteral("Zeile 1: \u00e4\u00f6\u00fc\n\tZeile 2 \u0434\n");
        const SaveResult result = WritePlainTextFile(path, text);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(QString::fromUtf8(readAll(path)), text);
        // Hidden files are listed too, so a leftover temporary or backup file beside doc.txt fails
        // the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("doc.txt")});
    }

    void failureLeavesOldFileAndNamesFileAndReason_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain text") << false;
        QTest::newRow("rich text") << true;
    }
    // One run per writer, because both must keep the same failure contract.
    void failureLeavesOldFileAndNamesFileAndReason()
    {
        QFETCH(bool, rich);
        UnwritableFolder folder;
        // From here on the folder denies writes even to root, so the save must fail with EACCES.
        folder.lock();
        const QString text = QStringLiteral("new text");
        const SaveResult result = rich ? WriteRtfFile(folder.oldFile(), text, verdana12())
                                       : WritePlainTextFile(folder.oldFile(), text);
        // The save result is already taken, so the folder goes back to normal before any check can
        // return early.
        folder.unlock();
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(folder.oldFile()), qPrintable(result.message));
        // The message must carry the system's own text for EACCES, not only a generic failure.
        QVERIFY2(result.message.contains(QString::fromLocal8Bit(std::strerror(EACCES))),
                 qPrintable(result.message));
        QCOMPARE(folder.oldFileBytes(), QByteArray(UnwritableFolder::kOldContent));
        // Only old.txt may remain: a partial temporary file from the failed save would show up
        // here.
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("old.txt")});
    }

    // A full disk, made with a tiny file system mounted in a mount namespace
    // of this process alone (it goes away with the process).
    void fullDiskLeavesOldFileAndSaysSo_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain text") << false;
        QTest::newRow("rich text") << true;
    }
    void fullDiskLeavesOldFileAndSaysSo()
    {
        QFETCH(bool, rich);
        // Mounting a file system and unsharing the mount namespace both need root, so other users
        // skip.
        if (::geteuid() != 0)
            QSKIP("a private small file system needs root");
        // Static, so the namespace is made once for the whole process and later rows reuse it;
        // making the mounts recursive-private keeps the tmpfs from showing up outside this
        // process.
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!ownNamespace)
            QSKIP("no private mount namespace here");
        QTemporaryDir dir;
        const QByteArray mountPoint = QFile::encodeName(dir.path());
        // A 64 KiB tmpfs over the temporary folder, so a 256 KiB save cannot fit and must end in
        // ENOSPC.
        QVERIFY(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") == 0);
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        // 16 bytes times 16384 repeats gives 262144 bytes, four times the file system's size.
        const QString big = QStringLiteral("0123456789abcde\n").repeated(16 * 1024); // 256 KiB
        const SaveResult result =
            rich ? WriteRtfFile(path, big, verdana12()) : WritePlainTextFile(path, big);
        // Content and listing are read before unmounting, because afterwards the folder shows the
        // empty directory beneath the tmpfs.
        const QByteArray after = readAll(path);
        const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        ::umount(mountPoint.constData());
        // All checks come after the unmount, so a failing check cannot return with the tmpfs still
        // mounted.
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(path), qPrintable(result.message));
        QVERIFY2(result.message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(result.message));
        // The old file must be byte for byte intact, so the save may not have truncated or
        // overwritten it in place.
        QCOMPARE(after, QByteArray("old content"));
        QCOMPARE(entries, QStringList{QStringLiteral("old.txt")});
    }

    // Three missing parent folders: the writer must fail and name the path, and must not create
    // the folders or the file.
    void failureForMissingFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/folder/doc.txt"));
        const SaveResult result = WritePlainTextFile(path, QStringLiteral("x"));
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(path), qPrintable(result.message));
        QVERIFY(!QFile::exists(path));
    }

    // Rows give the size in tenths of a point; RTF's \fs is in half points, so 120 gives fs24, 105
    // gives fs21 and 125 gives fs25, each tenths divided by five.
    void rtfCharacterFormat_data()
    {
        QTest::addColumn<int>("sizeTenths");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        QTest::addColumn<QSet<QByteArray>>("expected");
        // These four words are always expected: the paragraph reset, plain format, font 0 and
        // colour 1, which is the first real entry after the empty auto colour.
        const QSet<QByteArray> base{"pard", "plain", "f0", "cf1"};
        QTest::newRow("12 pt, nothing set")
            << 120 << false << false << false << false << (base + QSet<QByteArray>{"fs24"});
        QTest::newRow("bold only")
            << 120 << true << false << false << false << (base + QSet<QByteArray>{"fs24", "b"});
        QTest::newRow("everything, 10.5 pt")
            << 105 << true << true << true << true
            << (base + QSet<QByteArray>{"fs21", "b", "i", "ul", "strike"});
        QTest::newRow("12.5 pt rounds to half points")
            << 125 << false << true << false << false << (base + QSet<QByteArray>{"fs25", "i"});
        // With size 0 no \fs word may appear, so the reading program keeps its own size.
        QTest::newRow("size 0 leaves the reader's default")
            << 0 << false << false << true << false << (base + QSet<QByteArray>{"ul"});
    }
    void rtfCharacterFormat()
    {
        QFETCH(int, sizeTenths);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(bool, strikeOut);
        QFETCH(QSet<QByteArray>, expected);
        RtfCharFormat format = verdana12();
        format.fontSizeTenths = sizeTenths;
        format.bold = bold;
        format.italic = italic;
        format.underline = underline;
        format.strikeOut = strikeOut;
        const QByteArray rtf = BuildRtfDocument(QStringLiteral("Text"), format);
        QCOMPARE(formatWords(rtf), expected);
        // The header check stops a document that only happens to contain \pard from passing.
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QCOMPARE(body(rtf), QByteArray("Text"));
    }

    // The colour value keeps red in its lowest byte: 0x00FF8040 gives red 0x40 = 64, green 0x80 =
    // 128 and blue 0xFF = 255.
    void rtfFontAndColourTables_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("charSet");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QByteArray>("fontEntry");
        QTest::addColumn<QByteArray>("colorEntry");
        QTest::newRow("Verdana, black") << QStringLiteral("Verdana") << 0 << 0u
                                        << QByteArray("{\\f0\\fnil\\fcharset0 Verdana;}")
                                        << QByteArray("\\red0\\green0\\blue0;");
        QTest::newRow("red is the lowest byte") << QStringLiteral("Arial") << 0 << 0x00FF8040u
                                                << QByteArray("{\\f0\\fnil\\fcharset0 Arial;}")
                                                << QByteArray("\\red64\\green128\\blue255;");
        QTest::newRow("Cyrillic character set")
            << QStringLiteral("DejaVu Sans") << 204 << 0x0000FFu
            << QByteArray("{\\f0\\fnil\\fcharset204 DejaVu Sans;}")
            << QByteArray("\\red255\\green0\\blue0;");
        // Braces and backslashes in a face name are escaped like text, so the name cannot close
        // the font entry early.
        QTest::newRow("face name cannot break the table")
            << QStringLiteral("Odd{Face};\\x") << 0 << 0u
            << QByteArray("{\\f0\\fnil\\fcharset0 Odd\\{Face\\}\\\\x;}")
            << QByteArray("\\red0\\green0\\blue0;");
    }
    void rtfFontAndColourTables()
    {
        QFETCH(QString, face);
        QFETCH(int, charSet);
        QFETCH(quint32, color);
        QFETCH(QByteArray, fontEntry);
        QFETCH(QByteArray, colorEntry);
        RtfCharFormat format = verdana12();
        format.faceName = face;
        format.charSet = charSet;
        format.color = color;
        const QByteArray rtf = BuildRtfDocument(QStringLiteral("x"), format);
        QVERIFY2(rtf.contains("{\\fonttbl" + fontEntry + "}"), rtf.constData());
        // The table begins with ";", an empty entry, so the real colour is entry 1, which is the
        // entry \cf1 selects.
        QVERIFY2(rtf.contains("{\\colortbl ;" + colorEntry + "}"), rtf.constData());
    }

    void rtfTextEscaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("charSet");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ASCII as is")
            << QStringLiteral("Hello, world!") << 0 << QByteArray("Hello, world!");
        QTest::newRow("leading blanks survive the delimiter")
            << QStringLiteral("  x") << 0 << QByteArray("  x");
        QTest::newRow("braces and backslash")
            << QStringLiteral("{a}\\b") << 0 << QByteArray("\\{a\\}\\\\b");
        QTest::newRow("tab") << QStringLiteral("a\tb") << 0 << QByteArray("a\\tab b");
        QTest::newRow("line breaks are paragraphs")
            << QStringLiteral("a\r\nb\nc\n") << 0 << QByteArray("a\\par\nb\\par\nc\\par\n");
        // é is U+00E9 = 233, and its ANSI byte is e9.
        QTest::newRow("Latin-1 letter with ANSI fallback")
            << QStringLiteral("caf\u00e9") << 0 << QByteArray("caf\\u233\\'e9");
        QTest::newRow("euro sign from the 0x80 row")
            << QStringLiteral("\u20ac5") << 0 << QByteArray("\\u8364\\'805");
        QTest::newRow("no ANSI form") << QStringLiteral("\u0434a") << 0 << QByteArray("\\u1076?a");
        // U+FB01 = 64257 exceeds 32767, so it is written as 64257 - 65536 = -1279.
        QTest::newRow("signed number above 32767")
            << QStringLiteral("\uFB01") << 0 << QByteArray("\\u-1279?");
        // U+1F600 is the surrogate pair D83D DE00, written as 55357 - 65536 = -10179 and 56832 -
        // 65536 = -8704, each with its own "?".
        QTest::newRow("beyond the BMP as two surrogates")
            << QStringLiteral("\U0001F600") << 0 << QByteArray("\\u-10179?\\u-8704?");
        QTest::newRow("other character set: no ANSI bytes")
            << QStringLiteral("\u00e9") << 204 << QByteArray("\\u233?");
        QTest::newRow("digit after \\u keeps its meaning")
            << QStringLiteral("\u00e91") << 0 << QByteArray("\\u233\\'e91");
    }
    void rtfTextEscaping()
    {
        QFETCH(QString, text);
        QFETCH(int, charSet);
        QFETCH(QByteArray, expected);
        RtfCharFormat format = verdana12();
        format.charSet = charSet;
        const QByteArray rtf = BuildRtfDocument(text, format);
        QCOMPARE(body(rtf), expected);
        // Every byte of the whole document must be 7-bit ASCII, whatever the text contains.
        for (const char byte : rtf)
            QVERIFY2(static_cast<unsigned char>(byte) < 0x80, rtf.constData());
    }

    void charFormatFromSettings()
    {
        using namespace keys;
        const Profile profile;
        profile.WriteProfileString(section::Font, font::FaceName, QStringLiteral("DejaVu Serif"));
        profile.WriteProfileInt(section::Font, font::FontSize, 145);
        // A stored 5 must count as bold: any non-zero value is set, not only 1.
        profile.WriteProfileInt(section::Font, font::Bold, 5);
        profile.WriteProfileInt(section::Font, font::Italic, 0);
        profile.WriteProfileInt(section::Font, font::Underline, 1);
        profile.WriteProfileInt(section::Font, font::StrikeOut, 0);
        profile.WriteProfileInt(section::Font, font::FontColor, 0x123456);
        profile.WriteProfileInt(section::Font, font::CharSet, 161);
        const RtfCharFormat format = RtfCharFormatFromSettings(profile);
        QCOMPARE(format.faceName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(format.fontSizeTenths, 145);
        QVERIFY(format.bold);
        QVERIFY(!format.italic);
        QVERIFY(format.underline);
        QVERIFY(!format.strikeOut);
        QCOMPARE(format.color, 0x123456u);
        QCOMPARE(format.charSet, 161);
        // 0x1CC is out of byte range; the reader must keep only the low byte, 0xCC.
        profile.WriteProfileInt(section::Font, font::CharSet, 0x1CC);
        QCOMPARE(RtfCharFormatFromSettings(profile).charSet, 0xCC);
    }
};

// Runs without a GUI, since only file and byte work is tested.
QTEST_GUILESS_MAIN(TestDocumentWriters)
#include "tst_documentwriters.moc"
