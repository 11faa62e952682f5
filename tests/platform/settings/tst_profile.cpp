#include "platform/settings/Profile.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

using tw::Profile;

class TestProfile : public QObject
{
    Q_OBJECT

private:
    void writeRawFile(const QByteArray& contents)
    {
        QFile file(Profile().fileName());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

private Q_SLOTS:
    void init() { QFile::remove(Profile().fileName()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain section") << "Clipboard" << "Watch" << 0 << "x";
        QTest::newRow("section with a space") << "Current Engine" << "Option" << 7 << "Kal (SAPI4)";
        QTest::newRow("root") << "" << "CoolMenuEnable" << 1 << "y";
        QTest::newRow("negative") << "Font" << "Height" << -16 << "Verdana";
        QTest::newRow("colour white") << "Editor" << "BackColor" << 0xFFFFFF << "";
        QTest::newRow("group called General") << "General" << "Login" << 1 << "a, b, c";
        QTest::newRow("text with slash and equals") << "Output" << "Folder" << 3
                                                    << "/home/u/My Documents/a=b;c";
    }
    void roundTrip()
    {
        QFETCH(QString, section);
        QFETCH(QString, entry);
        QFETCH(int, number);
        QFETCH(QString, text);
        Profile profile;
        QVERIFY(profile.WriteProfileInt(section, entry, number));
        QCOMPARE(profile.GetProfileInt(section, entry, 12345), number);
        QVERIFY(profile.WriteProfileString(section, entry + QStringLiteral("S"), text));
        QCOMPARE(profile.GetProfileString(section, entry + QStringLiteral("S"), QStringLiteral("?")),
                 text);
    }

    void missingAndWrongTypeReadAsDefault_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("expectedInt");
        QTest::addColumn<QString>("expectedString");
        QTest::newRow("missing") << QByteArray("[Alarm]\nOther=1\n") << 42 << "dflt";
        QTest::newRow("text where a number is asked")
            << QByteArray("[Alarm]\nInterval=sixty\n") << 42 << "sixty";
        QTest::newRow("number beyond 32 bits")
            << QByteArray("[Alarm]\nInterval=99999999999\n") << 42 << "99999999999";
        QTest::newRow("32-bit pattern reads signed")
            << QByteArray("[Alarm]\nInterval=4294967295\n") << -1 << "4294967295";
        QTest::newRow("list where text is asked")
            << QByteArray("[Alarm]\nInterval=a, b\n") << 42 << "dflt";
        QTest::newRow("corrupt file") << QByteArray("\x01\x02[[[\xff\n=\n") << 42 << "dflt";
    }
    void missingAndWrongTypeReadAsDefault()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, expectedInt);
        QFETCH(QString, expectedString);
        writeRawFile(file);
        Profile profile;
        QCOMPARE(profile.GetProfileInt(QStringLiteral("Alarm"), QStringLiteral("Interval"), 42),
                 expectedInt);
        QCOMPARE(profile.GetProfileString(QStringLiteral("Alarm"), QStringLiteral("Interval"),
                                          QStringLiteral("dflt")),
                 expectedString);
    }

    void unreadableFileGivesDefaults()
    {
        if (geteuid() == 0)
            QSKIP("root reads files whatever their mode");
        writeRawFile("[Alarm]\nInterval=5\n");
        QFile::setPermissions(Profile().fileName(), QFileDevice::WriteOwner);
        QCOMPARE(Profile().GetProfileInt(QStringLiteral("Alarm"), QStringLiteral("Interval"), 60),
                 60);
    }

    // Another process's write must be seen at the next read, with no restart.
    void readSeesOtherProcessWrites()
    {
        Profile profile;
        QCOMPARE(profile.GetProfileInt(QStringLiteral("General"), QStringLiteral("ReadNextDoc"), 1),
                 1);
        writeRawFile("[%General]\nReadNextDoc=0\n");
        QCOMPARE(profile.GetProfileInt(QStringLiteral("General"), QStringLiteral("ReadNextDoc"), 1),
                 0);
    }

    void bandProfileIsSeparate()
    {
        Profile main;
        Profile band(Profile::kOrganisation, Profile::kBandApplication);
        QVERIFY(main.fileName() != band.fileName());
        QVERIFY(band.fileName().endsWith(QStringLiteral("Varrow/Bandlet.conf")));
        band.WriteProfileString(QStringLiteral("Option"), QStringLiteral("Voice"), QStringLiteral("v"));
        QCOMPARE(main.GetProfileString(QStringLiteral("Option"), QStringLiteral("Voice"), QString()),
                 QString());
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
