// The ranges lit for the word events the engines really send: pieces of a
// number or an emoji sequence after the whole, and Flite's bare positions.

#include "speech/core/WordHighlight.h"

#include <QTest>

using namespace tw;

namespace {

// One word event as an engine reports it, in UTF-16 units; a length of -1 stands for the
// position-only events of the Flite rows.
struct Event
{
    int offset, length;
};

} // namespace

// Needed so that QList<Event> can be a QTest data column.
Q_DECLARE_METATYPE(QList<Event>)

class TestWordHighlight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventsLightWholeTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Event>>("events");
        QTest::addColumn<QStringList>("lit");

        QTest::newRow("plain words pass unchanged")
            << QStringLiteral("one two three") << QList<Event>{{0, 3}, {4, 3}, {8, 5}}
            << QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
        // eSpeak NG: "3.50" as a whole, then ".50" once per spoken word.
        QTest::newRow("eSpeak NG number pieces dropped")
            << QStringLiteral("pay 3.50 now") << QList<Event>{{0, 3}, {4, 4}, {5, 3}, {5, 3}, {5, 3}, {9, 3}}
            << QStringList{QStringLiteral("pay"), QStringLiteral("3.50"), QStringLiteral("now")};
        // Flite gives positions only; the word measured from "$" must not
        // stop at the decimal point.
        QTest::newRow("Flite position inside a price")
            << QStringLiteral("it is $3.50 today") << QList<Event>{{0, -1}, {3, -1}, {6, -1}, {6, -1}, {12, -1}}
            << QStringList{QStringLiteral("it"), QStringLiteral("is"), QStringLiteral("$3.50"), QStringLiteral("today")};
        // From offset 0 the measured word goes on across each comma followed by a digit, giving
        // the 9 units of "1,000,000"; the event at 10 lights "people".
        QTest::newRow("Flite thousands separator")
            << QStringLiteral("1,000,000 people") << QList<Event>{{0, -1}, {10, -1}}
            << QStringList{QStringLiteral("1,000,000"), QStringLiteral("people")};
        // A comma followed by a space ends the number, so the word measured from 0 is only "3".
        QTest::newRow("comma after a number still ends it")
            << QStringLiteral("3, 4") << QList<Event>{{0, -1}, {3, -1}}
            << QStringList{QStringLiteral("3"), QStringLiteral("4")};
        // (0,1) covers just "3" but lights all four units of "3.50"; (1,3) falls inside that word
        // and lights nothing.
        QTest::newRow("eSpeak NG length ending inside the number")
            << QStringLiteral("3.50") << QList<Event>{{0, 1}, {1, 3}}
            << QStringList{QStringLiteral("3.50")};
        // A flag is two regional indicators; a family joins four people
        // with zero-width joiners: pieces of either light the whole.
        QTest::newRow("flag pieces")
            << QStringLiteral("go 🇫🇷 now") << QList<Event>{{0, 2}, {3, 2}, {5, 2}, {8, 3}}
            << QStringList{QStringLiteral("go"), QStringLiteral("🇫🇷"), QStringLiteral("now")};
        // Four people of 2 units each, joined by three 1-unit joiners, make 11 units: the event at
        // 0 lights all of them, those at 3, 6 and 9 are pieces, and "home" starts at 12; the flag
        // row works the same way, where the event at 3 lights both 2-unit indicators and the event
        // at 5 is dropped.
        QTest::newRow("family pieces")
            << QStringLiteral("👨‍👩‍👧‍👦 home") << QList<Event>{{0, 2}, {3, 2}, {6, 2}, {9, 2}, {12, 4}}
            << QStringList{QStringLiteral("👨‍👩‍👧‍👦"), QStringLiteral("home")};
        // The emoji spans units 2 and 3; the event (3,1) hits only the low surrogate, yet the
        // whole pair is lit.
        QTest::newRow("half a surrogate pair")
            << QStringLiteral("a 😀 b") << QList<Event>{{0, 1}, {3, 1}, {5, 1}}
            << QStringList{QStringLiteral("a"), QStringLiteral("😀"), QStringLiteral("b")};
        // Once "two" at 4 is lit, the later event at 0 falls before it and is dropped.
        QTest::newRow("never back to an earlier word")
            << QStringLiteral("one two three") << QList<Event>{{4, 3}, {0, 3}, {8, 5}}
            << QStringList{QStringLiteral("two"), QStringLiteral("three")};
        // Offsets below 0 or past the end of the text give nothing and do not disturb the event
        // that follows.
        QTest::newRow("outside the text ignored")
            << QStringLiteral("one") << QList<Event>{{-1, 2}, {7, 2}, {0, 3}} << QStringList{QStringLiteral("one")};
    }
    void eventsLightWholeTokens()
    {
        QFETCH(QString, text);
        QFETCH(QList<Event>, events);
        QFETCH(QStringList, lit);
        WordHighlight highlight;
        highlight.Reset(text);
        QStringList actual;
        for (const Event& event : events) {
            // An empty result means this event lights nothing new, so only the events that light a
            // word add to the list.
            if (const std::optional<LitWord> word = highlight.Accept(event.offset, event.length))
                actual << text.mid(word->offset, word->length);
        }
        QCOMPARE(actual, lit);
    }

    void resetStartsAgain()
    {
        WordHighlight highlight;
        highlight.Reset(QStringLiteral("one two"));
        QVERIFY(highlight.Accept(4, 3));
        // Reset clears the position reached, so offset 0 is accepted again after 4 was lit.
        highlight.Reset(QStringLiteral("one two"));
        QVERIFY(highlight.Accept(0, 3));
    }
};

QTEST_GUILESS_MAIN(TestWordHighlight)
#include "tst_wordhighlight.moc"
