/*
 * Builds the output settings dialog in a fixed order: the constructor fills in a missing default
 * folder and folder chooser, then creates the controls, lays them out, loads the stored choices
 * into them and applies the skin. Each control carries an object name and an integer id property,
 * which control() searches by. applyFormatRules() enables or disables the lists for the voice kind
 * and the selected format, and shows that format's encoder quality. keepEncoderQuality() records
 * edits of that value per format in m_encoderChoices. accept() gathers every choice, saves it to
 * the profile and builds the output path from the folder, the file name and the extension label.
 */
#include "skin/widgets/CSkinDialog.h"
#include "export/widgets/COutputOption.h"

#include "export/settings/OutputRules.h"
#include "export/settings/OutputSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tw::output {

namespace {

// 341 x 245 dialog units at 1.5 and 1.625 pixels per unit.
constexpr QSize kDialogSize{512, 398};
// Only the file name handed in through Setup is cut to this length, in initialise(); nothing here
// limits what the user types afterwards.
constexpr int kMaxFileNameLength = 255;
constexpr int kBrowseButtonWidth = 30; // 20 dialog units

// Dynamic property holding each control's OutputOptionId as an int; control() compares against it.
const char* const kIdProperty = "controlId";

// Returns the same pointer it was given, so a control can be created, named and tagged in one
// expression.
template <typename Widget> Widget* tagged(Widget* widget, OutputOptionId id, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setProperty(kIdProperty, static_cast<int>(id));
    return widget;
}

QComboBox* dropDown(OutputOptionId id, const char* name, const QStringList& items, QWidget* parent)
{
    auto* list = tagged(new QComboBox(parent), id, name);
    list->addItems(items);
    list->setMaxVisibleItems(15);
    return list;
}

QLabel* label(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

// The default FolderChooser offers directories only; QFileDialog gives an empty string on cancel,
// which chooseFolder() treats as no change.
QString chooseWithFileDialog(QWidget* owner, const QString& title, const QString& current)
{
    return QFileDialog::getExistingDirectory(owner, title, current, QFileDialog::ShowDirsOnly);
}

} // namespace

// The defaults are filled in before initialise(), because loadOutputChoices() receives
// defaultFolder and chooseFolder() calls the chooser without checking it.
COutputOption::COutputOption(Setup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup))
{
    if (m_setup.defaultFolder.isEmpty())
        m_setup.defaultFolder = defaultOutputFolder();
    if (!m_setup.chooseFolder)
        m_setup.chooseFolder = chooseWithFileDialog;
    setObjectName(QStringLiteral("COutputOption"));
    setProperty(kIdProperty, static_cast<int>(OutputOptionId::Dialog));
    setWindowTitle(QStringLiteral("Output settings"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    createControls();
    createLayout();
    initialise();
    CSkinDialog::SkinMe(this, QStringLiteral("COutputOption"));
}

QString COutputOption::folderChooserTitle()
{
    return QStringLiteral("Select export folder for audio file.");
}

// Linear search over all descendant widgets, returning the first match. A widget without the
// property reads as 0, which equals no id, so it never matches. findChildren excludes the dialog
// itself, so control(OutputOptionId::Dialog) returns nullptr.
QWidget* COutputOption::control(OutputOptionId id) const
{
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->property(kIdProperty).toInt() == static_cast<int>(id))
            return child;
    }
    return nullptr;
}

void COutputOption::createControls()
{
    m_format = dropDown(OutputOptionId::FormatList, "formatList", outputFormatNames(), this);
    // Starts empty; initialise() adds the WAV qualities only when the Setup names a voice format.
    m_quality = dropDown(OutputOptionId::QualityList, "qualityList", {}, this);
    m_speed = dropDown(OutputOptionId::SpeedList, "speedList", writeSpeedNames(), this);
    m_frequency = dropDown(OutputOptionId::FrequencyList, "frequencyList", frequencyNames(), this);
    m_bitrate = dropDown(OutputOptionId::BitrateList, "bitrateList", bitrateNames(), this);
    m_channel = dropDown(OutputOptionId::ChannelList, "channelList", channelNames(), this);
    m_encoderQuality =
        tagged(new QSpinBox(this), OutputOptionId::EncoderQualitySpin, "encoderQualitySpin");
    m_subtitles = tagged(new QCheckBox(QStringLiteral("Write subtitles beside the audio (.lrc and .srt)"), this),
                         OutputOptionId::SubtitlesCheck, "subtitlesCheck");
    m_fileName = tagged(new QLineEdit(this), OutputOptionId::FileNameEdit, "fileNameEdit");
    m_extension = tagged(new QLabel(this), OutputOptionId::ExtensionLabel, "extensionLabel");
    m_folder = tagged(new QLineEdit(this), OutputOptionId::FolderEdit, "folderEdit");
    // Read-only, so the folder changes only through the browse button and chooseFolder().
    m_folder->setReadOnly(true);
    m_browse = tagged(new QPushButton(QStringLiteral("..."), this), OutputOptionId::BrowseFolder,
                      "browseButton");
    m_browse->setFixedWidth(kBrowseButtonWidth);
    m_ok = tagged(new QPushButton(QStringLiteral("OK"), this), OutputOptionId::Ok, "okButton");
    m_ok->setDefault(true);
    m_cancel = tagged(new QPushButton(QStringLiteral("Cancel"), this), OutputOptionId::Cancel,
                      "cancelButton");

    // The format rules follow a confirmed choice, as the list's selection-end
    // notification did; programmatic changes go through initialise().
    connect(m_format, &QComboBox::activated, this, &COutputOption::applyFormatRules);
    // applyFormatRules() blocks this signal while it changes the range and value, so only the
    // user's edits reach keepEncoderQuality().
    connect(m_encoderQuality, &QSpinBox::valueChanged, this, &COutputOption::keepEncoderQuality);
    connect(m_browse, &QPushButton::clicked, this, &COutputOption::chooseFolder);
    connect(m_ok, &QPushButton::clicked, this, &COutputOption::accept);
    connect(m_cancel, &QPushButton::clicked, this, &COutputOption::reject);
}

void COutputOption::createLayout()
{
    auto* wav = new QGridLayout;
    wav->addWidget(label("Output Format:", this), 0, 0);
    wav->addWidget(m_format, 0, 1);
    wav->addWidget(label("Wav output quality:", this), 1, 0);
    wav->addWidget(m_quality, 1, 1);
    wav->addWidget(label("(SAPI5) only", this), 1, 2);
    wav->addWidget(label("Wav file write speed:", this), 2, 0);
    wav->addWidget(m_speed, 2, 1);
    wav->addWidget(label("(SAPI4) only", this), 2, 2);
    wav->setColumnStretch(1, 1);

    auto* mp3Group = new QGroupBox(QStringLiteral("MP3 output quality:"), this);
    auto* mp3 = new QGridLayout(mp3Group);
    mp3->addWidget(label("Freq(HZ):", mp3Group), 0, 0);
    mp3->addWidget(m_frequency, 0, 1);
    mp3->addWidget(label("Bitrate(Kbps):", mp3Group), 1, 0);
    mp3->addWidget(m_bitrate, 1, 1);
    mp3->addWidget(label("Channel:", mp3Group), 2, 0);
    mp3->addWidget(m_channel, 2, 1);
    mp3->setColumnStretch(1, 1);

    auto* encoderGroup = new QGroupBox(QStringLiteral("Ogg Vorbis, Opus and FLAC:"), this);
    auto* encoder = new QGridLayout(encoderGroup);
    encoder->addWidget(label("Quality:", encoderGroup), 0, 0);
    encoder->addWidget(m_encoderQuality, 0, 1);
    encoder->addWidget(label("(FLAC: compression level)", encoderGroup), 0, 2);
    encoder->setColumnStretch(1, 1);

    auto* file = new QGridLayout;
    file->addWidget(label("File Name:", this), 0, 0);
    file->addWidget(m_fileName, 0, 1);
    file->addWidget(m_extension, 0, 2);
    file->addWidget(label("Output Folder:", this), 1, 0);
    file->addWidget(m_folder, 1, 1);
    file->addWidget(m_browse, 1, 2);
    file->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* page = new QVBoxLayout(this);
    page->addLayout(wav);
    page->addWidget(mp3Group);
    page->addWidget(encoderGroup);
    page->addWidget(m_subtitles);
    page->addLayout(file);
    page->addStretch(1);
    page->addLayout(buttons);
    resize(kDialogSize);
}

// m_encoderChoices must be set before applyFormatRules() runs, because that method fills the spin
// box from it. setCurrentIndex() does not emit activated, so the rules are applied by a direct
// call.
void COutputOption::initialise()
{
    const OutputChoices choices =
        loadOutputChoices(m_setup.profile, m_setup.voiceFormat, m_setup.defaultFolder);
    m_encoderChoices = choices;
    // The stored subtitle kinds are kept aside so that currentChoices() can give them back
    // unchanged while the box stays ticked.
    m_storedSubtitles = choices.subtitles;
    m_subtitles->setChecked(choices.subtitles != kNoSubtitles);
    m_format->setCurrentIndex(choices.format);
    applyFormatRules();
    if (m_setup.voiceFormat)
        m_quality->addItems(wavQualityNames());
    m_quality->setCurrentIndex(choices.wavQuality);
    m_speed->setCurrentIndex(choices.speed);
    m_frequency->setCurrentIndex(choices.frequency);
    m_bitrate->setCurrentIndex(choices.bitrate);
    m_channel->setCurrentIndex(choices.channel);
    m_fileName->setText(m_setup.fileName.left(kMaxFileNameLength));
    m_folder->setText(choices.folder);
}

// The WAV quality and write speed lists depend only on the voice kind. The MP3 lists and the
// extension depend only on the format index. For a format without an encoder quality, the box is
// disabled but shows the Ogg Vorbis range and value.
void COutputOption::applyFormatRules()
{
    m_quality->setEnabled(wavQualityListEnabled(m_setup.voiceKind));
    m_speed->setEnabled(writeSpeedListEnabled(m_setup.voiceKind));
    const int format = m_format->currentIndex();
    const bool mp3 = mp3ListsEnabled(format);
    m_frequency->setEnabled(mp3);
    m_bitrate->setEnabled(mp3);
    m_channel->setEnabled(mp3);
    m_extension->setText(extensionFor(format));

    const bool encoded = qualityEnabled(format);
    // The format list's index is used directly as the OutputFormat value.
    const OutputFormat chosen = encoded ? static_cast<OutputFormat>(format) : OutputFormat::OggVorbis;
    // Without the blocker, switching from Ogg Vorbis at 10 to FLAC would clamp the value to 8 in
    // setRange(). The resulting valueChanged would store 8 as flacLevel before setValue() reads
    // flacLevel.
    const QSignalBlocker quiet(m_encoderQuality);
    m_encoderQuality->setRange(0, maxQualityFor(chosen));
    m_encoderQuality->setValue(chosen == OutputFormat::OggVorbis ? m_encoderChoices.vorbisQuality
                               : chosen == OutputFormat::Opus    ? m_encoderChoices.opusQuality
                                                                 : m_encoderChoices.flacLevel);
    m_encoderQuality->setEnabled(encoded);
}

// Writes the value into the slot of the format selected now. Other formats are ignored; the box is
// disabled for them anyway.
void COutputOption::keepEncoderQuality(int value)
{
    switch (static_cast<OutputFormat>(m_format->currentIndex())) {
    case OutputFormat::OggVorbis:
        m_encoderChoices.vorbisQuality = value;
        break;
    case OutputFormat::Opus:
        m_encoderChoices.opusQuality = value;
        break;
    case OutputFormat::Flac:
        m_encoderChoices.flacLevel = value;
        break;
    default:
        break;
    }
}

void COutputOption::chooseFolder()
{
    const QString chosen = m_setup.chooseFolder(this, folderChooserTitle(), m_folder->text());
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
}

// Every list choice is taken as its index. The three encoder values come from m_encoderChoices
// rather than the spin box, so each format's value is saved, not only the one shown.
OutputChoices COutputOption::currentChoices() const
{
    OutputChoices choices;
    choices.format = m_format->currentIndex();
    choices.wavQuality = m_quality->currentIndex();
    choices.speed = m_speed->currentIndex();
    choices.frequency = m_frequency->currentIndex();
    choices.bitrate = m_bitrate->currentIndex();
    choices.channel = m_channel->currentIndex();
    choices.folder = m_folder->text();
    choices.vorbisQuality = m_encoderChoices.vorbisQuality;
    choices.opusQuality = m_encoderChoices.opusQuality;
    choices.flacLevel = m_encoderChoices.flacLevel;
    // A kind chosen on the command line or by hand stays while ticked.
    const int both = kLrcSubtitles | kSrtSubtitles;
    // Ticked with stored kinds LRC only: LRC only is saved. Ticked with nothing stored: both kinds
    // are saved. Unticked: kNoSubtitles.
    choices.subtitles = m_subtitles->isChecked() ? (m_storedSubtitles != 0 ? m_storedSubtitles : both)
                                                 : kNoSubtitles;
    return choices;
}

// Choices are saved before the path is built. Cancel goes to reject() and stores nothing. The
// extension comes from the label, which applyFormatRules() keeps in step with the selected format.
void COutputOption::accept()
{
    const OutputChoices choices = currentChoices();
    saveOutputChoices(m_setup.profile, choices);
    m_outputPath = buildOutputPath(choices.folder, m_fileName->text(), m_extension->text());
    QDialog::accept();
}

} // namespace tw::output
