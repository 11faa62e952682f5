/*
 * Tests TextChunker and PreparedChunk. chunksOf calls TextChunker::next until it returns false and
 * collects the (start, length) ranges it reports in the original text; piecesOf cuts those ranges
 * out so the rows can compare readable strings. The tests check cuts at sentence ends and blank
 * lines, and check that overlong runs become contiguous pieces no longer than the limit. They
 * check that PreparedChunk::mapWord turns 1-based code-point positions within a piece into UTF-16
 * offsets in the whole text. They also check that utf8() replaces unsafe characters one for one,
 * and check the RateToWordsPerMinute table.
 */
#include "platform/speech5/EspeakRuntime.h"
#include "platform/speech5/TextChunker.h"

#include <QTest>

using tw::PreparedChunk;
using tw::TextChunk;
using tw::TextChunker;

namespace {

QStringList utf8List(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// The default limit of 1000 is far above any row's length, so only the sentence and paragraph
// rules decide where cuts fall.
QList<TextChunk> chunksOf(const QString& text, qsizetype maxLength = 1000)
{
    QList<TextChunk> chunks;
    TextChunker chunker(text, maxLength);
    TextChunk chunk;
    while (chunker.next(&chunk))
        chunks.append(chunk);
    return chunks;
}

QStringList piecesOf(const QString& text, qsizetype maxLength = 1000)
{
    QStringList pieces;
    for (const TextChunk& c : chunksOf(text, maxLength))
        pieces.append(text.mid(c.start, c.length));
    return pieces;
}

} // namespace

class TestTextChunker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsAtSentencesAndParagraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("one sentence") << "Hello there" << utf8List({"Hello there"});
        // The white space after a sentence end starts the next piece (" Two?"), so joining the
        // pieces gives back the text exactly.
        QTest::newRow("two sentences")
            << "One. Two? Three!" << utf8List({"One.", " Two?", " Three!"});
        QTest::newRow("dot inside a number stays") << "Pay 3.50 now." << utf8List({"Pay 3.50 now."});
        QTest::newRow("single line break stays")
            << "a wrapped\nline of text" << utf8List({"a wrapped\nline of text"});
        // A blank line, even one holding CR and spaces, stays at the end of the piece before it.
        QTest::newRow("blank line ends a paragraph")
            << "Heading\n\nBody text" << utf8List({"Heading\n\n", "Body text"});
        QTest::newRow("blank line with CR and spaces")
            << "Heading\r\n \r\nBody" << utf8List({"Heading\r\n \r\n", "Body"});
        QTest::newRow("ellipsis and full stop of CJK")
            << QString::fromUtf8("Wait\u2026 \u4f60\u597d\u3002 ok")
            << utf8List({"Wait\u2026", " \u4f60\u597d\u3002", " ok"});
    }
    void splitsAtSentencesAndParagraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(piecesOf(text), pieces);
    }

    void overlongRunsAreCutWithoutLosingText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        // The rows give 500 characters with no full stop, 300 characters with no space, and 100
        // emoji. Each emoji is two UTF-16 units, so the run is 200 units. The odd limit of 63
        // would fall between the halves of a pair unless the chunker steps back.
        QTest::newRow("words without full stops") << QString(QStringLiteral("word ")).repeated(100) << 64;
        QTest::newRow("no space at all") << QString(300, u'x') << 64;
        QTest::newRow("emoji run") << QString::fromUtf8("\U0001F600").repeated(100) << 63;
        QTest::newRow("text of sentences") << QString(QStringLiteral("Short one. ")).repeated(50) << 64;
    }
    void overlongRunsAreCutWithoutLosingText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        const QList<TextChunk> chunks = chunksOf(text, maxLength);
        qsizetype expectedStart = 0;
        for (const TextChunk& c : chunks) {
            // Each chunk must start where the previous one ended, and the total at the end must
            // equal the text size, so nothing is lost or repeated.
            QCOMPARE(c.start, expectedStart);
            QVERIFY(c.length > 0 && c.length <= maxLength);
            // Never between the halves of a surrogate pair.
            QVERIFY(!text[c.start].isLowSurrogate());
            expectedStart += c.length;
        }
        QCOMPARE(expectedStart, text.size());
    }

    void wordPositionsMapToUtf16_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("codePoints");
        QTest::addColumn<QString>("word");
        // Counting from 1 in "abc def ghijk": a=1, b=2, c=3, space=4, d=5, e=6, f=7, space=8, g=9.
        // So position 9 with 5 code points is "ghijk".
        QTest::newRow("third word") << "abc def ghijk" << 9 << 5 << "ghijk";
        QTest::newRow("first word") << "abc def ghijk" << 1 << 3 << "abc";
        // The emoji is one code point but two UTF-16 units. "café" is code point 3 and also starts
        // at UTF-16 offset 3 (two units for the emoji, one for the space).
        QTest::newRow("after an emoji")
            << QString::fromUtf8("\U0001F600 caf\u00e9 ok") << 3 << 4 << QString::fromUtf8("caf\u00e9");
        QTest::newRow("the emoji itself") << QString::fromUtf8("a \U0001F600 b") << 3 << 1
                                          << QString::fromUtf8("\U0001F600");
        QTest::newRow("after a line break") << "one\ntwo" << 5 << 3 << "two";
        // Ten code points from position 5 run past the 7 characters, so the word is cut at the end
        // to "def".
        QTest::newRow("length past the end is cut") << "abc def" << 5 << 10 << "def";
        // Positions 4 to 9 cover "  def\n". The two leading spaces and the trailing line break are
        // trimmed away, leaving "def".
        QTest::newRow("white space around is left out") << "abc  def\n" << 4 << 6 << "def";
    }
    void wordPositionsMapToUtf16()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, codePoints);
        QFETCH(QString, word);
        const PreparedChunk chunk(text, TextChunk{0, text.size(), true});
        int offset = -1;
        int length = -1;
        QVERIFY(chunk.mapWord(position, codePoints, &offset, &length));
        QCOMPARE(text.mid(offset, length), word);
    }

    void positionsOfALaterChunkCountFromTheWholeText()
    {
        const QString text = QStringLiteral("First one. Then \U0001F600 second");
        const QList<TextChunk> chunks = chunksOf(text);
        QCOMPARE(chunks.size(), 2);
        // The second chunk starts at offset 10, after "First one.". The offset returned must count
        // from the whole text: 10 + 6 for " Then " + 2 for the emoji + 1 for the space = 19.
        const PreparedChunk second(text, chunks[1]);
        int offset = 0;
        int length = 0;
        // " Then 😀 second": "second" is code point 9 of the piece.
        QVERIFY(second.mapWord(9, 6, &offset, &length));
        QCOMPARE(text.mid(offset, length), QStringLiteral("second"));
    }

    void positionsOutsideThePieceAreRefused_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("codePoints");
        // In "abc def" positions are 1-based, so 0 and negatives are refused. 8 is past the 7 code
        // points, a length of 0 is empty, and position 4 is the lone space, which leaves nothing
        // after trimming.
        QTest::newRow("zero") << 0 << 3;
        QTest::newRow("negative") << -4 << 3;
        QTest::newRow("past the end") << 8 << 1;
        QTest::newRow("empty word") << 1 << 0;
        QTest::newRow("only white space") << 4 << 1;
    }
    void positionsOutsideThePieceAreRefused()
    {
        QFETCH(int, position);
        QFETCH(int, codePoints);
        const QString text = QStringLiteral("abc def");
        const PreparedChunk chunk(text, TextChunk{0, text.size(), true});
        int offset = 0;
        int length = 0;
        QVERIFY(!chunk.mapWord(position, codePoints, &offset, &length));
    }

    void unsafeCharactersAreReplacedInPlace()
    {
        // The text has 10 UTF-16 units. NUL, 0x01 and U+0085 become spaces, lone surrogates become
        // U+FFFD, and the tab stays. The size check shows the offsets still line up after
        // replacement.
        QString text = QStringLiteral("a");
        text += QChar(0);
        text += QChar(0xD800);  // lone high surrogate
        text += QStringLiteral("b\x01");
        text += QChar(0xDC00);  // lone low surrogate
        text += QStringLiteral("\tc\u0085d");
        const PreparedChunk chunk(text, TextChunk{0, text.size(), true});
        const QString spoken = QString::fromUtf8(chunk.utf8());
        QCOMPARE(spoken.size(), text.size());
        QCOMPARE(spoken, QString::fromUtf8("a \uFFFDb \uFFFD\tc d"));
        int offset = 0;
        int length = 0;
        // 'd' is the tenth code point, so position 10 maps back to it in the original text.
        QVERIFY(chunk.mapWord(10, 1, &offset, &length));
        QCOMPARE(text.mid(offset, length), QStringLiteral("d"));
    }

    void rateMapsToWordsPerMinute_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("wordsPerMinute");
        // Rate 0 gives 175 words per minute, 10 gives 525, and 25 is clamped to the same 525 as
        // 10.
        QTest::newRow("normal") << 0 << 175;
        QTest::newRow("fastest") << 10 << 525;
        QTest::newRow("half way up") << 5 << 303;
        QTest::newRow("slowest is eSpeak's minimum") << -10 << 80;
        QTest::newRow("just above the minimum") << -3 << 126;
        QTest::newRow("out of range is clamped") << 25 << 525;
    }
    void rateMapsToWordsPerMinute()
    {
        QFETCH(int, rate);
        QFETCH(int, wordsPerMinute);
        QCOMPARE(tw::RateToWordsPerMinute(rate), wordsPerMinute);
    }
};

QTEST_GUILESS_MAIN(TestTextChunker)
#include "tst_textchunker.moc"
