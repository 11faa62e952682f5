/*
 * Checks the byte-level MIME decoders: quoted-printable, base64, encoded words in header values,
 * and `LoadField`, which reads one header field. The rows pin down the lenient cases: lower-case
 * first hex digits are left as text, base64 stops at a space or padding, and an unknown encoding
 * letter leaves the word as plain text. The quoted-printable and base64 tests also check that the
 * output never grows past a bound derived from the input size.
 */
#include "documents/mime/MimeCoders.h"
#include "documents/mime/MimeHeaderField.h"

#include <QTest>

using namespace tw::mime;

class TestMimeCoders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("decoded");
        // A malformed escape loses only its '='. "caf=e9" keeps "e9" because a lower-case first
        // digit is not accepted. "=3d" decodes because the second digit is not checked. "ab=4"
        // drops both the '=' and the single byte after it.
        QTest::newRow("escape then soft break") << QByteArray("=41=\r\nB") << QByteArray("AB");
        QTest::newRow("second digit unchecked") << QByteArray("a=3db") << QByteArray("a=b");
        QTest::newRow("lower-case escape kept") << QByteArray("caf=e9") << QByteArray("cafe9");
        QTest::newRow("upper-case escape") << QByteArray("caf=E9") << QByteArray("caf\xE9");
        QTest::newRow("equals then one byte dropped") << QByteArray("ab=4") << QByteArray("ab");
        QTest::newRow("lone equals at end dropped") << QByteArray("ab=") << QByteArray("ab");
        QTest::newRow("underscore stays") << QByteArray("a_b") << QByteArray("a_b");
        QTest::newRow("equals before other byte") << QByteArray("=xy") << QByteArray("xy");
        QTest::newRow("high byte escape") << QByteArray("=FF") << QByteArray("\xFF");
    }
    void quotedPrintable()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, decoded);
        const QByteArray result = DecodeQuotedPrintable(encoded);
        QCOMPARE(result, decoded);
        // Decoding never yields more bytes than it was given.
        QVERIFY(result.size() <= encoded.size());
    }

    void base64_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("full groups") << QByteArray("SGVsbG8h") << QByteArray("Hello!");
        QTest::newRow("line breaks skipped") << QByteArray("SGVs\r\nbG8h\r\n") << QByteArray("Hello!");
        // Decoding stops at the first byte that is neither a base64 value nor a line break. "SGVs
        // bG8h" therefore yields only the 3 bytes from "SGVs".
        QTest::newRow("space ends decoding") << QByteArray("SGVs bG8h") << QByteArray("Hel");
        QTest::newRow("padding ends, two values") << QByteArray("SGk=") << QByteArray("Hi");
        // Five values hold 30 bits. The first four give 3 bytes, and the lone fifth value's 6 bits
        // cannot make a byte, so they are dropped.
        QTest::newRow("one trailing value dropped") << QByteArray("SGVsb") << QByteArray("Hel");
        QTest::newRow("two values give one byte") << QByteArray("SG") << QByteArray("H");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("plus and slash") << QByteArray("+/+/") << QByteArray("\xFB\xFF\xBF");
    }
    void base64()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, decoded);
        const QByteArray result = DecodeBase64(encoded);
        QCOMPARE(result, decoded);
        // For example, 8 input characters allow at most 8 * 3 / 4 + 2 = 8 output bytes.
        QVERIFY(result.size() <= encoded.size() * 3 / 4 + 2);
    }

    void encodedWords_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("charset");
        // Whitespace between two adjacent encoded words is removed, and underscores stay as
        // underscores. The reported charset is that of the first word parsed. It is still set when
        // the encoding letter is unknown, and it stays empty when no complete "=?charset?letter?"
        // header is found.
        QTest::newRow("two q words joined, underscore kept")
            << QByteArray("=?iso-8859-1?q?a_b?= =?iso-8859-1?q?c?=") << QByteArray("a_bc")
            << QByteArray("iso-8859-1");
        QTest::newRow("b word, upper-case letter")
            << QByteArray("=?utf-8?B?SGk=?=") << QByteArray("Hi") << QByteArray("utf-8");
        QTest::newRow("first charset kept")
            << QByteArray("=?a?q?x?= =?b?q?y?=") << QByteArray("xy") << QByteArray("a");
        QTest::newRow("plain around word")
            << QByteArray("Re: =?utf-8?q?caf=C3=A9?= ok") << QByteArray("Re: caf\xC3\xA9 ok")
            << QByteArray("utf-8");
        QTest::newRow("unknown letter is plain text")
            << QByteArray("=?x?z?abc?=") << QByteArray("=?x?z?abc?=") << QByteArray("x");
        QTest::newRow("no encoded text is plain")
            << QByteArray("=?x?q?") << QByteArray("=?x?q?") << QByteArray();
        QTest::newRow("unterminated word runs to the end")
            << QByteArray("=?c?q?abc") << QByteArray("abc") << QByteArray("c");
        QTest::newRow("leading blank kept")
            << QByteArray("  =?c?q?a?=") << QByteArray("  a") << QByteArray("c");
        QTest::newRow("no words") << QByteArray("Hello world") << QByteArray("Hello world")
                                  << QByteArray();
        QTest::newRow("lone =?") << QByteArray("a =? b") << QByteArray("a =? b") << QByteArray();
    }
    void encodedWords()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, charset);
        const EncodedWordsResult result = DecodeEncodedWords(value);
        QCOMPARE(result.text, text);
        QCOMPARE(result.charset, charset);
    }

    void loadField_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qsizetype>("consumed");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        // `LoadField` returns the bytes consumed including the line end. "Subject: Hi\r\n" is 13.
        // The folded "To" field runs to 12 and keeps "\r\n\t" in its value. The name keeps its
        // trailing space while the value loses its leading blanks. A line without a colon gives an
        // empty name and the whole line as value.
        QTest::newRow("simple") << QByteArray("Subject: Hi\r\nX: y\r\n") << qsizetype(13)
                                << QByteArray("Subject") << QByteArray("Hi");
        QTest::newRow("fold kept") << QByteArray("To: a,\r\n\tb\r\n\r\n") << qsizetype(12)
                                   << QByteArray("To") << QByteArray("a,\r\n\tb");
        QTest::newRow("name not trimmed") << QByteArray("Subject :  x\r\n") << qsizetype(14)
                                          << QByteArray("Subject ") << QByteArray("x");
        QTest::newRow("no colon") << QByteArray("just text\r\n") << qsizetype(11) << QByteArray()
                                  << QByteArray("just text");
        // The stray continuation line is skipped and counted: 8 bytes, plus 6 for "A: b\r\n",
        // gives 14.
        QTest::newRow("leading continuation dropped")
            << QByteArray(" stray\r\nA: b\r\n") << qsizetype(14) << QByteArray("A") << QByteArray("b");
        QTest::newRow("colon after line end not used")
            << QByteArray("abc\r\nd:e\r\n") << qsizetype(5) << QByteArray() << QByteArray("abc");
        // A result of 0 means failure: no CRLF, an empty first line, or lines ended by LF alone.
        QTest::newRow("no line end fails") << QByteArray("Subject: Hi") << qsizetype(0)
                                           << QByteArray() << QByteArray();
        QTest::newRow("empty line fails") << QByteArray("\r\nA: b\r\n") << qsizetype(0)
                                          << QByteArray() << QByteArray();
        QTest::newRow("bare line feeds only fail") << QByteArray("A: b\nC: d\n") << qsizetype(0)
                                                   << QByteArray() << QByteArray();
    }
    void loadField()
    {
        QFETCH(QByteArray, input);
        QFETCH(qsizetype, consumed);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        MimeHeaderField field;
        QCOMPARE(LoadField(input.constData(), input.size(), &field), consumed);
        // The field's contents are compared only on success; after a failure they are not checked.
        if (consumed > 0) {
            QCOMPARE(field.name, name);
            QCOMPARE(field.value, value);
        }
    }
};

QTEST_GUILESS_MAIN(TestMimeCoders)
#include "tst_mimecoders.moc"
