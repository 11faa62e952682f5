/*
 * Checks the two text steps used before speech with Flite. ParseControlTags blanks backslash
 * control tags into spaces of the same length and returns them with their numbers and start
 * offsets, so later offsets still match the input. MapTextForFlite folds a QString into bytes for
 * Flite and keeps a byte-to-character offset table that toSource reads. The data rows give the
 * expected results, including malformed tags, saturated numbers, folded letters and long runs that
 * are cut into pieces.
 */
#include "platform/speech4/ControlTags.h"
#include "platform/speech4/FliteText.h"

#include <QTest>

using tw::speech4::ControlTag;
using tw::speech4::MapTextForFlite;
using tw::speech4::ParseControlTags;

// Lets std::vector<ControlTag> be stored in a QTest data column and fetched back with QFETCH.
Q_DECLARE_METATYPE(std::vector<ControlTag>)

class TestSpeech4Text : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlTags_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<std::vector<ControlTag>>("tags");
        using K = ControlTag;
        QTest::newRow("no tags") << "plain text"
                                 << "plain text" << std::vector<ControlTag>{};
        // Each tag becomes spaces of its own length: "\rst\" is 5 characters, so 'a' stays at 5,
        // and "\spd=200\" starts at 5 + 1 + 1 = 7, which is the offset in the Speed tag.
        QTest::newRow("reset and speed")
            << "\\rst\\a \\spd=200\\b"
            << "     a          b" << std::vector<ControlTag>{{K::Reset, 0, 0}, {K::Speed, 200, 7}};
        // "\PIT= 120 \" is 11 characters, so 'x' is at 11 and the Vol tag starts at 12; the name
        // matches whatever its case, and spaces around the number are allowed.
        QTest::newRow("names in any case, spaces round the number")
            << "\\PIT= 120 \\x\\Vol=65535\\"
            << "           x           "
            << std::vector<ControlTag>{{K::Pitch, 120, 0}, {K::Volume, 65535, 12}};
        // Twenty digits overflow 32 bits, and the value is clamped to 0xFFFFFFFF; the 26 blanks
        // are 5 for "\pau=", 20 digits and the closing backslash.
        QTest::newRow("huge number saturates")
            << "\\pau=99999999999999999999\\" << QString(26, QLatin1Char(' '))
            << std::vector<ControlTag>{{K::Pause, 0xFFFFFFFFu, 0}};
        QTest::newRow("negative reads as zero") << "\\spd=-40\\" << QString(9, QLatin1Char(' '))
                                                << std::vector<ControlTag>{{K::Speed, 0, 0}};
        // A malformed tag is still blanked (9, 6 and 5 spaces here) but adds no entry to the tag
        // list.
        QTest::newRow("bad numbers are dropped, not spoken")
            << "a\\spd=abc\\b\\pit=\\c\\vol\\d"
            << "a         b      c     d" << std::vector<ControlTag>{};
        QTest::newRow("reset with a value is dropped") << "\\rst=1\\x"
                                                       << "       x" << std::vector<ControlTag>{};
        // "\Work\" is not a known tag, so it stays as text; "C:\Work\notes and " is 18 characters,
        // which is where the Mark tag starts.
        QTest::newRow("a path stays text")
            << "C:\\Work\\notes and \\mrk=7\\"
            << "C:\\Work\\notes and        " << std::vector<ControlTag>{{K::Mark, 7, 18}};
        // "\y\" is not a tag, and its second backslash is then tried as the start of "\spd=90\",
        // which begins at offset 3.
        QTest::newRow("closing backslash opens the next tag")
            << "x\\y\\spd=90\\"
            << "x\\y        " << std::vector<ControlTag>{{K::Speed, 90, 3}};
        // Without a closing backslash nothing is blanked and no tag is returned.
        QTest::newRow("unclosed backslash") << "end \\spd=90"
                                            << "end \\spd=90" << std::vector<ControlTag>{};
    }
    void controlTags()
    {
        QFETCH(QString, input);
        QFETCH(QString, spoken);
        QFETCH(std::vector<ControlTag>, tags);
        const auto parsed = ParseControlTags(input);
        QCOMPARE(parsed.text, spoken);
        // The spoken text must keep the input's length, so every offset in it is also an offset in
        // the input.
        QCOMPARE(parsed.text.size(), input.size());
        QVERIFY(parsed.tags == tags);
    }

    // Each row gives a text, the bytes expected for Flite, and a word whose byte position must map
    // back to the word's position in the text.
    void fliteTextMapsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("word");         // a word of the text
        QTest::addColumn<QByteArray>("wordBytes"); // its form for Flite
        QTest::newRow("ascii") << "one two" << QByteArray("one two") << "two" << QByteArray("two");
        QTest::newRow("accents fold to their letters")
            << QStringLiteral("café naïve") << QByteArray("cafe naive") << QStringLiteral("naïve")
            << QByteArray("naive");
        // The combining accent after 'e' gives no byte, so "au" still maps back to its own
        // position in the text.
        QTest::newRow("decomposed accent")
            << QStringLiteral("cafe\u0301 au") << QByteArray("cafe au") << "au" << QByteArray("au");
        QTest::newRow("spelled letters")
            << QStringLiteral("Straße über") << QByteArray("Strasse uber") << QStringLiteral("über")
            << QByteArray("uber");
        QTest::newRow("typographic apostrophe and quotes")
            << QStringLiteral("“don’t” go") << QByteArray("\"don't\" go") << "go"
            << QByteArray("go");
        // One character becomes three bytes here, and the offsets of the bytes after it must still
        // map to the right characters.
        QTest::newRow("ellipsis grows, offsets still map")
            << QStringLiteral("wait… now") << QByteArray("wait... now") << "now"
            << QByteArray("now");
        QTest::newRow("emoji is two UTF-16 units")
            << QStringLiteral("\U0001F600 smile") << QByteArray("\xF0\x9F\x98\x80 smile") << "smile"
            << QByteArray("smile");
        // Control characters other than the line break are replaced by spaces.
        QTest::newRow("control characters become spaces")
            << QStringLiteral("a\u0001b\nc") << QByteArray("a b\nc") << "c" << QByteArray("c");
        QTest::newRow("CJK passes as UTF-8")
            << QStringLiteral("日本 ok") << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC ok") << "ok"
            << QByteArray("ok");
    }
    // The map is kept as runs; every byte must still find its character.
    void everyByteMapsToItsCharacter_data()
    {
        QTest::addColumn<QString>("text");
        // One offset for each output byte, plus one for the end, which equals the text's length.
        QTest::addColumn<std::vector<qsizetype>>("offsets"); // one per byte, then the end
        QTest::newRow("ascii") << QStringLiteral("ab c") << std::vector<qsizetype>{0, 1, 2, 3, 4};
        QTest::newRow("folded letter between ascii")
            << QStringLiteral("aéb") << std::vector<qsizetype>{0, 1, 2, 3};
        // The three bytes made from the ellipsis all map to character 1, and 'b' maps to 2.
        QTest::newRow("one character, several bytes")
            << QStringLiteral("a…b") << std::vector<qsizetype>{0, 1, 1, 1, 2, 3};
        // The four bytes of the two-unit character all map to its first unit, 0; 'a' then maps to
        // 2, not 1.
        QTest::newRow("two-unit character, then ascii")
            << QStringLiteral("\U0001F600ab")
            << std::vector<qsizetype>{0, 0, 0, 0, 2, 3, 4};
        // Each of the two folded letters gives two bytes, and both bytes map to that letter: 0, 0,
        // 1, 1, then the end at 2.
        QTest::newRow("spelled letters side by side")
            << QStringLiteral("ßß") << std::vector<qsizetype>{0, 0, 1, 1, 2};
        // The dropped accent at index 1 has no byte, so 'x' maps to 2 and the end to 3.
        QTest::newRow("accent dropped") << QStringLiteral("e\u0301x")
                                        << std::vector<qsizetype>{0, 2, 3};
    }
    void everyByteMapsToItsCharacter()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<qsizetype>, offsets);
        const auto mapped = MapTextForFlite(text);
        // The table must have exactly one entry per byte plus the end entry, whatever form the
        // runs take inside.
        QCOMPARE(mapped.sourceOffset.size(), offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i)
            QCOMPARE(mapped.sourceOffset[i], offsets[i]);
    }

    // Runs longer than 40 bytes are cut into pieces of at most 40 bytes with a space inserted
    // between pieces, and cuts fall only between whole characters.
    void longRunsAreCutForFlite()
    {
        // 100 letters, then a short word; a run of two-byte letters.
        const QString text =
            QString(100, QLatin1Char('x')) + QStringLiteral(" ok ") + QString(30, QChar(0x0416));
        const auto mapped = MapTextForFlite(text);
        const QList<QByteArray> words = mapped.bytes.split(' ');
        // 100 x's give pieces of 40, 40 and 20; then "ok"; then 30 two-byte letters (60 bytes)
        // give 40 and 20 bytes, so 6 words in all. Byte 41 is the first x of the second piece, so
        // it maps to character 40.
        QCOMPARE(words.size(), 6);
        QCOMPARE(words[0], QByteArray(40, 'x'));
        QCOMPARE(words[2], QByteArray(20, 'x'));
        QCOMPARE(words[3], QByteArray("ok"));
        QCOMPARE(words[4].size(), 40);
        // Joining the last two pieces must decode back to the 30 letters, which proves the cut did
        // not split a letter's bytes.
        QCOMPARE(QString::fromUtf8(words[4] + words[5]), QString(30, QChar(0x0416)));
        // Each piece maps back to where it starts in the text.
        QCOMPARE(mapped.toSource(41), 40);
        // "ok" comes after 100 x's and a space, so it starts at character 101 even though extra
        // spaces were added before it in the bytes.
        QCOMPARE(mapped.toSource(mapped.bytes.indexOf("ok")), 101);
    }

    void fliteTextMapsBack()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, word);
        QFETCH(QByteArray, wordBytes);
        const auto mapped = MapTextForFlite(text);
        QCOMPARE(mapped.bytes, bytes);
        // Checks that the table has one entry per byte plus the end entry, that it ends at the
        // text's length, and that its values never decrease.
        QCOMPARE(mapped.sourceOffset.size(), size_t(mapped.bytes.size()) + 1);
        QCOMPARE(mapped.sourceOffset.back(), text.size());
        // lastIndexOf is used in both the bytes and the text so that an earlier, similar substring
        // is not matched.
        const qsizetype at = mapped.bytes.lastIndexOf(wordBytes);
        QCOMPARE(mapped.toSource(at), text.lastIndexOf(word));
        for (size_t i = 1; i < mapped.sourceOffset.size(); ++i)
            QVERIFY(mapped.sourceOffset[i] >= mapped.sourceOffset[i - 1]);
    }
};

// Runs the test class without a GUI; the .moc include is needed because Q_OBJECT is declared in
// this .cpp file.
QTEST_GUILESS_MAIN(TestSpeech4Text)
#include "tst_speech4text.moc"
