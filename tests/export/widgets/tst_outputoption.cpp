/*
 * Qt Test cases for the audio output dialog. Each case builds a COutputOption from a Setup made by
 * setupFor(), reads or drives its controls through control() by OutputOptionId, then checks what
 * the dialog shows, its outputPath() and the "Output" entries it wrote to the Profile. init()
 * deletes the profile file before every case, so a case sees first-use defaults unless it writes
 * entries first. The dialog reads the stored entries when it is built and writes them only when OK
 * is pressed.
 */
#include "export/settings/OutputLists.h"
#include "export/widgets/COutputOption.h"
#include "platform/settings/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace tw::output;
using tw::Profile;

Q_DECLARE_METATYPE(tw::output::VoiceKind)

namespace {

// Only a Sapi5 setup gets this format. The Sapi4 cases therefore run without one, which the empty
// quality list in okWithoutAVoiceFormatStoresNoQuality depends on.
const WavFormat kVoiceFormat{22050, 16, 1};

// The default chooseFolder returns an empty string, and folderChooser shows that an empty answer
// leaves the folder unchanged, so an accidental Browse click cannot change a case's folder.
// defaultFolder is left empty here, so the stored or documents folder is used unless a case sets
// one.
COutputOption::Setup setupFor(VoiceKind kind, QString fileName = QStringLiteral("Chapter 1"))
{
    COutputOption::Setup setup;
    setup.voiceKind = kind;
    if (kind == VoiceKind::Sapi5)
        setup.voiceFormat = kVoiceFormat;
    setup.fileName = std::move(fileName);
    setup.chooseFolder = [](QWidget*, const QString&, const QString&) { return QString(); };
    return setup;
}

QComboBox* list(const COutputOption& dialog, OutputOptionId id)
{
    return qobject_cast<QComboBox*>(dialog.control(id));
}

// A missing control, or one of another kind, gives a sentinel string instead of a null
// dereference, so the comparison fails with a readable value.
QString text(const COutputOption& dialog, OutputOptionId id)
{
    QWidget* control = dialog.control(id);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return QStringLiteral("<no control>");
}

bool enabled(const COutputOption& dialog, OutputOptionId id)
{
    return dialog.control(id)->isEnabled();
}

void clickOk(COutputOption& dialog)
{
    QTest::mouseClick(qobject_cast<QPushButton*>(dialog.control(OutputOptionId::Ok)),
                      Qt::LeftButton);
}

// The -999 default marks an entry that was never written; cancelStoresNothing relies on it being
// distinct from every real value, including -1.
int stored(const char* entry)
{
    return Profile().GetProfileInt(QStringLiteral("Output"), QString::fromLatin1(entry), -999);
}

} // namespace

class TestOutputOption : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each case, so settings written by one case never reach the next.
    void init() { QFile::remove(Profile().fileName()); }

    void firstUseDefaults()
    {
        COutputOption dialog(setupFor(VoiceKind::Sapi5));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Output settings"));
        QCOMPARE(text(dialog, OutputOptionId::FormatList), QStringLiteral("WAV"));
        QCOMPARE(text(dialog, OutputOptionId::QualityList), QStringLiteral("22kHz 16 Bit Mono"));
        // Index 18 is the first-use quality position the dialog is expected to pick in the list
        // returned by wavQualityNames().
        QCOMPARE(list(dialog, OutputOptionId::QualityList)->currentIndex(), 18);
        QCOMPARE(text(dialog, OutputOptionId::SpeedList), QStringLiteral("128X"));
        QCOMPARE(text(dialog, OutputOptionId::FrequencyList), QStringLiteral("16000"));
        QCOMPARE(text(dialog, OutputOptionId::BitrateList), QStringLiteral("32"));
        QCOMPARE(text(dialog, OutputOptionId::ChannelList), QStringLiteral("Mono"));
        QCOMPARE(text(dialog, OutputOptionId::FileNameEdit), QStringLiteral("Chapter 1"));
        QCOMPARE(text(dialog, OutputOptionId::ExtensionLabel), QStringLiteral(".wav"));
        // With no stored folder and no defaultFolder in the setup, the folder edit falls back to
        // the writable documents location.
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(text(dialog, OutputOptionId::FolderEdit), documents);
        QVERIFY(qobject_cast<QLineEdit*>(dialog.control(OutputOptionId::FolderEdit))->isReadOnly());
    }

    void listsHoldTheirEntries()
    {
        COutputOption dialog(setupFor(VoiceKind::Sapi5));
        // Collects every item text of a combo box in order, so whole lists are compared with the
        // shared name lists in OutputLists.h.
        const auto items = [&](OutputOptionId id) {
            QStringList names;
            QComboBox* combo = list(dialog, id);
            for (int i = 0; i < combo->count(); ++i)
                names << combo->itemText(i);
            return names;
        };
        QCOMPARE(items(OutputOptionId::FormatList), outputFormatNames());
        QCOMPARE(items(OutputOptionId::QualityList), wavQualityNames());
        QCOMPARE(items(OutputOptionId::SpeedList), writeSpeedNames());
        QCOMPARE(items(OutputOptionId::FrequencyList), frequencyNames());
        QCOMPARE(items(OutputOptionId::BitrateList), bitrateNames());
        QCOMPARE(items(OutputOptionId::ChannelList), channelNames());
        QVERIFY(dialog.control(OutputOptionId::BrowseFolder));
        QVERIFY(dialog.control(OutputOptionId::Cancel));
    }

    // The profile entries are written before the dialog is built because the constructor is where
    // they are read.
    void savedFrequencyAndBitrateAreSelected()
    {
        const Profile profile;
        profile.WriteProfileInt(QStringLiteral("Output"), QStringLiteral("Freq"), 22050);
        profile.WriteProfileInt(QStringLiteral("Output"), QStringLiteral("Bitrate"), 112);
        // The "WAV" entry holds a quality list index, so 35 selects the item that the next
        // comparisons expect to read "48kHz 16 Bit Stereo".
        profile.WriteProfileInt(QStringLiteral("Output"), QStringLiteral("WAV"), 35);
        // No defaultFolder is set in this setup, so the stored folder is the one shown.
        profile.WriteProfileString(QStringLiteral("Output"), QStringLiteral("Folder"),
                                   QStringLiteral("/srv/audio"));
        COutputOption dialog(setupFor(VoiceKind::Sapi5));
        QCOMPARE(text(dialog, OutputOptionId::FrequencyList), QStringLiteral("22050"));
        QCOMPARE(text(dialog, OutputOptionId::BitrateList), QStringLiteral("112"));
        QCOMPARE(text(dialog, OutputOptionId::QualityList), QStringLiteral("48kHz 16 Bit Stereo"));
        QCOMPARE(text(dialog, OutputOptionId::FolderEdit), QStringLiteral("/srv/audio"));
    }

    // The quality list is enabled only for Sapi5 voices and the speed list only for Sapi4. The
    // frequency, bitrate and channel lists are enabled only for format 1 (MP3), and the extension
    // follows the format.
    void enabledListsPerVoiceKindAndFormat_data()
    {
        QTest::addColumn<VoiceKind>("kind");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("quality");
        QTest::addColumn<bool>("speed");
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<QString>("extension");
        QTest::newRow("eSpeak NG, WAV")
            << VoiceKind::Sapi5 << 0 << true << false << false << ".wav";
        QTest::newRow("eSpeak NG, MP3") << VoiceKind::Sapi5 << 1 << true << false << true << ".mp3";
        QTest::newRow("Flite, WAV") << VoiceKind::Sapi4 << 0 << false << true << false << ".wav";
        QTest::newRow("Flite, MP3") << VoiceKind::Sapi4 << 1 << false << true << true << ".mp3";
    }
    void enabledListsPerVoiceKindAndFormat()
    {
        QFETCH(VoiceKind, kind);
        QFETCH(int, format);
        QFETCH(bool, quality);
        QFETCH(bool, speed);
        QFETCH(bool, mp3);
        QFETCH(QString, extension);
        // The format is stored before construction, so the dialog opens on that format and must
        // apply the enabling rules without any user change.
        Profile().WriteProfileInt(QStringLiteral("Output"), QStringLiteral("Format"), format);
        COutputOption dialog(setupFor(kind));
        QCOMPARE(enabled(dialog, OutputOptionId::QualityList), quality);
        QCOMPARE(enabled(dialog, OutputOptionId::SpeedList), speed);
        QCOMPARE(enabled(dialog, OutputOptionId::FrequencyList), mp3);
        QCOMPARE(enabled(dialog, OutputOptionId::BitrateList), mp3);
        QCOMPARE(enabled(dialog, OutputOptionId::ChannelList), mp3);
        QCOMPARE(text(dialog, OutputOptionId::ExtensionLabel), extension);
    }

    void switchingTheFormatAppliesTheRules()
    {
        COutputOption dialog(setupFor(VoiceKind::Sapi5));
        QComboBox* format = list(dialog, OutputOptionId::FormatList);
        // Key_Down on a focused-or-not combo box steps to the next item, moving from WAV (index 0)
        // to MP3 (index 1) and emitting the change that re-applies the rules at once.
        QTest::keyClick(format, Qt::Key_Down);
        QCOMPARE(format->currentText(), QStringLiteral("MP3"));
        QVERIFY(enabled(dialog, OutputOptionId::FrequencyList));
        QVERIFY(enabled(dialog, OutputOptionId::BitrateList));
        QVERIFY(enabled(dialog, OutputOptionId::ChannelList));
        QCOMPARE(text(dialog, OutputOptionId::ExtensionLabel), QStringLiteral(".mp3"));
        QTest::keyClick(format, Qt::Key_Up);
        QVERIFY(!enabled(dialog, OutputOptionId::FrequencyList));
        QVERIFY(!enabled(dialog, OutputOptionId::ChannelList));
        QCOMPARE(text(dialog, OutputOptionId::ExtensionLabel), QStringLiteral(".wav"));
    }

    // Each encoded format keeps its own quality: the box shows the selected
    // format's and OK stores all three, with the subtitle check box.
    void encoderQualitiesAndSubtitlesAreStored()
    {
        // A stored FLAC level is read when the dialog is built and shows up later, when FLAC is
        // selected.
        Profile().WriteProfileInt(QStringLiteral("Output"), QStringLiteral("FlacLevel"), 7);
        COutputOption dialog(setupFor(VoiceKind::Sapi4));
        QComboBox* format = list(dialog, OutputOptionId::FormatList);
        auto* quality = qobject_cast<QSpinBox*>(dialog.control(OutputOptionId::EncoderQualitySpin));
        auto* subtitles = qobject_cast<QCheckBox*>(dialog.control(OutputOptionId::SubtitlesCheck));
        QVERIFY(quality && subtitles);
        // The spin box starts disabled because a Sapi4 setup opens on WAV, which has no encoder
        // quality.
        QVERIFY(!quality->isEnabled());
        QVERIFY(!subtitles->isChecked());
        // Two steps down from WAV reach index 2, Ogg Vorbis.
        QTest::keyClick(format, Qt::Key_Down);
        QTest::keyClick(format, Qt::Key_Down);
        QCOMPARE(format->currentText(), QStringLiteral("Ogg Vorbis"));
        QCOMPARE(text(dialog, OutputOptionId::ExtensionLabel), QStringLiteral(".ogg"));
        QVERIFY(quality->isEnabled());
        QVERIFY(!enabled(dialog, OutputOptionId::FrequencyList));
        QCOMPARE(quality->maximum(), 10);
        quality->setValue(9);
        // Two more steps reach index 4, FLAC, which is why the stored Format is 4 after OK.
        QTest::keyClick(format, Qt::Key_Down);
        QTest::keyClick(format, Qt::Key_Down);
        QCOMPARE(format->currentText(), QStringLiteral("FLAC"));
        // The range changes with the format (10 for Vorbis, 8 for FLAC), and the value swaps to
        // FLAC's stored 7 while Vorbis keeps the 9 set above.
        QCOMPARE(quality->maximum(), 8);
        QCOMPARE(quality->value(), 7);
        quality->setValue(2);
        subtitles->setChecked(true);
        clickOk(dialog);
        // Only the tail of the path is compared, because the folder part is the documents location
        // and differs between machines.
        QCOMPARE(dialog.outputPath().right(13), QStringLiteral("Chapter 1.flac").right(13));
        QCOMPARE(stored("Format"), 4);
        QCOMPARE(stored("VorbisQuality"), 9);
        QCOMPARE(stored("OpusQuality"), 2);
        QCOMPARE(stored("FlacLevel"), 2);
        QCOMPARE(stored("Subtitles"), 3);
    }

    // defaultFolder ends in a slash; the expected path shows that no second slash is added before
    // the file name.
    void okStoresEveryChoiceAndBuildsThePath()
    {
        auto setup = setupFor(VoiceKind::Sapi5);
        setup.defaultFolder = QStringLiteral("/home/u/Audio/");
        COutputOption dialog(setup);
        QTest::keyClick(list(dialog, OutputOptionId::FormatList), Qt::Key_Down);
        list(dialog, OutputOptionId::QualityList)->setCurrentIndex(3);
        list(dialog, OutputOptionId::SpeedList)->setCurrentIndex(8);
        // Frequency and bitrate are stored as the chosen values (index 1 gives 44100, index 6
        // gives 112), while quality, speed and channel are stored as list indexes (3, 8 and 1).
        list(dialog, OutputOptionId::FrequencyList)->setCurrentIndex(1);
        list(dialog, OutputOptionId::BitrateList)->setCurrentIndex(6);
        list(dialog, OutputOptionId::ChannelList)->setCurrentIndex(1);
        clickOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.outputPath(), QStringLiteral("/home/u/Audio/Chapter 1.mp3"));
        QCOMPARE(stored("Format"), 1);
        QCOMPARE(stored("WAV"), 3);
        QCOMPARE(stored("Speed"), 8);
        QCOMPARE(stored("Freq"), 44100);
        QCOMPARE(stored("Bitrate"), 112);
        QCOMPARE(stored("Channel"), 1);
        QCOMPARE(Profile().GetProfileString(QStringLiteral("Output"), QStringLiteral("Folder"), {}),
                 QStringLiteral("/home/u/Audio/"));
    }

    // The empty file name and the Sapi4 kind, which gets no voice format, are the two edge cases
    // here.
    void okWithoutAVoiceFormatStoresNoQuality()
    {
        auto setup = setupFor(VoiceKind::Sapi4, QString());
        setup.defaultFolder = QStringLiteral("/tmp");
        COutputOption dialog(setup);
        QCOMPARE(list(dialog, OutputOptionId::QualityList)->count(), 0);
        clickOk(dialog);
        // With an empty quality list, -1 is stored for "WAV", and the MP3 defaults 16000 and 32
        // are still written although the format is WAV.
        QCOMPARE(stored("WAV"), -1);
        QCOMPARE(stored("Freq"), 16000);
        QCOMPARE(stored("Bitrate"), 32);
        // A folder without a trailing slash gets one, and an empty name leaves only the extension.
        QCOMPARE(dialog.outputPath(), QStringLiteral("/tmp/.wav"));
    }

    void cancelStoresNothing()
    {
        COutputOption dialog(setupFor(VoiceKind::Sapi5));
        QTest::keyClick(list(dialog, OutputOptionId::FormatList), Qt::Key_Down);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.control(OutputOptionId::Cancel)),
                          Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Each of these entries must still read as the -999 default, which proves that Cancel
        // wrote none of them, even after the format was changed.
        for (const char* entry : {"Format", "WAV", "Speed", "Freq", "Bitrate", "Channel"})
            QCOMPARE(stored(entry), -999);
        QVERIFY(dialog.outputPath().isEmpty());
    }

    void folderChooser()
    {
        QStringList asked;
        QString answer = QStringLiteral("/srv/spoken");
        auto setup = setupFor(VoiceKind::Sapi5);
        setup.defaultFolder = QStringLiteral("/home/u");
        // The chooser records its title, the current folder and whether an owner widget was passed
        // ("1" for non-null), and then returns whatever answer holds at that moment.
        setup.chooseFolder = [&](QWidget* owner, const QString& title, const QString& current) {
            asked << title << current << QString::number(owner != nullptr);
            return answer;
        };
        COutputOption dialog(setup);
        auto* browse = qobject_cast<QPushButton*>(dialog.control(OutputOptionId::BrowseFolder));
        QTest::mouseClick(browse, Qt::LeftButton);
        // The current folder passed to the chooser is the defaultFolder from the setup, because
        // nothing was stored.
        QCOMPARE(asked, (QStringList{QStringLiteral("Select export folder for audio file."),
                                     QStringLiteral("/home/u"), QStringLiteral("1")}));
        QCOMPARE(text(dialog, OutputOptionId::FolderEdit), QStringLiteral("/srv/spoken"));

        // An empty answer stands for a cancelled chooser, and the folder edit must keep the
        // previous choice.
        answer.clear(); // cancelled
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(text(dialog, OutputOptionId::FolderEdit), QStringLiteral("/srv/spoken"));
        clickOk(dialog);
        QCOMPARE(dialog.outputPath(), QStringLiteral("/srv/spoken/Chapter 1.wav"));
    }

    // A 300-character name must come out as exactly 255 characters in the file name edit.
    void longTabTitleIsCut()
    {
        COutputOption dialog(setupFor(VoiceKind::Sapi5, QString(300, QLatin1Char('a'))));
        QCOMPARE(text(dialog, OutputOptionId::FileNameEdit).size(), 255);
    }
};

QTEST_MAIN(TestOutputOption)
#include "tst_outputoption.moc"
