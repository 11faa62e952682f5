/*
 * Tests RtfToText and RtfFileToText. Data rows pair raw RTF bytes with the plain text expected:
 * control words, code pages and font charsets, Unicode escapes with their fallbacks, skipped
 * destinations, and damaged or hostile input. Other tests cover a fixture file, the kRichTextLimit
 * cap, very deep nesting and a missing file.
 */
#include "documents/rtf/RtfReader.h"

#include <QTest>

using namespace tw::rtf;

namespace {
QString DataFile(const char* name)
{
    return QStringLiteral(TW_TEST_DATA_DIR "/import/") + QLatin1String(name);
}
} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // \par and \line both become "\n"; \tab becomes "\t".
        QTest::newRow("paragraphs, line, tab")
            << QByteArray("{\\rtf1\\ansi Hello\\par World\\line next\\tab end}")
            << QStringLiteral("Hello\nWorld\nnext\tend");
        // The space after a control word ends it and is consumed, so of the two spaces after "\b0"
        // one remains.
        QTest::newRow("space after a word is its delimiter")
            << QByteArray("{\\rtf1 \\b bold\\b0  two}") << QStringLiteral("bold two");
        // Raw CR and LF bytes in the source add nothing to the text.
        QTest::newRow("source line breaks ignored")
            << QByteArray("{\\rtf1 one\r\ntwo\ncontinued}") << QStringLiteral("onetwocontinued");
        QTest::newRow("hex byte in the default code page")
            << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'93q\\'94}") << QStringLiteral("café \u201Cq\u201D");
        // \ansicpg sets the code page used to decode \'hh bytes.
        QTest::newRow("hex bytes in the document code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
            << QStringLiteral("Привет");
        // The font's \fcharset applies only inside the group that selects \f1. After the group
        // closes, f0's decoding is back.
        QTest::newRow("hex bytes in the font's charset")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Cyr;}}"
                          "\\f0 \\'e9{\\f1 \\'cf}\\'e9}")
            << QStringLiteral("éПé");
        // In a double-byte code page two consecutive \'hh bytes combine into one character.
        QTest::newRow("double-byte code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}") << QStringLiteral("日本");
        QTest::newRow("unicode with one fallback")
            << QByteArray("{\\rtf1 \\u8364?x}") << QStringLiteral("€x");
        QTest::newRow("uc0: nothing skipped") << QByteArray("{\\rtf1\\uc0 \\u8364 x}")
                                              << QStringLiteral("€x");
        QTest::newRow("uc2: hex fallbacks skipped")
            << QByteArray("{\\rtf1\\uc2\\u8364\\'80\\'80x}") << QStringLiteral("€x");
        QTest::newRow("uc is per group")
            << QByteArray("{\\rtf1{\\uc2 a}\\u8364?x}") << QStringLiteral("a€x");
        // Negative values add 65536: -10179 gives 55357 (0xD83D) and -8704 gives 56832 (0xDE00), a
        // surrogate pair for U+1F600.
        QTest::newRow("negative unicode, surrogate pair")
            << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QStringLiteral("\U0001F600");
        // Fallback characters still owed are dropped when the group closes, so "after" is kept.
        QTest::newRow("fallback ends with the group")
            << QByteArray("{\\rtf1 {\\uc3\\u8364}after}") << QStringLiteral("€after");
        QTest::newRow("tables, stylesheet, info, picture skipped")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0\\green0\\blue0;}"
                          "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                          "{\\pict\\pngblip 89504e47}Body}")
            << QStringLiteral("Body");
        // \* destinations such as \fldinst are skipped, while the field's \fldrslt text is kept.
        QTest::newRow("starred destinations skipped, field result kept")
            << QByteArray("{\\rtf1{\\*\\generator Writer;}{\\field{\\*\\fldinst HYPERLINK \"x\"}"
                          "{\\fldrslt link}} text}")
            << QStringLiteral("link text");
        // \~ gives a no-break space, \- an optional hyphen that is dropped, and \_ a non-breaking
        // hyphen.
        QTest::newRow("escaped symbols")
            << QByteArray("{\\rtf1 \\{a\\} \\\\ b\\~c\\-d\\_e}")
            << QStringLiteral("{a} \\ b\u00A0cd\u2011e");
        QTest::newRow("named characters")
            << QByteArray("{\\rtf1 \\lquote x\\rquote \\ldblquote y\\rdblquote \\emdash\\bullet}")
            << QStringLiteral("\u2018x\u2019\u201Cy\u201D\u2014\u2022");
        // \bin3 skips the three raw bytes after its delimiter space ("}", "{", "\"), so these
        // braces do not change the nesting.
        QTest::newRow("bin data with braces skipped")
            << QByteArray("{\\rtf1 A{\\*\\blob\\bin3 }{\\}B}") << QStringLiteral("AB");
        // A byte count past the end skips the rest of the input, losing "xyz} After".
        QTest::newRow("huge bin stops at the end")
            << QByteArray("{\\rtf1 Before {\\bin999999999 xyz} After}") << QStringLiteral("Before ");
        // Extra closing braces are ignored rather than ending the text.
        QTest::newRow("unbalanced closing braces ignored")
            << QByteArray("{\\rtf1 a}} b}}} c") << QStringLiteral("a b c");
        QTest::newRow("missing closing braces")
            << QByteArray("{\\rtf1 {\\b bold\\par still") << QStringLiteral("bold\nstill");
        // A control word cut off by the end of input is dropped.
        QTest::newRow("truncated inside a control word")
            << QByteArray("{\\rtf1 text\\pa") << QStringLiteral("text");
        QTest::newRow("truncated hex") << QByteArray("{\\rtf1 x\\'") << QStringLiteral("x");
        QTest::newRow("absurd parameter")
            << QByteArray("{\\rtf1\\uc99999999999999999999 \\u99999999999999 a}")
            << QStringLiteral("\uFFFF");
        // Input without an RTF header is read as lines, each ending in "\n", with CRLF reduced to
        // LF.
        QTest::newRow("not rtf: plain text lines")
            << QByteArray("Just text\r\nsecond") << QStringLiteral("Just text\nsecond\n");
    }
    void text()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(RtfToText(rtf), text);
    }

    void libreOfficeFixture()
    {
        const tw::ConversionResult result = RtfFileToText(DataFile("paragraphs.rtf"));
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.text, QStringLiteral("The first paragraph of the word-processor fixture.\n"
                                             "A second paragraph, with café and naïve words.\n"
                                             "The third and last paragraph.\n"));
    }

    void limitCutsTheText()
    {
        QByteArray rtf("{\\rtf1 ");
        // The input is longer than the limit and ends in a "€". The result stops at exactly
        // kRichTextLimit characters, so the "€" is lost.
        rtf += QByteArray(kRichTextLimit + 1000, 'a');
        rtf += "\\u8364?}";
        const QString text = RtfToText(rtf);
        QCOMPARE(text.size(), kRichTextLimit);
        // The second argument is a limit. With 1, the two-unit surrogate pair does not fit and
        // nothing is kept, rather than half a pair.
        QCOMPARE(RtfToText("{\\rtf1 \\u-10179?\\u-8704?}", 1), QString());
    }

    void deepNestingStaysBounded()
    {
        QByteArray rtf("{\\rtf1 ");
        // 200000 opening braces must neither exhaust the stack nor lose the text inside or after
        // them.
        rtf += QByteArray(200000, '{');
        rtf += "deep";
        rtf += QByteArray(200000, '}');
        rtf += " after}";
        QCOMPARE(RtfToText(rtf), QStringLiteral("deep after"));
    }

    void missingFileReported()
    {
        const tw::ConversionResult result = RtfFileToText(QStringLiteral("/nonexistent/x.rtf"));
        QVERIFY(!result.ok);
        // The failure message names the path that could not be read.
        QVERIFY(result.message.contains(QStringLiteral("/nonexistent/x.rtf")));
    }
};

QTEST_GUILESS_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
