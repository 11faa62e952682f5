/*
 * Checks that Markdown larger than one parsing piece converts as if parsed whole, and that
 * `MarkdownPieceStarts` still cuts input that has no blank lines. One test builds about 3 MiB of
 * repeated blocks and compares the output line by line, with footnotes handled apart. The other
 * feeds single long paragraphs, long multibyte lines and an unclosed fence. It requires each piece
 * to be at most 1 MiB, every cut to fall on a character boundary and the output to contain no
 * replacement characters.
 */
#include "documents/markdown/MarkdownText.h"

#include <QTest>

using namespace tw::markdown;

class TestMarkdownText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A document longer than one piece reads as if parsed whole: pieces
    // end at blank lines outside fenced code, numbered items and notes go on.
    void piecesJoinSeamlessly()
    {
        QByteArray markup;
        QString expected;
        int block = 0;
        // Each block has a heading, an emphasised paragraph with a footnote, a fenced code block
        // with a blank line inside and a numbered item. The loop stops once the markup passes 3
        // MiB.
        while (markup.size() < 3 * 1024 * 1024) {
            ++block;
            const QByteArray number = QByteArray::number(block);
            markup += "## Part " + number + "\n\nParagraph *" + number + "* with a note.[^n" + number +
                      "]\n\n[^n" + number + "]: Note " + number + ".\n\n```\ncode " + number +
                      "\n\nstill code\n```\n\n" + number + ". item\n\n";
            expected += QStringLiteral("Part %1\nParagraph %1 with a note.[%1]\ncode %1\n\nstill code\n"
                                       "%1. item\n")
                            .arg(block);
        }
        // At least four pieces, so several seams fall inside the document.
        QVERIFY(MarkdownPieceStarts(markup).size() >= 4);
        const QString text = MarkdownToText(markup);
        // Notes come at the end of their piece: compare them apart.
        QStringList body;
        QStringList notes;
        // Lines beginning with '[' are footnote lines; everything else is body text.
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
            (line.startsWith(u'[') ? notes : body).append(line);
        QCOMPARE(body, expected.split(u'\n', Qt::SkipEmptyParts));
        // One note per block, and the last one must carry the last block's number.
        QCOMPARE(notes.size(), block);
        QCOMPARE(notes.last(), QStringLiteral("[%1] Note %1.").arg(block));
    }

    void piecesCutWithoutBlankLines_data()
    {
        QTest::addColumn<QByteArray>("markup");
        QTest::newRow("one long paragraph") << QByteArray("word *emph* ").repeated(400000);
        QTest::newRow("one long line of multibyte text") << QByteArray("caf\xC3\xA9\xE2\x82\xAC").repeated(300000);
        QTest::newRow("an unclosed fence") << (QByteArray("```\n") + QByteArray("code\n\n").repeated(600000));
    }
    void piecesCutWithoutBlankLines()
    {
        QFETCH(QByteArray, markup);
        const QList<qsizetype> starts = MarkdownPieceStarts(markup);
        QVERIFY(!starts.isEmpty());
        qsizetype previous = 0;
        for (const qsizetype start : starts) {
            // Starts must rise strictly; since `previous` begins at 0, no start may be 0. Each
            // gap, including the first, must be at most 1 MiB.
            QVERIFY(start > previous && start - previous <= 1024 * 1024);
            // UTF-8 continuation bytes have the bit pattern 10xxxxxx, so masking with 0xC0 and
            // getting 0x80 would mean a cut inside a character.
            QVERIFY((uchar(markup[start]) & 0xC0) != 0x80); // never inside a character
            previous = start;
        }
        QVERIFY(!MarkdownToText(markup).contains(QChar::ReplacementCharacter));
    }
};

QTEST_GUILESS_MAIN(TestMarkdownText)
#include "tst_markdowntext.moc"
