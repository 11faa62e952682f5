#pragma once

#include <QPoint>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

namespace tw {

// The row of voice and prosody controls of the main window, plus the
// volume and range controls that exist hidden (the engine layer fills them).
struct VoiceControls
{
    QLabel* voiceLabel = nullptr;    // 1009
    QComboBox* comboVoice = nullptr; // 1010, m_comboVoice
    QLabel* pitchLabel = nullptr;    // 1004
    QLabel* pitchUnit = nullptr;     // 1116 "(Hz)"
    QSlider* sliderPitch = nullptr;  // 1014, m_sliderPitch
    QLabel* pitchValue = nullptr;    // 1057
    QLabel* speedLabel = nullptr;    // 1006
    QLabel* speedUnit = nullptr;     // 1030 "(Words/Min)"
    QSlider* sliderSpeed = nullptr;  // 1015, m_sliderSpeed
    QLabel* speedValue = nullptr;    // 1058

    // Never shown.
    QLabel* volumeLabel = nullptr;    // 1007
    QSlider* sliderVolume = nullptr;  // 1016, m_sliderVolume
    QLabel* volumeUnit = nullptr;     // 1031 "(%)"
    QLineEdit* volumeValue = nullptr; // 1013
    QLineEdit* pitchMin = nullptr;    // 1019
    QLineEdit* pitchMax = nullptr;    // 1115
    QLineEdit* speedMin = nullptr;    // 1020
    QLineEdit* speedMax = nullptr;    // 1023
    QLineEdit* volumeMin = nullptr;   // 1021
    QLineEdit* volumeMax = nullptr;   // 1024

    void Create(QWidget* parent);
    // Each control keeps its size; its left edge is fixed and its top is the
    // tool bar's bottom plus the control's own offset.
    // origin: the client area's top-left (inside a skin's frame).
    void Place(int toolbarBottom, QPoint origin = QPoint());
};

} // namespace tw
