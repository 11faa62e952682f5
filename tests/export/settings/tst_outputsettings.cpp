/*
 * Tests the output settings the dialog and renderer share. They cover the 36-entry WAV quality
 * table (index to format and back, and its agreement with the WAV writer's table), which lists are
 * enabled per voice kind and format, output path building, the real-time value for a speed, and
 * loading and saving dialog choices through Profile with fallback defaults. They also cover
 * reading the renderer's output and MP3 settings. init deletes the profile file before every test,
 * and store writes each row's "Section/Entry=value" lines before the code under test reads them.
 */
#include "export/settings/OutputChoices.h"
#include "export/settings/OutputLists.h"
#include "export/settings/OutputRules.h"
#include "export/settings/OutputSettings.h"
#include "platform/settings/Profile.h"
#include "platform/wav/WavFormats.h"

#include <QFile>
#include <QTest>

using namespace tw::output;
using tw::Profile;

// Registers the optional format so it can be a QTest data column.
Q_DECLARE_METATYPE(std::optional<WavFormat>)

namespace {

// The voice format used by most rows; it is quality 18, "22kHz 16 Bit Mono".
const WavFormat kVoice22k{22050, 16, 1};

QStringList lines(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Stores "Section/Entry=value" lines; a value starting with "'" is a string.
void store(const QStringList& lines)
{
    // Values go through Profile, so the fresh Profile objects the tests construct later read them
    // back from its file.
    const Profile profile;
    for (const QString& line : lines) {
        // The key is split at the first '=', and the value keeps the rest. The section ends at the
        // first '/', so "Mp3 Option/bCRC" gives section "Mp3 Option" and entry "bCRC".
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        const QString section = key.section(QLatin1Char('/'), 0, 0);
        const QString entry = key.section(QLatin1Char('/'), 1);
        // The leading quote is stripped: "'/srv/audio" stores "/srv/audio", and a lone "'" stores
        // an empty string. Unquoted values are stored as integers, and a value that is not a
        // number becomes 0.
        if (value.startsWith(QLatin1Char('\'')))
            QVERIFY(profile.WriteProfileString(section, entry, value.mid(1)));
        else
            QVERIFY(profile.WriteProfileInt(section, entry, value.toInt()));
    }
}

int storedInt(const QString& entry)
{
    // The -12345 default keeps a missing entry from passing as any stored value.
    return Profile().GetProfileInt(QStringLiteral("Output"), entry, -12345);
}

} // namespace

class TestOutputSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each one starts with nothing stored.
    void init() { QFile::remove(Profile().fileName()); }

    void wavQualityList_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        // Columns are index, name, then rate, bits and channels, the field order of WavFormat;
        // index 5 shows that "11kHz" means 11025 Hz.
        QTest::newRow("first") << 0 << "8kHz 8 Bit Mono" << 8000 << 8 << 1;
        QTest::newRow("16-bit stereo") << 3 << "8kHz 16 Bit Stereo" << 8000 << 16 << 2;
        QTest::newRow("11kHz is 11025") << 5 << "11kHz 8 Bit Stereo" << 11025 << 8 << 2;
        QTest::newRow("12kHz") << 10 << "12kHz 16 Bit Mono" << 12000 << 16 << 1;
        QTest::newRow("the voice's own") << 18 << "22kHz 16 Bit Mono" << 22050 << 16 << 1;
        QTest::newRow("44kHz is 44100") << 30 << "44kHz 16 Bit Mono" << 44100 << 16 << 1;
        QTest::newRow("last") << 35 << "48kHz 16 Bit Stereo" << 48000 << 16 << 2;
    }
    void wavQualityList()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QCOMPARE(wavQualityNames().size(), kWavQualityCount);
        QCOMPARE(wavQualityNames().at(index), name);
        const WavFormat format{rate, bits, channels};
        QCOMPARE(wavQualityFormat(index), format);
        // The lookup must also return the index for its own format, so each listed format is found
        // at one index.
        QCOMPARE(wavQualityIndexOf(format), index);
    }

    void wavQualityIndexIsUniqueAndUnlistedFormatsAreNotFound()
    {
        for (int index = 0; index < kWavQualityCount; ++index)
            QCOMPARE(wavQualityIndexOf(wavQualityFormat(index)), index);
        // Formats absent from the table give -1; indices -1 and 36 fall outside it and give the
        // voice's own format.
        QCOMPARE(wavQualityIndexOf(WavFormat{96000, 16, 2}), -1);
        QCOMPARE(wavQualityIndexOf(WavFormat{22050, 24, 1}), -1);
        QCOMPARE(wavQualityFormat(-1), kVoiceOwnWavFormat);
        QCOMPARE(wavQualityFormat(36), kVoiceOwnWavFormat);
    }

    // The list the dialog shows and the formats the WAV writer renders are
    // two tables: a stored index must mean the same format in both.
    void qualityListMatchesTheWavWriter()
    {
        // Compares each index's name and format with the writer's WavFormatName and WavFormatAt,
        // so a stored index selects the same format in both tables.
        for (int index = 0; index < kWavQualityCount; ++index) {
            const tw::PcmFormat writer = tw::WavFormatAt(index);
            QCOMPARE(wavQualityNames().at(index), tw::WavFormatName(index));
            QCOMPARE(wavQualityFormat(index),
                     (WavFormat{writer.sampleRate, writer.bitsPerSample, writer.channels}));
        }
    }

    void enabledListsAndExtension_data()
    {
        QTest::addColumn<VoiceKind>("kind");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("quality");
        QTest::addColumn<bool>("speed");
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<QString>("extension");
        // Sapi5 voices enable the quality list and Sapi4 voices the speed list; formats 1 and -1
        // enable the MP3 lists; each format number maps to its own extension, and -1 maps to
        // ".mp3".
        QTest::newRow("eSpeak WAV") << VoiceKind::Sapi5 << 0 << true << false << false << ".wav";
        QTest::newRow("eSpeak MP3") << VoiceKind::Sapi5 << 1 << true << false << true << ".mp3";
        QTest::newRow("Flite WAV") << VoiceKind::Sapi4 << 0 << false << true << false << ".wav";
        QTest::newRow("Flite MP3") << VoiceKind::Sapi4 << 1 << false << true << true << ".mp3";
        QTest::newRow("Ogg Vorbis") << VoiceKind::Sapi5 << 2 << true << false << false << ".ogg";
        QTest::newRow("Opus") << VoiceKind::Sapi4 << 3 << false << true << false << ".opus";
        QTest::newRow("FLAC") << VoiceKind::Sapi5 << 4 << true << false << false << ".flac";
        QTest::newRow("no format selected counts as MP3")
            << VoiceKind::Sapi5 << -1 << true << false << true << ".mp3";
    }
    void enabledListsAndExtension()
    {
        QFETCH(VoiceKind, kind);
        QFETCH(int, format);
        QFETCH(bool, quality);
        QFETCH(bool, speed);
        QFETCH(bool, mp3);
        QFETCH(QString, extension);
        QCOMPARE(wavQualityListEnabled(kind), quality);
        QCOMPARE(writeSpeedListEnabled(kind), speed);
        QCOMPARE(mp3ListsEnabled(format), mp3);
        QCOMPARE(extensionFor(format), extension);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("wav");
        QTest::addColumn<QString>("mp3");
        // A trailing slash on the folder is not doubled, an empty name leaves only the extension,
        // and only the final extension is swapped, so "v1.2.mp3" becomes "v1.2.wav".
        QTest::newRow("mp3") << "/home/u/Audio"
                             << "Chapter 1"
                             << ".mp3"
                             << "/home/u/Audio/Chapter 1.mp3"
                             << "/home/u/Audio/Chapter 1.wav"
                             << "/home/u/Audio/Chapter 1.mp3";
        QTest::newRow("folder ending in a slash") << "/home/u/Audio/"
                                                  << "a"
                                                  << ".wav"
                                                  << "/home/u/Audio/a.wav"
                                                  << "/home/u/Audio/a.wav"
                                                  << "/home/u/Audio/a.mp3";
        QTest::newRow("root folder") << "/"
                                     << "a"
                                     << ".mp3"
                                     << "/a.mp3"
                                     << "/a.wav"
                                     << "/a.mp3";
        QTest::newRow("empty name keeps the extension alone") << "/tmp"
                                                              << ""
                                                              << ".wav"
                                                              << "/tmp/.wav"
                                                              << "/tmp/.wav"
                                                              << "/tmp/.mp3";
        QTest::newRow("dots in the name") << "/tmp/x.y"
                                          << "v1.2"
                                          << ".mp3"
                                          << "/tmp/x.y/v1.2.mp3"
                                          << "/tmp/x.y/v1.2.wav"
                                          << "/tmp/x.y/v1.2.mp3";
    }
    void paths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, output);
        QFETCH(QString, wav);
        QFETCH(QString, mp3);
        QCOMPARE(buildOutputPath(folder, name, extension), output);
        QCOMPARE(wavPathFor(output), wav);
        QCOMPARE(mp3PathFor(wav), mp3);
    }

    void realTimeValue_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("value");
        // Speeds 0 to 7 expect 0x100 shifted left by the speed, so 4 gives 0x1000. Speed 8 and
        // anything outside the list expect 0, as does -1.
        QTest::newRow("missing") << -1 << 0;
        QTest::newRow("1X") << 0 << 0x0100;
        QTest::newRow("2X") << 1 << 0x0200;
        QTest::newRow("16X") << 4 << 0x1000;
        QTest::newRow("128X") << 7 << 0x8000;
        QTest::newRow("256X wraps to 0") << 8 << 0;
        QTest::newRow("beyond the list") << 12 << 0;
    }
    void realTimeValue()
    {
        QFETCH(int, speed);
        QFETCH(int, value);
        QCOMPARE(realTimeValueForSpeed(speed), value);
    }

    void loadChoices_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<std::optional<WavFormat>>("voice");
        // The expected values are list indices, not stored numbers: saved Freq=22050 loads as
        // index 3 and Bitrate=112 as index 6.
        QTest::addColumn<QList<int>>("expected"); // format, quality, speed, freq, bitrate, channel
        QTest::addColumn<QString>("folder");
        const std::optional<WavFormat> voice = kVoice22k;
        const std::optional<WavFormat> none;
        QTest::newRow("first use")
            << lines({}) << voice << QList<int>{0, 18, 7, 4, 13, 0} << "/default";
        QTest::newRow("saved values")
            << lines({"Output/Format=1", "Output/WAV=3", "Output/Speed=2", "Output/Freq=22050",
                      "Output/Bitrate=112", "Output/Channel=1", "Output/Folder='/srv/audio"})
            << voice << QList<int>{1, 3, 2, 3, 6, 1} << "/srv/audio";
        QTest::newRow("frequency found by its beginning, as find-string does")
            << lines({"Output/Freq=4", "Output/Bitrate=16"}) << voice
            << QList<int>{0, 18, 7, 0, 14, 0} << "/default";
        QTest::newRow("no voice format: empty quality list")
            << lines({"Output/WAV=5"}) << none << QList<int>{0, -1, 7, 4, 13, 0} << "/default";
        QTest::newRow("voice format not listed: first quality")
            << lines({}) << std::optional<WavFormat>(WavFormat{96000, 16, 1})
            << QList<int>{0, 0, 7, 4, 13, 0} << "/default";
        QTest::newRow("saved -1 quality: the voice's format")
            << lines({"Output/WAV=-1"}) << voice << QList<int>{0, 18, 7, 4, 13, 0} << "/default";
        QTest::newRow("values naming no entry select the defaults")
            << lines({"Output/Format=5", "Output/WAV=36", "Output/Speed=9", "Output/Freq=12345",
                      "Output/Bitrate=100", "Output/Channel=2", "Output/Folder='"})
            << voice << QList<int>{0, 18, 7, 4, 13, 0} << "/default";
    }
    void loadChoices()
    {
        QFETCH(QStringList, stored);
        QFETCH(std::optional<WavFormat>, voice);
        QFETCH(QList<int>, expected);
        QFETCH(QString, folder);
        store(stored);
        const OutputChoices c = loadOutputChoices(Profile(), voice, QStringLiteral("/default"));
        QCOMPARE((QList<int>{c.format, c.wavQuality, c.speed, c.frequency, c.bitrate, c.channel}),
                 expected);
        QCOMPARE(c.folder, folder);
    }

    // Saving turns list indices into the values they show: frequency index 5 is stored as 11025
    // and bitrate index 0 as 320. Other fields are stored as given, including quality -1. A
    // frequency of -1 is stored as 0.
    void saveStoresNumbersForFrequencyAndBitrate()
    {
        OutputChoices choices;
        choices.format = 1;
        choices.wavQuality = -1;
        choices.speed = 8;
        choices.frequency = 5; // "11025"
        choices.bitrate = 0;   // "320"
        choices.channel = 1;
        choices.folder = QStringLiteral("/home/u/My Audio/");
        QVERIFY(saveOutputChoices(Profile(), choices));
        QCOMPARE(storedInt(QStringLiteral("Format")), 1);
        QCOMPARE(storedInt(QStringLiteral("WAV")), -1);
        QCOMPARE(storedInt(QStringLiteral("Speed")), 8);
        QCOMPARE(storedInt(QStringLiteral("Freq")), 11025);
        QCOMPARE(storedInt(QStringLiteral("Bitrate")), 320);
        QCOMPARE(storedInt(QStringLiteral("Channel")), 1);
        QCOMPARE(Profile().GetProfileString(QStringLiteral("Output"), QStringLiteral("Folder"), {}),
                 choices.folder);

        // What was saved opens selected again; the empty quality list's -1
        // reads as the voice's format once the voice gives one.
        const OutputChoices back = loadOutputChoices(Profile(), kVoice22k, QStringLiteral("/d"));
        QCOMPARE(back.frequency, choices.frequency);
        QCOMPARE(back.bitrate, choices.bitrate);
        QCOMPARE(back.speed, choices.speed);
        QCOMPARE(back.folder, choices.folder);
        // A saved -1 reads back as kVoiceOwnWavQuality once the voice gives a format.
        QCOMPARE(back.wavQuality, kVoiceOwnWavQuality);

        choices.frequency = -1;
        QVERIFY(saveOutputChoices(Profile(), choices));
        QCOMPARE(storedInt(QStringLiteral("Freq")), 0);
    }

    void outputSettingsForTheRenderer_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("realTime");
        QTest::newRow("nothing stored: the voice's own format")
            << lines({}) << OutputFormat::Wav << 18 << 22050 << 16 << 1 << 0;
        QTest::newRow("WAV -1: the voice's own format")
            << lines({"Output/WAV=-1", "Output/Format=1", "Output/Speed=0"}) << OutputFormat::Mp3
            << 18 << 22050 << 16 << 1 << 0x100;
        QTest::newRow("chosen quality") << lines({"Output/WAV=3", "Output/Speed=7"})
                                        << OutputFormat::Wav << 3 << 8000 << 16 << 2 << 0x8000;
        QTest::newRow("FLAC") << lines({"Output/Format=4"}) << OutputFormat::Flac << 18 << 22050 << 16
                              << 1 << 0;
        QTest::newRow("unknown format number is WAV")
            << lines({"Output/Format=7", "Output/WAV=35"}) << OutputFormat::Wav << 35 << 48000 << 16
            << 2 << 0;
    }
    void outputSettingsForTheRenderer()
    {
        QFETCH(QStringList, stored);
        QFETCH(OutputFormat, format);
        QFETCH(int, quality);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(int, realTime);
        store(stored);
        const OutputSettings settings = readOutputSettings(Profile());
        QCOMPARE(settings.format, format);
        QCOMPARE(settings.wavQuality, quality);
        QCOMPARE(settings.wavFormat, (WavFormat{rate, bits, channels}));
        QCOMPARE(settings.realTimeValue, realTime);
    }

    void mp3SettingsDefaultsAndStoredValues()
    {
        // With nothing stored: 44100 Hz, 128 kbit/s, mono, the private bit set, every other flag
        // off, and VBR quality 5.
        Mp3Settings settings = readMp3Settings(Profile());
        QCOMPARE(settings.frequency, 44100);
        QCOMPARE(settings.bitrate, 128);
        QVERIFY(!settings.stereo);
        QVERIFY(settings.privateBit);
        QVERIFY(!settings.crc && !settings.copyright && !settings.original && !settings.vbr);
        QCOMPARE(settings.vbrQuality, 5);

        // The frequency, bitrate and channel come from the Output section as plain numbers, not
        // list indices, and Channel=1 means stereo. The flags and VBR quality come from the "Mp3
        // Option" section.
        store(lines({"Output/Freq=22050", "Output/Bitrate=64", "Output/Channel=1",
                     "Mp3 Option/bOriginal=1", "Mp3 Option/bCRC=1", "Mp3 Option/bCopyright=1",
                     "Mp3 Option/bEnableVBR=1", "Mp3 Option/nVBRQuality=2"}));
        settings = readMp3Settings(Profile());
        QCOMPARE(settings.frequency, 22050);
        QCOMPARE(settings.bitrate, 64);
        QVERIFY(settings.stereo);
        QVERIFY(settings.crc && settings.copyright && settings.original && settings.vbr);
        QCOMPARE(settings.vbrQuality, 2);
    }
};

QTEST_GUILESS_MAIN(TestOutputSettings)
#include "tst_outputsettings.moc"
