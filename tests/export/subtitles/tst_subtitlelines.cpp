// Cutting a text into subtitle lines at the spoken words, and the two file
// formats written from them.

#include "export/subtitles/SubtitleFiles.h"

#include <QTest>


using namespace tw::subtitles;

namespace {

// A word at the first letter or digit of every token of `text`, a second
// apart, as a voice reports them (punctuation before a word is not spoken).
std::vector<TimedWord> everyWord(const QString& text)
{
    // Walks the text once and reports a word at the first letter or digit after each run of
    // spaces, so "3.50" is one word at its '3' and a quoted "\"go.\"" is reported at the 'g'. For
    // "One two." this gives offsets 0 and 4 at 0 and 1000 ms.
    std::vector<TimedWord> words;
    // Set once a token's word is reported and cleared only by whitespace, so later letters of the
    // same token add nothing.
    bool reported = false;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            reported = false;
            continue;
        }
        if (!reported && text.at(i).isLetterOrNumber()) {
            // The nth word reported is timed at n seconds, which is why the expected starts below
            // are word counts times 1000.
            words.push_back({i, qint64(words.size()) * 1000});
            reported = true;
        }
    }
    return words;
}

} // namespace

class TestSubtitleLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesFollowSentencesAndLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<qint64>>("starts");
        // Words land at 0 to 4 s; "Three" is the third word and "Five" the fifth, so the lines
        // start at 2000 and 4000.
        QTest::newRow("sentences") << "One two. Three four! Five?"
                                   << QStringList{QStringLiteral("One two."), QStringLiteral("Three four!"), QStringLiteral("Five?")}
                                   << QList<qint64>{0, 2000, 4000};
        // The quote before "go" is skipped, so "Then" is the fourth word at 3000, and the closing
        // quote stays on the first line.
        QTest::newRow("closing quote after the stop") << "He said \"go.\" Then left."
                                                      << QStringList{QStringLiteral("He said \"go.\""), QStringLiteral("Then left.")}
                                                      << QList<qint64>{0, 3000};
        // "3.50" counts as one word, making "Yes" the fifth word at 4000.
        QTest::newRow("a number's point is no sentence end") << "It costs 3.50 today. Yes."
                                                             << QStringList{QStringLiteral("It costs 3.50 today."), QStringLiteral("Yes.")}
                                                             << QList<qint64>{0, 4000};
        QTest::newRow("line breaks end a line") << "Title\n\nFirst words here"
                                                << QStringList{QStringLiteral("Title"), QStringLiteral("First words here")}
                                                << QList<qint64>{0, 1000};
        // The leading spaces are dropped from the line while the dots and quote before the first
        // word are kept on it.
        QTest::newRow("text before the first word joins the first line")
            << "  ... \"Quoted\" start." << QStringList{QStringLiteral("... \"Quoted\" start.")} << QList<qint64>{0};
        // Forty "word"s make 199 characters plus the stop, 200 in all. Sixteen words take 79
        // characters and a seventeenth would make 84, so the cuts fall after words 16 and 32 (at
        // 16 and 32 s), leaving 8 words in 40 characters.
        const QString longSentence = QString(QStringLiteral("word ")).repeated(40).trimmed() + QLatin1Char('.');
        QStringList cut;
        cut << QString(QStringLiteral("word ")).repeated(16).trimmed()
            << QString(QStringLiteral("word ")).repeated(16).trimmed()
            << QString(QStringLiteral("word ")).repeated(7) + QStringLiteral("word.");
        QTest::newRow("long sentence cut at about 80 characters") << longSentence << cut
                                                                  << QList<qint64>{0, 16000, 32000};
    }
    void linesFollowSentencesAndLength()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QList<qint64>, starts);
        // The last argument is the time the final line is expected to end at, checked below.
        const std::vector<SubtitleLine> built = BuildSubtitleLines(text, everyWord(text), 60000);
        QStringList gotLines;
        QList<qint64> gotStarts;
        for (const SubtitleLine& line : built) {
            gotLines << line.text;
            gotStarts << line.startMs;
            QVERIFY(line.text.size() <= kMaxLineLength);
        }
        QCOMPARE(gotLines, lines);
        QCOMPARE(gotStarts, starts);
        // Every row yields at least one line, so back() has an element.
        QCOMPARE(built.back().endMs, qint64(60000));
    }

    // A voice may report a word twice, split "3.50", or report a word out
    // of order; times never run backwards.
    void repeatedAndLateWordsAreIgnored()
    {
        const QString text = QStringLiteral("Pay 3.50 now. Then go.");
        // Offsets into the text: 0 "Pay", 4 '3', 5 the point inside "3.50", 4 again, 9 "now", 14
        // "Then" (first at 800, earlier than "now", then again at 1400), 19 "go", and 99 and -1
        // outside the text.
        const std::vector<TimedWord> words{{0, 0},     {4, 400},   {5, 500},  {4, 450},
                                           {9, 900},   {14, 800},  {14, 1400}, {19, 2000},
                                           {99, 3000}, {-1, 3100}};
        const std::vector<SubtitleLine> lines = BuildSubtitleLines(text, words, 0);
        QCOMPARE(int(lines.size()), 2);
        QCOMPARE(lines[0].text, QStringLiteral("Pay 3.50 now."));
        QCOMPARE(lines[1].text, QStringLiteral("Then go."));
        // "Then" is expected at 900, the time of "now" before it, not at its reported 800.
        QCOMPARE(lines[1].startMs, qint64(900));
        // With an end of 0 passed in, the last line is expected to end at 900 + 1000, earlier than
        // the 2000 reported for "go".
        QCOMPARE(lines[1].endMs, qint64(1900)); // a second at least
    }

    void formats()
    {
        const std::vector<SubtitleLine> lines{{1234, 65432, QStringLiteral("First line")},
                                              {65432, 3723004, QStringLiteral("Second")}};
        // LRC times are minutes, seconds and hundredths, so 1234 ms shows as 00:01.23 and 65432 ms
        // as 01:05.43; the newline in the title becomes a space.
        QCOMPARE(FormatLrc(lines, QStringLiteral("Book\nTitle"), QStringLiteral("Voice")),
                 QStringLiteral("[ti:Book Title]\n[ar:Voice]\n[00:01.23]First line\n[01:05.43]Second\n"));
        // SRT numbers cues from 1 and ends each with a blank line; 3723004 ms is 1 h 2 min 3 s 4
        // ms, hence 01:02:03,004.
        QCOMPARE(FormatSrt(lines), QStringLiteral("1\n00:00:01,234 --> 00:01:05,432\nFirst line\n\n"
                                                  "2\n00:01:05,432 --> 01:02:03,004\nSecond\n\n"));
    }
};

QTEST_GUILESS_MAIN(TestSubtitleLines)
#include "tst_subtitlelines.moc"
