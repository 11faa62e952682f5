/*
 * Tests MIME message parsing through MimePart. Each test loads a raw message with Load, then reads
 * the resulting part tree back through CollectLeaves, GetMediaType, GetParameter, FindField,
 * GetContent, header() and children(). The data-driven tests pair each `_data` slot with a slot of
 * the same name, which fetches one row at a time with QFETCH. TextLeaves flattens a loaded tree
 * into one comparable value. Crlf lets the rows be written with plain newlines while the parser
 * sees CRLF line ends.
 */
#include "documents/mime/MimePart.h"

#include <QTest>

using namespace tw::mime;

namespace {

// The texts of the leaves whose media type is "text", joined by "|".
QByteArray TextLeaves(const MimePart& message)
{
    // CollectLeaves fills the list in the order the parts appear in the message, as the nested row
    // checks. Only leaves of media type text are kept afterwards.
    QList<const MimePart*> leaves;
    message.CollectLeaves(leaves);
    QByteArrayList texts;
    for (const MimePart* leaf : leaves) {
        if (leaf->GetMediaType() == MediaText)
            texts.append(leaf->GetContent());
    }
    // With no text leaves the join gives an empty QByteArray, which is what the rows with no text
    // expect.
    return texts.join('|');
}

QByteArray Crlf(const char* text)
{
    // Every "\n" becomes "\r\n", so "a\nb" gives the four bytes "a\r\nb". Rows that must end
    // without a line end, such as the header-failure ones, are built as raw QByteArray instead.
    return QByteArray(text).replace("\n", "\r\n");
}

} // namespace

class TestMimePart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reader's simplified rules decide which texts become documents.
    void textParts_data()
    {
        // The expected leaf count is checked both against CollectLeaves' return value and against
        // the list it fills.
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("leafCount");
        QTest::addColumn<QByteArray>("texts");

        // With no Content-Type the whole body after the blank line is one text leaf, and its CRLF
        // line ends are kept.
        QTest::newRow("no content type: whole body is text")
            << Crlf("Subject: x\n\nLine one\nLine two\n") << 1 << Crlf("Line one\nLine two\n");
        QTest::newRow("TEXT/plain is text")
            << Crlf("Content-Type: TEXT/plain\n\nbody") << 1 << QByteArray("body");
        // "textual/x" still counts as text, so only the leading characters of the type are
        // compared.
        QTest::newRow("textual/x is text, only the start is compared")
            << Crlf("Content-Type: textual/x\n\nbody") << 1 << QByteArray("body");
        QTest::newRow("image is not text")
            << Crlf("Content-Type: image/png\n\nbody") << 1 << QByteArray();
        // Without a boundary parameter the multipart part is not split, and the part itself is not
        // counted as a leaf, giving zero.
        QTest::newRow("multipart without boundary has no parts")
            << Crlf("Content-Type: multipart/mixed\n\n--x\nContent-Type: text/plain\n\nhi\n--x--\n")
            << 0 << QByteArray();
        // Both alternatives become leaves. Each part's content stops before the CRLF that precedes
        // the next delimiter, so the text is "Plain", not "Plain\r\n".
        QTest::newRow("alternative gives both, in file order")
            << Crlf("Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
                    "--b1\nContent-Type: text/plain\n\nPlain\n"
                    "--b1\nContent-Type: text/html\n\n<html>Html</html>\n"
                    "--b1--\n")
            << 2 << QByteArray("Plain|<html>Html</html>");
        // The inner part's leaves sit between the outer ones. Parts with no header lines (a blank
        // line right after the delimiter) are text.
        QTest::newRow("nested multipart leaves in place")
            << Crlf("Content-Type: multipart/mixed; boundary=outer\n\n"
                    "--outer\n\nFirst\n"
                    "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n"
                    "--inner\n\nSecond\n--inner\n\nThird\n--inner--\n"
                    "--outer\n\nFourth\n--outer--\n")
            << 4 << QByteArray("First|Second|Third|Fourth");
        // The message/rfc822 part is not parsed further. It is one leaf, but TextLeaves drops it
        // because its type is message.
        QTest::newRow("message part is a leaf but not text")
            << Crlf("Content-Type: multipart/mixed; boundary=b\n\n"
                    "--b\nContent-Type: message/rfc822\n\nContent-Type: text/plain\n\ninner\n"
                    "--b--\n")
            << 1 << QByteArray();
        QTest::newRow("part starting with an empty line counts as text")
            << Crlf("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nJust text\n--b--\n") << 1
            << QByteArray("Just text");
        // The base64 PDF is still a leaf, hence two leaves, but only the text part reaches the
        // joined texts.
        QTest::newRow("attachment is not text")
            << Crlf("Content-Type: multipart/mixed; boundary=b\n\n"
                    "--b\nContent-Type: text/plain\n\nBody\n"
                    "--b\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n\n"
                    "JVBERi0xLjQK\n--b--\n")
            << 2 << QByteArray("Body");
        // "=41" decodes to "A", and the "=" at a line end removes the CRLF after it, giving "AB".
        // The encoding name is matched in any case.
        QTest::newRow("quoted-printable part decoded")
            << Crlf("Content-Transfer-Encoding: Quoted-Printable\n\n=41=\nB")
            << 1 << QByteArray("AB");
        // Base64 decoding stops at the first space: "SGVs" gives the three bytes "Hel", and "bG8h"
        // is dropped.
        QTest::newRow("base64 with a space stops there")
            << Crlf("Content-Transfer-Encoding: base64\n\nSGVs bG8h") << 1 << QByteArray("Hel");
        // A 7bit part is not decoded, so "=41" stays as written.
        QTest::newRow("7bit copied")
            << Crlf("Content-Transfer-Encoding: 7bit\n\n=41") << 1 << QByteArray("=41");
        // With no closing delimiter the last part runs to the end of the buffer, so "Two" has no
        // line end.
        QTest::newRow("unterminated boundary: last part runs to the end")
            << Crlf("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nOne\n--b\n\nTwo")
            << 2 << QByteArray("One|Two");
        // A delimiter line that ends with the buffer, with no CRLF after it, opens no part.
        QTest::newRow("delimiter line without line end is not a part")
            << QByteArray("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b") << 0
            << QByteArray();
        // The unquoted token stops at '.', so the boundary is "abc". The first line "--abc.def"
        // still opens a part, since its start matches "--abc".
        QTest::newRow("unquoted abc.def boundary is read as abc")
            << Crlf("Content-Type: multipart/mixed; boundary=abc.def\n\n"
                    "--abc.def\n\nOne\n--abc\n\nTwo\n--abc--\n")
            << 2 << QByteArray("One|Two");
        // The header never ends, so Load fails, yet one leaf remains and it has no text.
        QTest::newRow("header without end: nothing")
            << QByteArray("Subject: no line end") << 1 << QByteArray();
    }
    void textParts()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, leafCount);
        QFETCH(QByteArray, texts);
        MimePart part;
        // The return value is not checked here because some rows expect a failed load.
        part.Load(message);
        QList<const MimePart*> leaves;
        QCOMPARE(part.CollectLeaves(leaves), leafCount);
        QCOMPARE(leaves.size(), leafCount);
        QCOMPARE(TextLeaves(part), texts);
    }

    void mediaType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        // The enum is stored as int so the column has a plain type, and each row casts its
        // enumerator to match.
        QTest::addColumn<int>("mediaType");
        QTest::newRow("text") << QByteArray("text/plain") << int(MediaText);
        QTest::newRow("multipart any case") << QByteArray("Multipart/Mixed") << int(MediaMultipart);
        // Only the literal "vedio" maps to MediaVedio. "video/mp4" falls through to MediaOther, as
        // does an empty value.
        QTest::newRow("vedio as spelt") << QByteArray("vedio/x") << int(MediaVedio);
        QTest::newRow("real video is other") << QByteArray("video/mp4") << int(MediaOther);
        QTest::newRow("audio") << QByteArray("AUDIO/ogg") << int(MediaAudio);
        QTest::newRow("application") << QByteArray("application/pdf") << int(MediaApplication);
        QTest::newRow("message") << QByteArray("message/rfc822") << int(MediaMessage);
        QTest::newRow("image") << QByteArray("image/png") << int(MediaImage);
        QTest::newRow("empty value") << QByteArray() << int(MediaOther);
    }
    void mediaType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(int, mediaType);
        MimePart part;
        // A body after the blank line gives Load a complete header, so a positive result means the
        // header was read.
        QVERIFY(part.Load("Content-Type: " + contentType + "\r\n\r\nx") > 0);
        QCOMPARE(part.GetMediaType(), mediaType);
    }

    void parameter_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("quoted") << QByteArray("multipart/mixed; boundary=\"a b.c\"")
                                << QByteArray("boundary") << QByteArray("a b.c");
        // An unquoted value ends at '.', while the quoted row above keeps spaces and dots.
        QTest::newRow("token stops at dot") << QByteArray("multipart/mixed; boundary=abc.def")
                                            << QByteArray("boundary") << QByteArray("abc");
        QTest::newRow("second parameter, name any case")
            << QByteArray("text/plain; charset=utf-8; FORMAT=flowed") << QByteArray("format")
            << QByteArray("flowed");
        // "boundaryx" does not match "boundary". The name must match whole, so the later
        // parameter's "2" is returned.
        QTest::newRow("name is only a prefix")
            << QByteArray("text/plain; boundaryx=1; boundary=2") << QByteArray("boundary")
            << QByteArray("2");
        // Blanks between the name and '=' are skipped.
        QTest::newRow("blank before equals") << QByteArray("a/b; charset =x") << QByteArray("charset")
                                             << QByteArray("x");
        QTest::newRow("no parameters") << QByteArray("text/plain") << QByteArray("charset")
                                       << QByteArray();
        QTest::newRow("missing") << QByteArray("text/plain; a=1") << QByteArray("charset")
                                 << QByteArray();
        // A quote that never closes yields an empty value instead of the rest of the line.
        QTest::newRow("unclosed quote is an empty token")
            << QByteArray("a/b; boundary=\"abc") << QByteArray("boundary") << QByteArray();
        // Bytes above 0x7F are part of the token, not terminators.
        QTest::newRow("high bytes belong to the token")
            << QByteArray("a/b; x=\xE9t\xE9") << QByteArray("x") << QByteArray("\xE9t\xE9");
        // A name with no '=' after it yields an empty value.
        QTest::newRow("name at the very end") << QByteArray("a/b; boundary") << QByteArray("boundary")
                                              << QByteArray();
    }
    void parameter()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        MimePart part;
        QVERIFY(part.Load("Content-Type: " + contentType + "\r\n\r\n") > 0);
        // The field is looked up as "content-type" although the header says "Content-Type", so
        // field names are matched in any case.
        QCOMPARE(part.GetParameter("content-type", name), value);
    }

    void headerKeepsFieldsInOrder()
    {
        MimePart part;
        // Two Received fields differing only in case, and a Subject made of two adjacent encoded
        // words.
        const QByteArray message = Crlf("Received: one\nSubject: =?iso-8859-1?q?a_b?= "
                                        "=?iso-8859-1?q?c?=\nreceived: two\n\nbody");
        QVERIFY(part.Load(message) > 0);
        // Same-named fields stay separate entries in the order read; they are not merged.
        QCOMPARE(part.header().size(), size_t(3));
        // FindField ignores case and returns the first matching field, so "one" and not "two".
        QCOMPARE(part.FindField("RECEIVED")->value, QByteArray("one"));
        const MimeHeaderField* subject = part.FindField("subject");
        QVERIFY(subject);
        // The two encoded words are joined with no space between them, and "_" is kept as is.
        QCOMPARE(subject->value, QByteArray("a_bc"));
        // The charset named in the encoded word is stored beside the value.
        QCOMPARE(subject->charset, QByteArray("iso-8859-1"));
        QCOMPARE(part.GetContent(), QByteArray("body"));
    }

    void loadResult_data()
    {
        QTest::addColumn<QByteArray>("message");
        // The column uses qsizetype to match Load's return type.
        QTest::addColumn<qsizetype>("result");
        const QByteArray closed = Crlf("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nx\n--b--\n");
        // Load returns the bytes consumed through the closing delimiter line and its CRLF, so the
        // epilogue is not counted.
        QTest::newRow("through the closing line") << closed + "epilogue" << closed.size();
        const QByteArray open = Crlf("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nx\n");
        // Without a closing line the whole buffer is consumed.
        QTest::newRow("no closing line: whole length") << open << open.size();
        QTest::newRow("header failure") << QByteArray("Subject: x") << qsizetype(0);
        // Empty input yields 1, not the 0 of a header failure.
        QTest::newRow("empty buffer") << QByteArray() << qsizetype(1);
    }
    void loadResult()
    {
        QFETCH(QByteArray, message);
        QFETCH(qsizetype, result);
        MimePart part;
        QCOMPARE(part.Load(message), result);
    }

    void preambleIsMultipartContent()
    {
        MimePart part;
        part.Load(Crlf("Content-Type: multipart/mixed; boundary=b\n\nPreamble\n--b\n\nx\n--b--\n"));
        // Text before the first delimiter becomes the multipart part's own content, keeping its
        // CRLF. It is not made a child.
        QCOMPARE(part.GetContent(), QByteArray("Preamble\r\n"));
        QCOMPARE(part.children().size(), size_t(1));
    }

    void deepNestingStopsSplitting()
    {
        QByteArray message;
        // Each level's only part starts with the next level's header. The trailing "x" keeps one
        // delimiter from being a prefix of another: "--b1" would match the start of "--b12", but
        // "--b1x" does not.
        for (int i = 0; i < 5000; ++i)
            message += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) +
                       "x\r\n\r\n--b" + QByteArray::number(i) + "x\r\n";
        // The last blank line ends the innermost header, so "innermost" is its body.
        message += "\r\ninnermost";
        MimePart part;
        QVERIFY(part.Load(message) > 0);
        const MimePart* node = &part;
        int depth = 0;
        // Walking first children downward measures how deep the tree was split.
        while (!node->children().empty()) {
            node = node->children().front().get();
            ++depth;
        }
        // Splitting stops at kMaxNestingDepth levels instead of following all 5000.
        QCOMPARE(depth, MimePart::kMaxNestingDepth);
    }
};

QTEST_GUILESS_MAIN(TestMimePart)
#include "tst_mimepart.moc"
