// The band's output settings and file names: what the dialog shows for the
// stored values, and names from page titles that never leave the folder.

#include "band/host/BandOutput.h"
#include "export/settings/OutputLists.h"

#include <QJsonObject>
#include <QTest>

using namespace tw;
using namespace tw::band;

class tst_BandOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void safeFileName_data();
    void safeFileName();
    void renderPathNeedsAbsoluteFolder();
    void storedValuesAsChoices();
    void choicesFromMessage();
};

void tst_BandOutput::safeFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "News of the day" << "News of the day";
    // Each slash and backslash becomes an underscore and leading dots are dropped: ../../x becomes
    // .._.._x, then _.._x.
    QTest::newRow("parent folders") << "../../x" << "_.._x";
    // Nothing is left once the dots go, so the fallback name is used, as for empty and blank
    // titles.
    QTest::newRow("dot dot") << ".." << "Untitled";
    QTest::newRow("hidden") << ".profile" << "profile";
    QTest::newRow("absolute") << "/etc/passwd" << "_etc_passwd";
    QTest::newRow("backslash") << "a\\b" << "a_b";
    // Each control character, tab, newline and DEL alike, becomes one underscore.
    QTest::newRow("control characters") << "a\tb\nc\x7f" << "a_b_c_";
    QTest::newRow("empty") << "" << "Untitled";
    QTest::newRow("blanks") << "   " << "Untitled";
    // Characters outside ASCII pass through unchanged.
    QTest::newRow("unicode kept") << QStringLiteral("Grüße \u4e2d\U0001F600") << QStringLiteral("Grüße \u4e2d\U0001F600");
}

void tst_BandOutput::safeFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(tw::band::safeFileName(title), name);
}

void tst_BandOutput::renderPathNeedsAbsoluteFolder()
{
    // The folder's trailing slash is not doubled, the title is made safe (../x gives _x), and the
    // extension follows the format.
    QCOMPARE(renderPath(QStringLiteral("/tmp/out/"), QStringLiteral("../x"), output::OutputFormat::Mp3),
             QStringLiteral("/tmp/out/_x.mp3"));
    // A relative or empty folder yields no path at all.
    QCOMPARE(renderPath(QStringLiteral("relative"), QStringLiteral("x"), output::OutputFormat::Wav), QString());
    QCOMPARE(renderPath(QString(), QStringLiteral("x"), output::OutputFormat::Wav), QString());
    // A long title is cut between characters, within the name limit.
    const QString name = tw::band::safeFileName(QStringLiteral("\U0001F600").repeated(100));
    // 100 copies of a four-byte character make 400 UTF-8 bytes. The name is cut to at most 200,
    // never between the two halves of a surrogate pair.
    QVERIFY(name.toUtf8().size() <= 200);
    QVERIFY(!name.back().isHighSurrogate());
}

void tst_BandOutput::storedValuesAsChoices()
{
    handoff::OutputRecord absent; // 0;-1;-1;-1;-1;-1;;
    // With nothing stored, each field falls back to a default: the WAV quality to the voice's own
    // format and the folder to the one passed in.
    const auto defaults = choicesFromRecord(absent, output::kVoiceOwnWavFormat, QStringLiteral("/docs"));
    QCOMPARE(defaults.format, 0);
    QCOMPARE(defaults.wavQuality, output::kVoiceOwnWavQuality);
    QCOMPARE(defaults.speed, output::kDefaultWriteSpeed);
    QCOMPARE(defaults.frequency, output::kDefaultFrequencyPosition);
    QCOMPARE(defaults.bitrate, output::kDefaultBitratePosition);
    QCOMPARE(defaults.channel, 0);
    QCOMPARE(defaults.folder, QStringLiteral("/docs"));
    // Stored as the dialog stores: positions, and the listed numbers.
    handoff::OutputRecord stored;
    // Frequency and bitrate are stored as the listed numbers, not as positions. They come back as
    // positions whose list entries read 22050 and 64.
    stored.numbers = {1, 3, 2, 22050, 64, 1};
    stored.folder = QStringLiteral("/music");
    const auto choices = choicesFromRecord(stored, std::nullopt, QStringLiteral("/docs"));
    QCOMPARE(choices.wavQuality, -1); // no eSpeak NG voice: no list
    QCOMPARE(output::frequencyNames().at(choices.frequency), QStringLiteral("22050"));
    QCOMPARE(output::bitrateNames().at(choices.bitrate), QStringLiteral("64"));
    // With no voice format the WAV quality goes back as -1, and the other numbers are stored as
    // they came.
    QCOMPARE(recordFromChoices(choices).numbers, (std::array<int, 6>{1, -1, 2, 22050, 64, 1}));
}

void tst_BandOutput::choicesFromMessage()
{
    const output::OutputChoices base;
    // An empty message is accepted and leaves the base unchanged.
    QVERIFY(choicesFromJson({}, base).has_value());
    // An out-of-range position, a fraction or a wrong JSON type each rejects the whole message.
    QVERIFY(!choicesFromJson({{QStringLiteral("freq"), 99}}, base));
    QVERIFY(!choicesFromJson({{QStringLiteral("channel"), 1.5}}, base));
    QVERIFY(!choicesFromJson({{QStringLiteral("format"), QStringLiteral("1")}}, base));
    QVERIFY(!choicesFromJson({{QStringLiteral("folder"), 3}}, base));
    const auto chosen = choicesFromJson({{QStringLiteral("format"), 1}, {QStringLiteral("folder"), QStringLiteral("/x")}}, base);
    QVERIFY(chosen);
    QCOMPARE(chosen->format, 1);
    QCOMPARE(chosen->folder, QStringLiteral("/x"));
    // Fields the message leaves out keep the base's values.
    QCOMPARE(chosen->speed, base.speed);
}

QTEST_GUILESS_MAIN(tst_BandOutput)
#include "tst_bandoutput.moc"
