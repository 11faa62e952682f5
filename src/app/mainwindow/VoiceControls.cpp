/*
 * Builds the main window's voice row as child widgets of the given parent: a voice combo box plus
 * pitch and speed sliders, each with its label, unit and value label, and a set of volume and
 * range controls that are created already hidden. Each widget's object name is made from its
 * command id. Create allocates the widgets and gives them starting states; Place only moves the
 * visible ones, so Create must run first. No layout is used: every size is set once here and Place
 * uses fixed pixel offsets.
 */
#include "app/mainwindow/VoiceControls.h"

#include "app/mainwindow/CommandIds.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace tw {

namespace {

// The object name is "control" followed by the decimal id, e.g. id 7 gives "control7", so each
// widget can be told apart by its command id.
QString nameOf(int id)
{
    return QStringLiteral("control%1").arg(id);
}

QLabel* makeLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(nameOf(id));
    // Sized once to the hint of its starting text; with no layout, nothing resizes it later.
    label->resize(label->sizeHint());
    return label;
}

QLabel* makeValueLabel(QWidget* parent, int id)
{
    auto* label = makeLabel(parent, id, QStringLiteral("0"));
    // Value labels start as "0" but get a fixed 48-pixel width so that longer numbers fit; only
    // the height comes from the text.
    label->resize(48, label->sizeHint().height());
    return label;
}

QSlider* makeSlider(QWidget* parent, int id, int width)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(nameOf(id));
    slider->setTickPosition(QSlider::TicksBelow);
    // The width is passed in per slider; the height is always 26.
    slider->resize(width, 26);
    return slider;
}

QLineEdit* makeHiddenEdit(QWidget* parent, int id, const QString& text = QString())
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(nameOf(id));
    // These edits hold values as text; they are read-only and never shown.
    edit->setReadOnly(true);
    edit->hide();
    return edit;
}

} // namespace

// Every widget is created with parent as its Qt parent, so parent deletes them; the pointers stay
// valid for as long as parent lives.
void VoiceControls::Create(QWidget* parent)
{
    voiceLabel = makeLabel(parent, IDC_VOICE_LABEL, QStringLiteral("Voice"));
    comboVoice = new QComboBox(parent);
    comboVoice->setObjectName(nameOf(IDC_VOICE_COMBO));
    // The combo box's width follows a minimum content length, not the length of its longest voice
    // name.
    comboVoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboVoice->resize(192, 24);

    pitchLabel = makeLabel(parent, IDC_PITCH_LABEL, QStringLiteral("Pitch"));
    pitchUnit = makeLabel(parent, IDC_PITCH_UNIT, QStringLiteral("(Hz)"));
    sliderPitch = makeSlider(parent, IDC_PITCH_SLIDER, 92);
    pitchValue = makeValueLabel(parent, IDC_PITCH_VALUE);

    speedLabel = makeLabel(parent, IDC_SPEED_LABEL, QStringLiteral("Speed"));
    speedUnit = makeLabel(parent, IDC_SPEED_UNIT, QStringLiteral("(Words/Min)"));
    sliderSpeed = makeSlider(parent, IDC_SPEED_SLIDER, 88);
    speedValue = makeValueLabel(parent, IDC_SPEED_VALUE);

    volumeLabel = makeLabel(parent, IDC_VOLUME_LABEL, QStringLiteral("Volume"));
    // Volume widgets are hidden as soon as they exist and Place never moves them.
    volumeLabel->hide();
    sliderVolume = makeSlider(parent, IDC_VOLUME_SLIDER, 88);
    sliderVolume->hide();
    volumeUnit = makeLabel(parent, IDC_VOLUME_UNIT, QStringLiteral("(%)"));
    volumeUnit->hide();
    volumeValue = makeHiddenEdit(parent, IDC_VOLUME_VALUE);
    pitchMin = makeHiddenEdit(parent, IDC_PITCH_MIN);
    pitchMax = makeHiddenEdit(parent, IDC_PITCH_MAX);
    speedMin = makeHiddenEdit(parent, IDC_SPEED_MIN);
    speedMax = makeHiddenEdit(parent, IDC_SPEED_MAX);
    // Only the volume range edits start with text ("1" and "100"); the pitch and speed range edits
    // start empty.
    volumeMin = makeHiddenEdit(parent, IDC_VOLUME_MIN, QStringLiteral("1"));
    volumeMax = makeHiddenEdit(parent, IDC_VOLUME_MAX, QStringLiteral("100"));

    // Until a voice is selected: no pitch control, the rate and volume
    // ranges of the default voice kind.
    sliderPitch->setEnabled(false);
    pitchValue->setEnabled(false);
    sliderSpeed->setRange(-10, 10);
    sliderSpeed->setValue(0);
    sliderVolume->setRange(0, 100);
    sliderVolume->setValue(100);
    // The hidden edit shows the slider's starting value as text, so both read 100.
    volumeValue->setText(QStringLiteral("100"));
}

// Only moves widgets. Example: toolbarBottom 30 and origin (4, 20) put comboVoice at (4+52,
// 20+30+15) = (56, 65).
void VoiceControls::Place(int toolbarBottom, QPoint origin)
{
    const int t = toolbarBottom;
    const auto placeAt = [origin](QWidget* w, int left, int top) {
        w->move(origin.x() + left, origin.y() + top);
    };
    placeAt(voiceLabel, 15, t + 17);
    placeAt(comboVoice, 52, t + 15);
    placeAt(pitchLabel, 254, t + 13);
    placeAt(pitchUnit, 257, t + 23);
    placeAt(sliderPitch, 287, t + 11);
    placeAt(pitchValue, 382, t + 17);
    placeAt(speedLabel, 452, t + 11);
    // Each unit label sits 10 to 12 pixels below its label; the speed unit starts left of its
    // label (436 against 452), the pitch unit slightly right of its own (257 against 254).
    placeAt(speedUnit, 436, t + 23);
    placeAt(sliderSpeed, 506, t + 11);
    placeAt(speedValue, 596, t + 17);
}

} // namespace tw
