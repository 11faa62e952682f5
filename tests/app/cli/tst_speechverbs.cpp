// tellwick voices and tellwick speak, run as a user runs them.

#include "ProgramRun.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tw::test;

namespace {

// One "word" line of speak --events: the word's place in the text as given, and a time in
// milliseconds.
struct WordEvent
{
    int offset, length, ms;
};

// Keeps only lines of exactly "word N N N" and skips any other output, so a run that prints no
// events gives an empty list, and the word checks then fail.
QList<WordEvent> parseEvents(const QString& out)
{
    QList<WordEvent> events;
    // Compiled once. The anchors cover the whole line because each line is matched on its own.
    static const QRegularExpression line(QStringLiteral("^word (\\d+) (\\d+) (\\d+)$"));
    for (const QString& l : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = line.match(l);
        if (m.hasMatch())
            events.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()});
    }
    return events;
}

} // namespace

class TestSpeechVerbs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One label per line: more than ten, Kal (SAPI4) first, each ending in (SAPI4) or (SAPI5), and
    // no SAPI4 label after the first SAPI5 one.
    void voicesListsFliteFirst()
    {
        const ProgramRun run = runTellwick({QStringLiteral("voices")});
        QCOMPARE(run.exitCode, 0);
        const QStringList labels = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(labels.size() > 10);
        QCOMPARE(labels.first(), QStringLiteral("Kal (SAPI4)"));
        int firstKind5 = -1;
        for (int i = 0; i < labels.size(); ++i) {
            const bool kind4 = labels.at(i).endsWith(QStringLiteral(" (SAPI4)"));
            QVERIFY2(kind4 || labels.at(i).endsWith(QStringLiteral(" (SAPI5)")), qPrintable(labels.at(i)));
            // firstKind5 records where the SAPI5 labels start; from there on, any SAPI4 label
            // fails.
            if (!kind4 && firstKind5 < 0)
                firstKind5 = i;
            if (firstKind5 >= 0)
                QVERIFY2(!kind4, "a Flite voice after the eSpeak NG voices");
        }
        QVERIFY(labels.contains(QStringLiteral("English (America) (SAPI5)")));
    }

    // Each event's offset and length select exactly one word of the text,
    // in order, also after non-ASCII letters, an emoji and a line break,
    // and for a last word with nothing after it.
    void speakEventsSelectEachWord_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::newRow("eSpeak NG") << "English (America) (SAPI5)";
        QTest::newRow("Flite") << "Kal (SAPI4)";
    }
    // Sends the text on standard input ("-") and slices it with each event's offset and length in
    // UTF-16 units, as QString::mid counts them. For example, "from" starts at unit 6 but at UTF-8
    // byte 8, and "the" follows the two-unit emoji at unit 27.
    void speakEventsSelectEachWord()
    {
        QFETCH(QString, voice);
        const QString text = QStringLiteral("Grüße from Zürich,\nsaid 😀 the last");
        const ProgramRun run = runTellwick({QStringLiteral("speak"), QStringLiteral("--voice"), voice,
                                  QStringLiteral("--events"), QStringLiteral("-")},
                                 text.toUtf8());
        QCOMPARE(run.exitCode, 0);
        const QList<WordEvent> events = parseEvents(QString::fromUtf8(run.out));
        QStringList words;
        int lastMs = -1;
        for (const WordEvent& e : events) {
            const QString word = text.mid(e.offset, e.length);
            // A slice that is empty or takes in a space or a line break shows an offset or length
            // that is off.
            QVERIFY2(!word.isEmpty() && !word.contains(QLatin1Char(' ')) &&
                         !word.contains(QLatin1Char('\n')),
                     qPrintable(QStringLiteral("%1 %2: '%3'").arg(e.offset).arg(e.length).arg(word)));
            // Times may repeat but never go back.
            QVERIFY(e.ms >= lastMs);
            lastMs = e.ms;
            words << word;
        }
        // Only containment is required, so an engine may report extra events or split words such
        // as "Zürich," differently.
        for (const char* expected : {"Grüße", "from", "said", "the", "last"})
            QVERIFY2(words.contains(QString::fromUtf8(expected)), qPrintable(words.join(QLatin1Char('|'))));
        // indexOf finds the first match; "from" must come before "last".
        QVERIFY(words.indexOf(QStringLiteral("from")) < words.indexOf(QStringLiteral("last")));
    }

    void speakQuietTexts_data()
    {
        // Texts with nothing to say, including words a limited-domain voice does not know, must
        // still end with exit code 0.
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("eSpeak NG, empty") << "English (America) (SAPI5)" << QByteArray();
        QTest::newRow("Flite, symbols only") << "Kal (SAPI4)" << QByteArray("#### ~~~ |||");
        QTest::newRow("limited-domain voice, no word it knows")
            << "Talking Clock, Scottish English (Flite awb_time) (Can only speak specific words!) (SAPI4)"
            << QByteArray("zebra xylophone");
    }
    void speakQuietTexts()
    {
        QFETCH(QString, voice);
        QFETCH(QByteArray, input);
        const ProgramRun run = runTellwick(
            {QStringLiteral("speak"), QStringLiteral("--voice"), voice, QStringLiteral("-")}, input);
        QCOMPARE(run.exitCode, 0);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorPart");
        // An empty errorPart is contained in any string, so the help rows check only the exit
        // code.
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << "";
        QTest::newRow("speak help") << QStringList{QStringLiteral("speak"), QStringLiteral("--help")} << 0
                                    << "";
        QTest::newRow("no verb") << QStringList{} << 2 << "Usage";
        QTest::newRow("unknown verb") << QStringList{QStringLiteral("sing")} << 2 << "unknown verb";
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("speak"), QStringLiteral("--loud")} << 2 << "unknown option";
        QTest::newRow("rate not a number")
            << QStringList{QStringLiteral("speak"), QStringLiteral("--rate"), QStringLiteral("fast")} << 2
            << "whole number";
        // Files that cannot be read, and unknown voices, are run failures with code 1 and are
        // named in the message; command-line mistakes give 2.
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("speak"), QStringLiteral("/no/such/file.txt")} << 1
            << "/no/such/file.txt";
        QTest::newRow("unknown voice")
            << QStringList{QStringLiteral("speak"), QStringLiteral("--voice"), QStringLiteral("Nobody"),
                           QStringLiteral("-")}
            << 1 << "Nobody";
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, errorPart);
        // "hello" on standard input serves the rows that read "-"; the other rows ignore it.
        const ProgramRun run = runTellwick(args, "hello");
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(errorPart), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestSpeechVerbs)
#include "tst_speechverbs.moc"
