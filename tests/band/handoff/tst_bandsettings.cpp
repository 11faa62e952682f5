// The band's settings as both programs use them: which writers may create
// a missing section, and the field-by-field store of a received record.

#include "band/handoff/BandSettings.h"

#include <QFile>
#include <QSettings>
#include <QTest>

using namespace tw::band;
using tw::handoff::OutputRecord;

class tst_BandSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void defaultsWhenAbsent();
    void openOnlyWritersNeedTheSection();
    void recordStoredFieldByField_data();
    void recordStoredFieldByField();
};

// Runs before every test function. It clears the native user-scope store under these names and
// syncs it, so each test starts with neither section present.
void tst_BandSettings::init()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varrow"),
                    QStringLiteral("Bandlet"));
    store.clear();
    store.sync();
}

// An OpenOnly read of a missing section returns defaults without creating it. A Create read
// creates the section and returns the same defaults.
void tst_BandSettings::defaultsWhenAbsent()
{
    BandSettings settings;
    QCOMPARE(settings.currentEngine(KeyAccess::OpenOnly), QString());
    QCOMPARE(settings.output(KeyAccess::OpenOnly), OutputRecord{});
    QVERIFY(!settings.sectionExists(kBandOutputSection));
    // Creating the sections changes nothing a reader sees.
    QCOMPARE(settings.output(KeyAccess::Create), OutputRecord{});
    QCOMPARE(settings.currentEngine(KeyAccess::Create), QString());
    // Both sections exist only after both Create reads.
    QVERIFY(settings.sectionExists(kBandOutputSection));
    QVERIFY(settings.sectionExists(kBandOptionSection));
}

// While a section is missing, OpenOnly writers fail and store nothing. Once a Create writer has
// made the section, an OpenOnly writer succeeds.
void tst_BandSettings::openOnlyWritersNeedTheSection()
{
    BandSettings settings;
    OutputRecord record;
    record.numbers = {1, 3, 2, 44100, 128, 1};
    record.folder = QStringLiteral("/tmp/out");
    QVERIFY(!settings.setCurrentEngine(QStringLiteral("kal (SAPI4)"), KeyAccess::OpenOnly));
    QVERIFY(!settings.setOutput(record, KeyAccess::OpenOnly));
    // A complete seven-field record still stores 0 fields while the output section is absent.
    QCOMPARE(settings.storeOutputRecord(QStringLiteral("1;2;3;4;5;6;/x;")), 0);
    QCOMPARE(settings.currentEngine(KeyAccess::OpenOnly), QString());
    QCOMPARE(settings.output(KeyAccess::OpenOnly), OutputRecord{});

    QVERIFY(settings.setCurrentEngine(QStringLiteral("kal (SAPI4)"), KeyAccess::Create));
    QVERIFY(settings.setOutput(record, KeyAccess::Create));
    QCOMPARE(settings.currentEngine(KeyAccess::OpenOnly), QStringLiteral("kal (SAPI4)"));
    QCOMPARE(settings.output(KeyAccess::OpenOnly), record);
    // The option section now exists, so this OpenOnly write replaces the earlier engine.
    QVERIFY(settings.setCurrentEngine(QStringLiteral("English (SAPI5)"), KeyAccess::OpenOnly));
    QCOMPARE(settings.currentEngine(KeyAccess::OpenOnly), QStringLiteral("English (SAPI5)"));
}

// "written" counts the fields stored; every field after them keeps its earlier value. For example,
// in "1;5;2;22050" the 22050 has no closing semicolon, so 3 fields are stored and the numbers
// become 1,5,2,9,9,9. An empty folder in the last row is stored and replaces "/old".
void tst_BandSettings::recordStoredFieldByField_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("written");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("folder");
    QTest::newRow("whole") << "1;5;2;22050;64;1;/a;" << 7 << QList<int>{1, 5, 2, 22050, 64, 1} << "/a";
    QTest::newRow("folder cut at its semicolon")
        << "1;5;2;22050;64;1;/a;b;" << 7 << QList<int>{1, 5, 2, 22050, 64, 1} << "/a";
    QTest::newRow("stops before Freq") << "1;5;2;22050" << 3 << QList<int>{1, 5, 2, 9, 9, 9} << "/old";
    QTest::newRow("empty") << "" << 0 << QList<int>{9, 9, 9, 9, 9, 9} << "/old";
    QTest::newRow("negative") << "-1;-1;-1;-1;-1;-1;;" << 7 << QList<int>{-1, -1, -1, -1, -1, -1} << "";
}

void tst_BandSettings::recordStoredFieldByField()
{
    QFETCH(QString, record);
    QFETCH(int, written);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, folder);
    BandSettings settings;
    OutputRecord before;
    before.numbers = {9, 9, 9, 9, 9, 9};
    before.folder = QStringLiteral("/old");
    // Seeding with 9s and "/old" makes unchanged fields visible. Create also makes the section
    // that storeOutputRecord needs in order to write.
    QVERIFY(settings.setOutput(before, KeyAccess::Create));
    QCOMPARE(settings.storeOutputRecord(record), written);
    const OutputRecord after = settings.output(KeyAccess::OpenOnly);
    // The numbers are copied into a QList through their iterators, to compare with the column's
    // type.
    QCOMPARE(QList<int>(after.numbers.begin(), after.numbers.end()), numbers);
    QCOMPARE(after.folder, folder);
}

QTEST_GUILESS_MAIN(tst_BandSettings)
#include "tst_bandsettings.moc"
