/*
 * Tests the Profile settings store, whose writers and readers work by section and entry. Integer
 * and text values written through it must read back unchanged. Missing, wrong-typed, unreadable or
 * corrupt stored values must read as the caller's default, and a file holding a serialised value
 * or a FIFO in its place must make reads give defaults and writes fail without changing the file.
 * Helpers write the backing store directly, either as raw bytes or through a separate QSettings,
 * so the profile meets values it never wrote itself.
 */
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>

using tw::IntSetting;
using tw::Profile;
using tw::StringSetting;
namespace setting = tw::setting;

// Lets pointers to the setting descriptors travel through QTest data columns, which need a
// registered metatype for each column type.
Q_DECLARE_METATYPE(const IntSetting*)
Q_DECLARE_METATYPE(const StringSetting*)

class TestProfile : public QObject
{
    Q_OBJECT

private:
    // Stores a value of any type under a key, bypassing the profile's writers.
    static void storeRaw(const QString& section, const QString& entry, const QVariant& value)
    {
        // Uses the same format, scope, organisation and application names as Profile, so the
        // wrong-typed value is stored where the profile looks. The QSettings object writes it out
        // when it is destroyed at the end of this function.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, Profile::kOrganisation,
                        Profile::kApplication);
        // Joins section and entry into one QSettings key path; both callers pass sections from
        // their data rows, none of them empty.
        store.setValue(section + QLatin1Char('/') + entry, value);
    }

    // Replaces the profile's file with exact bytes, so a test can present text the profile's
    // writers would never produce. A QVERIFY inside a helper returns only from the helper, not
    // from the calling test.
    void writeRawFile(const QByteArray& contents)
    {
        // The temporary Profile is used only for its file name and is destroyed before the file is
        // opened.
        QFile file(Profile().fileName());
        // Truncate drops any longer earlier contents, so the file holds exactly the given bytes.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

private Q_SLOTS:
    // QTest runs this before each test function and before each of its data rows, so every case
    // starts with no stored file and reads fall back to defaults.
    void init() { QFile::remove(Profile().fileName()); }

    // Rows cover a section with a space, the empty section for root-level keys, a negative number,
    // 0xFFFFFF, and a group literally named General, which QSettings' INI format treats specially.
    // They also cover text with a slash, equals sign and semicolon, and a comma list that the
    // writer must quote to keep it one text.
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
    // The text goes under entry plus "S" so it does not overwrite the integer just written. The
    // defaults 12345 and "?" appear in no row, so a read that misses the stored value shows up as
    // a mismatch.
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

    // Traced rows: "sixty" gives 42 as an int but "sixty" as text, and 99999999999 does not fit in
    // 32 bits, so it also gives 42. 4294967295 is the 32-bit all-ones pattern and must read as -1.
    // "a, b" parses as a two-item list, so the text read gives "dflt". The corrupt file gives both
    // defaults.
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
    // Both reads use the same key, so a row shows how one stored value reads as an int and as text
    // through a fresh Profile.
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

    // Qt rebuilds "@Variant(...)" and "@DateTime(...)" values from binary
    // data and trusts the lengths inside: the first row made it ask for
    // gigabytes. The program never writes such values, so a file holding
    // one, in whatever spelling the reader accepts, is left alone: reads
    // give the defaults, writes fail, the file keeps its bytes.
    void serialisedValueLeavesTheStoreAlone_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("usable");
        // Each row starts with a readable Interval=5, so whether the file is usable shows as a
        // read of 5 or of the default 42.
        const QByteArray head("[Alarm]\nInterval=5\n");
        QTest::newRow("forged length") << head + "Bi=@Variant(\\0\\0\\0\\=12x7)\n" << false;
        QTest::newRow("date and time") << head + "At=@DateTime(\\0\\0\\0\\x10)\n" << false;
        QTest::newRow("at sign as a hex escape") << head + "Bi=\\x40Variant(\\0)\n" << false;
        QTest::newRow("at sign as an octal escape") << head + "Bi=\\100Variant(\\0)\n" << false;
        QTest::newRow("hex escape past 16 bits") << head + "Bi=\\x10040Variant(\\0)\n" << false;
        QTest::newRow("split by quotes") << head + "Bi=\"@Var\"iant(\\0)\n" << false;
        QTest::newRow("continued line") << head + "Bi=\\\n@Variant(\\0)\n" << false;
        QTest::newRow("item of a list") << head + "Bi=a, @Variant(\\0)\n" << false;
        QTest::newRow("in another section") << head + "[Font]\nFace= @Variant(\\0)\n" << false;
        // A doubled at sign is the INI escape for a literal one, so the value is plain text and
        // the file stays usable.
        QTest::newRow("escaped at sign is text") << head + "Bi=@@Variant(\\0)\n" << true;
        QTest::newRow("inside a text") << head + "Bi=see @Variant(x)\n" << true;
        // The row expects a marker that follows a semicolon not to count.
        QTest::newRow("after a comment mark") << head + "Bi=a;@Variant(x)\n" << true;
        // Among these rows, only @ByteArray(...) is accepted as a typed value.
        QTest::newRow("byte array") << head + "Bi=@ByteArray(abc)\n" << true;
    }
    // For an unusable file, every way in is checked. The read gives 42, not 5, SectionExists
    // denies even [Alarm], and both a direct write and a committed batch of writes fail.
    void serialisedValueLeavesTheStoreAlone()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, usable);
        writeRawFile(file);
        Profile profile;
        QCOMPARE(profile.GetProfileInt(QStringLiteral("Alarm"), QStringLiteral("Interval"), 42),
                 usable ? 5 : 42);
        QCOMPARE(profile.SectionExists(QStringLiteral("Alarm")), usable);
        QCOMPARE(profile.WriteProfileInt(QStringLiteral("Alarm"), QStringLiteral("Other"), 7), usable);
        // Writes gathered in a ProfileWrites batch report their outcome through commit.
        tw::ProfileWrites writes(profile);
        writes.WriteProfileInt(QStringLiteral("Alarm"), QStringLiteral("Third"), 8);
        QCOMPARE(writes.commit(), usable);
        // Only an unusable file is compared byte for byte; a usable one is legitimately rewritten
        // by the two writes above.
        if (!usable) {
            QFile stored(profile.fileName());
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), file);
        }
    }

    // A FIFO in place of the file would block QSettings for ever: every
    // way in, the batch of writes included, gives up at once.
    void fifoInPlaceOfTheFileIsLeftAlone()
    {
        // mkfifo takes the path in the local 8-bit encoding that QFile::encodeName gives.
        const QByteArray path = QFile::encodeName(Profile().fileName());
        // init has just removed any earlier file, so mkfifo can create the name; 0600 gives read
        // and write to the owner only.
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        Profile profile;
        QCOMPARE(profile.GetProfileInt(QStringLiteral("Alarm"), QStringLiteral("Interval"), 42), 42);
        QVERIFY(!profile.WriteProfileString(QStringLiteral("Alarm"), QStringLiteral("AfterText"),
                                            QStringLiteral("x")));
        QVERIFY(!profile.SectionExists(QStringLiteral("Alarm")));
        // IsWritable also reports false, so callers can learn in advance that writes will fail.
        QVERIFY(!profile.IsWritable());
        tw::ProfileWrites writes(profile);
        writes.WriteProfileInt(QStringLiteral("Alarm"), QStringLiteral("Interval"), 5);
        QVERIFY(!writes.commit());
        // isFile is false for a FIFO, so this shows that no write replaced it with a regular file.
        QFileInfo info(Profile().fileName());
        QVERIFY(!info.isFile());
    }

    // With only the owner's write bit set, the file cannot be read, and the read must give the
    // default 60 rather than the stored 5.
    void unreadableFileGivesDefaults()
    {
        // root bypasses permission checks, so the read would give 5 and the test would prove
        // nothing.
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
        // [%General] is how QSettings' INI format spells a group named General, since a plain
        // [General] section holds root-level keys. The file is rewritten directly between two
        // reads through the same Profile object.
        writeRawFile("[%General]\nReadNextDoc=0\n");
        QCOMPARE(profile.GetProfileInt(QStringLiteral("General"), QStringLiteral("ReadNextDoc"), 1),
                 0);
    }

    // A Profile built with the band application name has its own file, so a value written there
    // must not reach the main profile, which reads the empty default for that key.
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

    // Each setting names its key and the default its readers have always
    // used; a missing or wrong-typed value reads as that default, and a
    // stored one is read from that key.
    void intSettingDefaults_data()
    {
        QTest::addColumn<const IntSetting*>("setting");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("expected");
        // addRow names each row "section/entry"; the setting goes in by address, as the declared
        // pointer metatype requires.
        const auto row = [](const IntSetting& s, const char* section, const char* entry, int d) {
            QTest::addRow("%s/%s", section, entry) << &s << section << entry << d;
        };
        row(setting::option::SpeakType, "Option", "SpeakType", 0);
        row(setting::clipboard::Watch, "Clipboard", "Watch", 1);
        row(setting::clipboard::IgnoreText, "Clipboard", "IgnoreText", 10);
        row(setting::clipboard::IgnoreChanged, "Clipboard", "IgnoreChanged", 1);
        row(setting::clipboard::IfPrompt, "Clipboard", "IfPrompt", 1);
        row(setting::clipboard::PromptSecond, "Clipboard", "PromptSecond", 10);
        row(setting::clipboard::Action, "Clipboard", "Action", 0);
        row(setting::alarm::EnableAlarm, "Alarm", "EnableAlarm", 1);
        row(setting::alarm::Interval, "Alarm", "Interval", 60);
        row(setting::alarm::EnablePlayWav, "Alarm", "EnablePlayWav", 1);
        row(setting::alarm::EnablePopup, "Alarm", "EnablePopup", 1);
        row(setting::font::FontSize, "Font", "FontSize", 120);
        row(setting::font::Height, "Font", "Height", -16);
        row(setting::font::Underline, "Font", "Underline", 0);
        row(setting::font::Italic, "Font", "Italic", 0);
        row(setting::font::Bold, "Font", "Bold", 0);
        row(setting::font::StrikeOut, "Font", "StrikeOut", 0);
        row(setting::font::FontColor, "Font", "FontColor", 0);
        row(setting::font::CharSet, "Font", "CharSet", 0);
        row(setting::editor::Highlite, "Editor", "Highlite", 1);
        row(setting::editor::BackColor, "Editor", "BackColor", 0xFFFFFF);
        row(setting::general::Login, "General", "Login", 1);
        row(setting::general::ReadNextDoc, "General", "ReadNextDoc", 1);
        row(setting::general::ResidesTray, "General", "ResidesTray", 1);
        row(setting::general::IgnoreCharacters, "General", "IgnoreCharacters", 0);
        row(setting::sysoption::OptionTab, "SysOption", "OptionTab", 0);
        row(setting::output::Format, "Output", "Format", 0);
        row(setting::output::WAV, "Output", "WAV", -1);
        row(setting::output::Speed, "Output", "Speed", -1);
        row(setting::output::Freq, "Output", "Freq", 44100);
        row(setting::output::Bitrate, "Output", "Bitrate", 128);
        row(setting::output::Channel, "Output", "Channel", 0);
        row(setting::mp3::bOriginal, "Mp3 Option", "bOriginal", 0);
        row(setting::mp3::bCRC, "Mp3 Option", "bCRC", 0);
        row(setting::mp3::bCopyright, "Mp3 Option", "bCopyright", 0);
        row(setting::mp3::bEnableVBR, "Mp3 Option", "bEnableVBR", 0);
        row(setting::mp3::nVBRQuality, "Mp3 Option", "nVBRQuality", 5);
    }
    // First checks that the descriptor's section and entry match the row. It then reads the
    // default with nothing stored, with text stored and with a list stored, and finally writes
    // default plus 7. For example, Freq must read 44107, which shows the value comes from the key
    // and not from a constant.
    void intSettingDefaults()
    {
        QFETCH(const IntSetting*, setting);
        QFETCH(QString, section);
        QFETCH(QString, entry);
        QFETCH(int, expected);
        QCOMPARE(setting->section, section);
        QCOMPARE(setting->entry, entry);
        // Read and WriteProfileInt are both called on a const Profile.
        const Profile profile;
        QCOMPARE(profile.Read(*setting), expected);
        storeRaw(section, entry, QStringLiteral("not a number"));
        QCOMPARE(profile.Read(*setting), expected);
        storeRaw(section, entry, QStringList{QStringLiteral("1"), QStringLiteral("2")});
        QCOMPARE(profile.Read(*setting), expected);
        QVERIFY(profile.WriteProfileInt(section, entry, expected + 7));
        QCOMPARE(profile.Read(*setting), expected + 7);
    }

    void stringSettingDefaults_data()
    {
        QTest::addColumn<const StringSetting*>("setting");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected");
        // Defaults are given as UTF-8 and converted, so an empty default becomes an empty QString.
        const auto row = [](const StringSetting& s, const char* section, const char* entry,
                            const char* d) {
            QTest::addRow("%s/%s", section, entry)
                << &s << section << entry << QString::fromUtf8(d);
        };
        row(setting::engine::Option, "Current Engine", "Option", "");
        row(setting::alarm::AlarmText1, "Alarm", "AlarmText1", "The time is");
        row(setting::alarm::AlarmText2, "Alarm", "AlarmText2", "o'clock");
        row(setting::alarm::AlarmText3, "Alarm", "AlarmText3", "Minute");
        row(setting::alarm::WavFile, "Alarm", "WavFile", "");
        row(setting::alarm::AfterText, "Alarm", "AfterText", "");
        row(setting::font::FaceName, "Font", "FaceName", "Verdana");
        row(setting::general::IgnoreCharText, "General", "IgnoreCharText", "");
        row(setting::output::Folder, "Output", "Folder", "");
    }
    // Text version: a stored list reads as the default, and a stored text reads back. Storing an
    // empty text must override even a non-empty default; for example, FaceName then reads ""
    // instead of "Verdana".
    void stringSettingDefaults()
    {
        QFETCH(const StringSetting*, setting);
        QFETCH(QString, section);
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        QCOMPARE(setting->section, section);
        QCOMPARE(setting->entry, entry);
        const Profile profile;
        QCOMPARE(profile.Read(*setting), expected);
        storeRaw(section, entry, QStringList{QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(profile.Read(*setting), expected);
        QVERIFY(profile.WriteProfileString(section, entry, QStringLiteral("stored")));
        QCOMPARE(profile.Read(*setting), QStringLiteral("stored"));
        // An empty text is a value, not a missing one.
        QVERIFY(profile.WriteProfileString(section, entry, QString()));
        QCOMPARE(profile.Read(*setting), QString());
    }
};

// A QCoreApplication is enough here; no GUI objects are used.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
