// The main window's side of speaking: the voice list and prosody sliders,
// the engine re-selection, the reading commands and the tray.

#include "app/mainwindow/CTrayIcon.h"
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "platform/settings/SettingKeys.h"
#include "reading/widgets/ReadingController.h"
#include "speech/engine/CSpeechEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>

namespace tw {

namespace {

// Signals are blocked so that setting the range and position emits no valueChanged to the slider's
// own connections; the value label is enabled or disabled together with the slider.
void showSlider(QSlider* slider, QWidget* valueLabel, const SliderState& state)
{
    const QSignalBlocker block(slider);
    slider->setRange(state.minimum, state.maximum);
    slider->setValue(state.position);
    slider->setEnabled(state.enabled);
    valueLabel->setEnabled(state.enabled);
}

// A value, minimum or maximum widget may be either a QLabel or a QLineEdit; a widget of any other
// type is left unchanged.
void setText(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
}

} // namespace

// The engine and the reading controller must exist before ConnectSpeechEvents wires one to the
// other. A fatal initialisation message is shown, but start-up continues, and each warning gets
// its own box.
void CVOXDESKDlg::InitialiseSpeech()
{
    m_pEngine = new CSpeechEngine(this);
    m_reading = new ReadingController(*this, this);
    ConnectSpeechEvents();

    const CSpeechEngine::InitResult init = m_pEngine->Initialise();
    if (!init.fatal.isEmpty())
        showError(init.fatal);
    for (const QString& warning : init.warnings)
        QMessageBox::warning(this, QStringLiteral("Error"), warning);

    QComboBox* combo = m_voice.comboVoice;
    for (const VoiceEntry& entry : m_pEngine->catalogue())
        combo->addItem(entry.label);
    // QComboBox::activated fires only when the user picks an item, not on setCurrentIndex, so the
    // start-up selection below calls OnVoiceChanged itself.
    connect(combo, &QComboBox::activated, this, [this] { OnVoiceChanged(); });
    // With an empty catalogue no voice is selected and OnVoiceChanged never runs, so the sliders
    // keep whatever state they had.
    if (m_pEngine->catalogue().isEmpty())
        return; // the status bar says what to install
    combo->setCurrentIndex(m_pEngine->SavedVoiceIndex());
    OnVoiceChanged();
}

void CVOXDESKDlg::ConnectSpeechEvents()
{
    connect(m_pEngine, &SpeechEvents::speechStarted, this, [this] { m_reading->OnSpeechStarted(); });
    connect(m_pEngine, &SpeechEvents::wordReached, this,
            [this](int offset, int length) { m_reading->OnWordReached(offset, length); });
    connect(m_pEngine, &SpeechEvents::speechFinished, this,
            [this] { m_reading->OnSpeechFinished(); });
    // The current slider positions go to the engine, which returns the refreshed prosody. Only
    // positions and value texts are updated here; ranges, minimum and maximum texts and enabled
    // states stay as ShowProsody left them.
    connect(m_pEngine, &SpeechEvents::attributesChanged, this, [this] {
        ProsodyState shown;
        shown.pitch.position = m_voice.sliderPitch->value();
        shown.speed.position = m_voice.sliderSpeed->value();
        shown.volume.position = m_voice.sliderVolume->value();
        const ProsodyState now = m_pEngine->RefreshProsody(shown);
        m_voice.sliderPitch->setValue(now.pitch.position);
        m_voice.pitchValue->setText(now.pitch.valueText);
        m_voice.sliderSpeed->setValue(now.speed.position);
        m_voice.speedValue->setText(now.speed.valueText);
        m_voice.sliderVolume->setValue(now.volume.position);
        m_voice.volumeValue->setText(now.volume.valueText);
    });
}

void CVOXDESKDlg::OnVoiceChanged()
{
    // An index of -1 (no item chosen) returns before the engine is touched.
    const int index = m_voice.comboVoice->currentIndex();
    if (index < 0)
        return;
    m_pEngine->SaveVoice(index);
    // The reading is stopped before the engine is switched, then the commands are re-enabled and
    // the new engine's ranges are shown.
    m_reading->StopSpeaking();
    EnableReadingCommands(true);
    SelectEngine(false);
    ShowProsody(m_pEngine->ReadProsodyRanges());
    // The kind-4 engine opened above only served to read the ranges; every
    // reading opens its own.
    m_pEngine->ReleaseSapi4Engine();
}

void CVOXDESKDlg::ShowProsody(const ProsodyState& state)
{
    showSlider(m_voice.sliderPitch, m_voice.pitchValue, state.pitch);
    setText(m_voice.pitchValue, state.pitch.valueText);
    setText(m_voice.pitchMin, state.pitch.minText);
    setText(m_voice.pitchMax, state.pitch.maxText);
    showSlider(m_voice.sliderSpeed, m_voice.speedValue, state.speed);
    setText(m_voice.speedValue, state.speed.valueText);
    setText(m_voice.speedMin, state.speed.minText);
    setText(m_voice.speedMax, state.speed.maxText);
    showSlider(m_voice.sliderVolume, m_voice.volumeValue, state.volume);
    setText(m_voice.volumeValue, state.volume.valueText);
    setText(m_voice.volumeMin, state.volume.minText);
    setText(m_voice.volumeMax, state.volume.maxText);
}

// An unknown slider id is ignored.
void CVOXDESKDlg::ApplySliderValue(int sliderId, int value)
{
    switch (sliderId) {
    case IDC_PITCH_SLIDER:
        m_pEngine->SetPitch(value);
        break;
    case IDC_SPEED_SLIDER:
        m_pEngine->SetSpeed(value);
        break;
    case IDC_VOLUME_SLIDER:
        m_pEngine->SetVolume(value);
        break;
    default:
        break;
    }
}

bool CVOXDESKDlg::SelectEngine(bool toFile)
{
    // The switch is bracketed on the session. The wait cursor is restored before any error box, so
    // the box is not shown under a wait cursor. m_nEngineKind is updated even when the selection
    // fails.
    m_state.startEngineSwitch();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Sapi4SelectResult result =
        m_pEngine->SelectEngine(m_voice.comboVoice->currentIndex(), toFile);
    m_nEngineKind = m_pEngine->engineKind();
    QApplication::restoreOverrideCursor();
    m_state.finishEngineSwitch();
    // Without an engine there is nothing to read with; the program keeps
    // running so that no open document is lost.
    if (!result.ok)
        showError(result.message);
    return result.ok;
}

// Dereferences m_pEngine without a check, so it is only valid after InitialiseSpeech.
SpeechOperations& CVOXDESKDlg::speech()
{
    return *m_pEngine;
}

bool CVOXDESKDlg::reselectEngineForDevice()
{
    return SelectEngine(false);
}

// All three current slider positions are pushed to the engine in one call.
void CVOXDESKDlg::applyProsody()
{
    m_pEngine->ApplyProsody(m_voice.sliderPitch->value(), m_voice.sliderSpeed->value(),
                            m_voice.sliderVolume->value());
}

void CVOXDESKDlg::revealWindow()
{
    // After a hidden start the window goes through RevealWindow. Otherwise showNormal restores it,
    // for example from minimised.
    if (m_bStartHidden)
        RevealWindow();
    else
        showNormal();
}

void CVOXDESKDlg::showError(const QString& message)
{
    QMessageBox::warning(this, QStringLiteral("Tellwick"), message);
}

bool CVOXDESKDlg::CanSpeak(int) const
{
    // Speak is disabled while a reading runs, without an engine, or when no voice was found.
    return !m_state.m_bSpeaking && m_pEngine && !m_pEngine->catalogue().isEmpty();
}

qintptr CVOXDESKDlg::OnSpeak(qintptr, qintptr)
{
    m_reading->SpeakCurrentDocument();
    return 0;
}

qintptr CVOXDESKDlg::OnPause(qintptr, qintptr)
{
    m_reading->TogglePause();
    return 0;
}

qintptr CVOXDESKDlg::OnStop(qintptr, qintptr)
{
    m_reading->StopSpeaking();
    return 0;
}

qintptr CVOXDESKDlg::OnBandStop(qintptr, qintptr)
{
    m_reading->StopSpeaking();
    // Besides stopping as OnStop does, a kind-4 engine is released, as OnVoiceChanged does after
    // reading the ranges.
    if (m_pEngine->engineKind() == kEngineKind4)
        m_pEngine->ReleaseSapi4Engine();
    return 0;
}

bool CVOXDESKDlg::CloseBoxHidesWindow()
{
    // ResidesTray defaults to 1 when unset, so the close box hides the window to the tray unless
    // the setting is exactly 0. In that case false is returned and the window is not hidden.
    if (m_profile.GetProfileInt(keys::section::General, keys::general::ResidesTray, 1) == 0)
        return false;
    CTrayIcon::HideWindow(this);
    return true;
}

} // namespace tw
