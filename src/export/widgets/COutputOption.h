#pragma once

#include "export/settings/OutputChoices.h"
#include "export/settings/OutputLists.h"
#include "platform/settings/Profile.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tw::output {

// Control ids of the output settings dialog (resource 134).
enum class OutputOptionId : int {
    Dialog = 134,
    Icon = 128,
    Ok = 1,
    Cancel = 2,
    BrowseFolder = 1035,
    FormatList = 1047,
    QualityList = 1048,
    FrequencyList = 1049,
    BitrateList = 1050,
    ChannelList = 1051,
    SpeedList = 1052,
    FolderEdit = 1053,
    FileNameEdit = 1055,
    ExtensionLabel = 1056,
    // Added with the Ogg Vorbis, Opus and FLAC formats.
    EncoderQualitySpin = 1057,
    SubtitlesCheck = 1058,
};

// The output settings dialog shown before every speak-to-file conversion: it
// opens on the stored "Output" choices, and OK stores every choice and builds
// the output path (Cancel stores nothing). It knows nothing of the speech
// engine layer: the caller passes the current voice's kind and, for an
// eSpeak NG voice, its output format.
class COutputOption : public QDialog
{
    Q_OBJECT

public:
    // Asks for a folder; returns it, or an empty string when cancelled.
    using FolderChooser =
        std::function<QString(QWidget* owner, const QString& title, const QString& current)>;

    struct Setup
    {
        VoiceKind voiceKind = VoiceKind::Sapi5;
        std::optional<WavFormat> voiceFormat; // none: the quality list stays empty
        QString fileName;                     // the current document tab's text
        QString defaultFolder;                // empty: the Documents folder
        Profile profile;
        FolderChooser chooseFolder; // empty: the desktop's folder dialog
    };

    explicit COutputOption(Setup setup, QWidget* parent = nullptr);

    // Valid after OK: folder + "/" + file name + the format's extension.
    QString outputPath() const { return m_outputPath; }

    QWidget* control(OutputOptionId id) const;

    static QString folderChooserTitle();

public Q_SLOTS:
    void accept() override;

private:
    void createControls();
    void createLayout();
    void initialise();
    void applyFormatRules();
    void keepEncoderQuality(int value);
    void chooseFolder();
    OutputChoices currentChoices() const;

    Setup m_setup;
    QString m_outputPath;
    QComboBox* m_format = nullptr;
    QComboBox* m_quality = nullptr;
    QComboBox* m_speed = nullptr;
    QComboBox* m_frequency = nullptr;
    QComboBox* m_bitrate = nullptr;
    QComboBox* m_channel = nullptr;
    QSpinBox* m_encoderQuality = nullptr;
    QCheckBox* m_subtitles = nullptr;
    // The qualities of Ogg Vorbis, Opus and FLAC: the box shows the one of
    // the selected format.
    OutputChoices m_encoderChoices;
    int m_storedSubtitles = 0;
    QLineEdit* m_fileName = nullptr;
    QLabel* m_extension = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tw::output
