/*
 * Checks the text helpers that reading relies on, each through a table: a _data slot adds named
 * rows and QTest runs the matching slot once per row. One helper blanks an ignored character
 * sequence without changing the text's length. Another finds where a word ends from a start
 * offset. The third turns a word's end position inside a range into a whole percentage.
 */
#include "reading/core/TextPreparation.h"

#include <QTest>

class TestTextPreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blankIgnored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("expected");
        // Occurrences are replaced left to right and never overlap: in "a---b" the pair at
        // positions 1–2 is blanked, and the third dash, left alone, stays as it is.
        QTest::newRow("double dash blanked, single kept")
            << "a--b-c" << "--" << "a  b-c";
        QTest::newRow("triple dash: one pair then a single")
            << "a---b" << "--" << "a  -b";
        QTest::newRow("whole sequence only, not its characters")
            << "x*y**z" << "**" << "x*y  z";
        // An empty sequence, or one longer than the text, returns the text unchanged rather than
        // failing.
        QTest::newRow("empty sequence changes nothing") << "a--b" << "" << "a--b";
        QTest::newRow("sequence longer than text") << "ab" << "abc" << "ab";
        QTest::newRow("adjacent occurrences") << "----" << "--" << "    ";
    }
    void blankIgnored()
    {
        QFETCH(QString, text);
        QFETCH(QString, sequence);
        QFETCH(QString, expected);
        const QString result = tw::BlankIgnoredSequence(text, sequence);
        QCOMPARE(result, expected);
        // Blanking puts one space in place of each character, so offsets in the prepared text
        // still index the same characters in the editor.
        QCOMPARE(result.size(), text.size()); // offsets must keep matching the editor
    }

    void wordEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // The end is the index of the first delimiter, exclusive: "abc, def" from 0 gives 3, the
        // comma's position. Starting on a delimiter returns the start itself. A start past the end
        // returns the text length, 3 here.
        QTest::newRow("space") << "abc def" << 0 << 3;
        QTest::newRow("comma before space") << "abc, def" << 0 << 3;
        QTest::newRow("line break") << "abc\ndef" << 0 << 3;
        QTest::newRow("last word without delimiter") << "abc def" << 4 << 7;
        QTest::newRow("question mark") << "why? no" << 0 << 3;
        QTest::newRow("starting on a delimiter is empty") << "a. b" << 1 << 1;
        QTest::newRow("start past the end") << "abc" << 5 << 3;
    }
    void wordEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QCOMPARE(tw::FindWordEnd(text, start), end);
    }

    void progress_data()
    {
        QTest::addColumn<int>("wordEnd");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("percent");
        // The percent is the range's share up to wordEnd, truncated: (15−10)·100/(20−10) = 50, and
        // 2·100/3 = 66.67 gives 66. An empty range gives 0 when the word is at its start and 100
        // when past it. A word past the range end, 30 in 0–20, is clamped to 100.
        QTest::newRow("half") << 50 << 0 << 100 << 50;
        QTest::newRow("offset range") << 15 << 10 << 20 << 50;
        QTest::newRow("truncates") << 2 << 0 << 3 << 66;
        QTest::newRow("empty range") << 10 << 10 << 10 << 0;
        QTest::newRow("empty range, word past it") << 11 << 10 << 10 << 100;
        QTest::newRow("10 MB document does not overflow") << 9000000 << 0 << 10000000 << 90;
        QTest::newRow("clamped at 100") << 30 << 0 << 20 << 100;
    }
    void progress()
    {
        QFETCH(int, wordEnd);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, percent);
        QCOMPARE(tw::ReadingProgress(wordEnd, start, end), percent);
    }
};

QTEST_GUILESS_MAIN(TestTextPreparation)
#include "tst_textpreparation.moc"
