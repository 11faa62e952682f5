/*
 * Checks how SAPI4 and SAPI5 voices get their display labels and how a saved label is found again.
 * Sapi4Label picks the speaker or the mode name and appends the marker; IsSapi4Label recognises a
 * label by that marker at the end; FindSavedVoice turns a saved label into an index in the
 * catalogue and falls back to the first entry.
 */
#include "speech/core/VoiceCatalogue.h"

#include <QTest>

using tw::VoiceCatalogue;

class TestVoiceCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sapi4Labels_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<bool>("anyWord");
        QTest::addColumn<QString>("label");
        // A mode starting with "Adult " uses the speaker's name; any other mode uses its own name.
        QTest::newRow("adult mode by speaker") << "Adult Male #1" << "Kal" << true << "Kal (SAPI4)";
        QTest::newRow("other mode by name") << "Robot" << "Kal" << true << "Robot (SAPI4)";
        // The "Adult " prefix is matched with its case and its trailing space, so "adult male" and
        // "Adultish" keep the mode name.
        QTest::newRow("prefix is case-sensitive") << "adult male" << "Kal" << true
                                                  << "adult male (SAPI4)";
        QTest::newRow("prefix needs the space") << "Adultish" << "Kal" << true
                                                << "Adultish (SAPI4)";
        // When anyWord is false, the mode name is used even though it starts with "Adult ", the
        // speaker "Awb" is ignored, and a warning is placed before the marker.
        QTest::newRow("limited domain, whatever its name")
            << "Adult Time" << "Awb" << false
            << "Adult Time (Can only speak specific words!) (SAPI4)";
    }
    void sapi4Labels()
    {
        QFETCH(QString, mode);
        QFETCH(QString, speaker);
        QFETCH(bool, anyWord);
        QFETCH(QString, label);
        QCOMPARE(tw::Sapi4Label(mode, speaker, anyWord), label);
        // Every label this builder produces must be recognised again as SAPI4.
        QVERIFY(tw::IsSapi4Label(label));
    }

    void kindFromLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("sapi4");
        QTest::newRow("kind 5") << tw::Sapi5Label(QStringLiteral("English (America)")) << false;
        QTest::newRow("kind 4") << "Kal (SAPI4)" << true;
        // The marker counts only at the end of the label, so a leading "(SAPI4)" does not make a
        // SAPI4 label.
        QTest::newRow("suffix elsewhere") << "(SAPI4) voice" << false;
        QTest::newRow("empty") << "" << false;
    }
    void kindFromLabel()
    {
        QFETCH(QString, label);
        QFETCH(bool, sapi4);
        QCOMPARE(tw::IsSapi4Label(label), sapi4);
    }

    void savedVoice_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("index");
        // The labels are compared without regard to case, so both spellings find index 2.
        QTest::newRow("exact") << "English (America) (SAPI5)" << 2;
        QTest::newRow("other letter case") << "english (america) (sapi5)" << 2;
        // An empty or unknown saved label does not fail but selects index 0.
        QTest::newRow("empty selects the first") << "" << 0;
        QTest::newRow("unknown selects the first") << "Gone (SAPI5)" << 0;
    }
    void savedVoice()
    {
        QFETCH(QString, saved);
        QFETCH(int, index);
        const VoiceCatalogue catalogue = {
            {QStringLiteral("Kal (SAPI4)"), {}, QByteArray(16, 1)},
            {QStringLiteral("Afrikaans (SAPI5)"), QStringLiteral("gmw/af"), {}},
            {QStringLiteral("English (America) (SAPI5)"), QStringLiteral("gmw/en-US"), {}},
        };
        QCOMPARE(tw::FindSavedVoice(catalogue, saved), index);
    }

    // With an empty catalogue there is no first entry to fall back to, so the result is -1.
    void emptyCatalogue() { QCOMPARE(tw::FindSavedVoice({}, QStringLiteral("x")), -1); }
};

QTEST_GUILESS_MAIN(TestVoiceCatalogue)
#include "tst_voicecatalogue.moc"
