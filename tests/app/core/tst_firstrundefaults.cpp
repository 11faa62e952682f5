/*
 * Checks what WriteFirstRunDefaults does to the stored profile: it fills in every missing key with
 * its default, replaces some stored values while keeping others, and returns the stored SpeakType,
 * or 0 when that is out of range. Because init deletes the profile file before each row, every row
 * starts with no profile. Results are read back through Profile and through a QSettings store
 * opened with the Profile's organisation and application names. One test watches the profile
 * folder with inotify to count how many times the store file is replaced.
 */
#include "app/core/FirstRunDefaults.h"
#include "platform/settings/Profile.h"

#include <QFile>
#include <QSettings>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using tw::Profile;

class TestFirstRunDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(Profile().fileName()); }

    void emptyProfileGetsEveryKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Keys are "Section/Entry" as QSettings names them, and every value is compared as text.
        const char* table[][2] = {
            {"Clipboard/Watch", "1"},         {"Clipboard/IgnoreText", "10"},
            {"Clipboard/IgnoreChanged", "1"}, {"Clipboard/IfPrompt", "1"},
            {"Clipboard/PromptSecond", "10"}, {"Clipboard/Action", "0"},
            {"Alarm/EnableAlarm", "1"},       {"Alarm/Interval", "60"},
            {"Alarm/AlarmText1", "The time is"}, {"Alarm/AlarmText2", "o'clock"},
            {"Alarm/AlarmText3", "Minute"},   {"Alarm/EnablePlayWav", "1"},
            {"Alarm/AfterText", ""},          {"Alarm/EnablePopup", "1"},
            {"Font/FontSize", "120"},         {"Font/Height", "-16"},
            {"Font/Underline", "0"},          {"Font/Italic", "0"},
            {"Font/Bold", "0"},               {"Font/StrikeOut", "0"},
            {"Font/FontColor", "0"},          {"Font/CharSet", "0"},
            {"Font/FaceName", "Verdana"},     {"Option/SpeakType", "0"},
        };
        for (const auto& row : table)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }
    void emptyProfileGetsEveryKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // With no stored SpeakType the returned value is 0.
        QCOMPARE(tw::WriteFirstRunDefaults(Profile()), 0);
        // Opens the same store by name, apart from any Profile object, so that what the call wrote
        // is read from the file itself.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, Profile::kOrganisation,
                        Profile::kApplication);
        QVERIFY2(store.contains(key), qPrintable(key));
        QCOMPARE(store.value(key).toString(), value);
    }

    // A fresh profile is written once, not once per key: each rewrite of
    // the store is a synced temporary file renamed over the old one.
    void freshProfileIsWrittenOnce()
    {
        const QFileInfo store(Profile().fileName());
        QDir().mkpath(store.absolutePath());
        // Non-blocking, so the read loop ends once the queue is empty instead of waiting for
        // further events.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        // A rename over the store file raises IN_MOVED_TO and a direct creation raises IN_CREATE,
        // both carrying the store's name. Temporary files have other names and are not counted, so
        // one write gives 1 and a write per key would give more.
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(store.absolutePath()).constData(),
                                  IN_MOVED_TO | IN_CREATE) >= 0);
        tw::WriteFirstRunDefaults(Profile());
        int replaced = 0;
        // Events have variable length, a header followed by len bytes of name, so the buffer is
        // aligned for the header and walked by hand.
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // len is 0 for events on the watched folder itself, which carry no name.
                if (event->len > 0 && QFile::decodeName(event->name) == store.fileName())
                    ++replaced;
                p += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watch);
        QCOMPARE(replaced, 1);
    }

    void wavFileNamesTheAlarmSound()
    {
        tw::WriteFirstRunDefaults(Profile());
        const QString wav =
            Profile().GetProfileString(QStringLiteral("Alarm"), QStringLiteral("WavFile"), QString());
        // Only the ending is checked; the folder part of the WAV path is not.
        QVERIFY2(wav.endsWith(QStringLiteral("/ringout.wav")), qPrintable(wav));
    }

    // Some stored values count as missing and are replaced; others are kept.
    void storedValues_data()
    {
        // Rows show which stored values count as missing: empty text, Watch -1, a FontSize or
        // Height of 0, CharSet 255 or 511, and an Interval that is not a number. Own text, Watch
        // 0, CharSet 238 and SpeakType 2 are kept.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty AlarmText1 restored") << "Alarm" << "AlarmText1" << "" << "The time is";
        QTest::newRow("own AlarmText1 kept") << "Alarm" << "AlarmText1" << "It is" << "It is";
        QTest::newRow("Watch 0 kept") << "Clipboard" << "Watch" << "0" << "0";
        QTest::newRow("Watch -1 replaced") << "Clipboard" << "Watch" << "-1" << "1";
        QTest::newRow("FontSize 0 replaced") << "Font" << "FontSize" << "0" << "120";
        QTest::newRow("Height 0 replaced") << "Font" << "Height" << "0" << "-16";
        QTest::newRow("CharSet 255 replaced") << "Font" << "CharSet" << "255" << "0";
        QTest::newRow("CharSet 511 replaced") << "Font" << "CharSet" << "511" << "0";
        QTest::newRow("CharSet 238 kept") << "Font" << "CharSet" << "238" << "238";
        QTest::newRow("Interval text replaced") << "Alarm" << "Interval" << "soon" << "60";
        QTest::newRow("SpeakType 2 kept") << "Option" << "SpeakType" << "2" << "2";
    }
    void storedValues()
    {
        QFETCH(QString, section);
        QFETCH(QString, entry);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        Profile().WriteProfileString(section, entry, stored);
        tw::WriteFirstRunDefaults(Profile());
        // "<missing>" would show that a key was left absent rather than restored.
        QCOMPARE(Profile().GetProfileString(section, entry, QStringLiteral("<missing>")), after);
    }

    void speakTypeIsReturned_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("loaded");
        QTest::newRow("from cursor") << 1 << 1;
        QTest::newRow("selection") << 2 << 2;
        // SpeakType 9 is out of range, so 0 comes back.
        QTest::newRow("out of range") << 9 << 0;
    }
    void speakTypeIsReturned()
    {
        QFETCH(int, stored);
        QFETCH(int, loaded);
        Profile().WriteProfileInt(QStringLiteral("Option"), QStringLiteral("SpeakType"), stored);
        QCOMPARE(tw::WriteFirstRunDefaults(Profile()), loaded);
    }

    void corruptFileGivesDefaults()
    {
        QFile file(Profile().fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given explicitly because the literal begins with a NUL byte, at which a
        // plain C-string write would stop.
        file.write("\x00\xff[Alarm\nAlarmText1\n\x01=", 20);
        file.close();
        tw::WriteFirstRunDefaults(Profile());
        // A file that cannot be parsed as a profile still ends up with the default texts.
        QCOMPARE(Profile().GetProfileString(QStringLiteral("Alarm"), QStringLiteral("AlarmText1"),
                                            QString()),
                 QStringLiteral("The time is"));
    }
};

QTEST_GUILESS_MAIN(TestFirstRunDefaults)
#include "tst_firstrundefaults.moc"
