/*
 * Joins the two drivers behind one SpeechOperations interface, with m_nEngineKind choosing which
 * driver each call reaches. Both drivers emit into the private m_driverEvents. forwardDriverEvents
 * relays those signals as this object's own, resetting m_highlight with the active driver's last
 * text at each start and passing word events through it, so only new, widened ranges reach
 * listeners. Initialise builds the catalogue with kind-4 voices first, and SelectEngine sets the
 * kind from the chosen entry. The prosody methods convert between slider positions and each kind's
 * own units.
 */
#include "speech/engine/CSpeechEngine.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"

namespace tw {

namespace {

// Shown in place of a value or limit the kind-4 engine would not report.
const QString kUnknownValue = QStringLiteral("XXX");

// Finds the engine's limit for one attribute by asking for an extreme and
// reading back what the engine clamped it to.
template <typename Set, typename Get>
std::optional<int> clampedLimit(Set set, Get get, quint32 extreme)
{
    set(extreme);
    // Yields nothing when the read-back fails. If the engine keeps a pitch of at most 400, asking
    // for 0xFFFF and reading back gives a maximum of 400.
    return get();
}

} // namespace

CSpeechEngine::CSpeechEngine(QObject* parent)
    : SpeechEvents(parent), m_sapi5(m_driverEvents), m_sapi4(m_driverEvents)
{
    // The connections are made in the constructor, before either driver is opened, so no driver
    // event goes unrelayed.
    forwardDriverEvents();
}

void CSpeechEngine::forwardDriverEvents()
{
    // A reading may be handed to a driver directly (a Flite file takes
    // tagged text): the highlight follows the text the driver was given.
    connect(&m_driverEvents, &SpeechEvents::speechStarted, this, [this] {
        // Uses the kind active when speech starts, so word offsets are matched against the text
        // that driver was actually given.
        m_highlight.Reset(m_nEngineKind == kEngineKind4 ? m_sapi4.lastText() : m_sapi5.lastText());
        Q_EMIT speechStarted();
    });
    connect(&m_driverEvents, &SpeechEvents::speechFinished, this, &SpeechEvents::speechFinished);
    connect(&m_driverEvents, &SpeechEvents::attributesChanged, this, &SpeechEvents::attributesChanged);
    connect(&m_driverEvents, &SpeechEvents::wordReached, this, [this](int offset, int length) {
        // Events that Accept rejects (inside or behind what is already lit) are dropped here.
        if (const std::optional<LitWord> word = m_highlight.Accept(offset, length))
            Q_EMIT wordReached(word->offset, word->length);
    });
}

CSpeechEngine::~CSpeechEngine()
{
    Shutdown();
}

CSpeechEngine::InitResult CSpeechEngine::Initialise()
{
    InitResult result;
    m_sapi5.Open(m_catalogue); // a failure leaves the kind-5 voices out
    QString message;
    if (!m_sapi4.Open(&message)) {
        result.fatal = message;
        return result;
    }
    // ListVoices sets a message only when enumeration could not start; an empty mode list with no
    // message raises no warning.
    if (!m_sapi4.ListVoices(m_catalogue, &message) && !message.isEmpty())
        result.warnings << message;
    return result;
}

int CSpeechEngine::SavedVoiceIndex() const
{
    const QString saved = Profile().Read(setting::engine::Option);
    return FindSavedVoice(m_catalogue, saved);
}

void CSpeechEngine::SaveVoice(int index) const
{
    // An index outside the catalogue saves nothing.
    if (index >= 0 && index < m_catalogue.size())
        Profile().WriteProfileString(keys::section::CurrentEngine, keys::engine::Option,
                                     m_catalogue.at(index).label);
}

Sapi4SelectResult CSpeechEngine::SelectEngine(int index, bool toFile)
{
    if (index < 0 || index >= m_catalogue.size())
        return {false, CSapi4Voice::kSelectEngineError};
    const VoiceEntry& entry = m_catalogue.at(index);
    if (!IsSapi4Label(entry.label) && m_sapi5.Select(&entry) >= 0) {
        m_nEngineKind = kEngineKind5;
        return {true, {}};
    }
    // A kind-5 voice that cannot be selected is tried as kind 4 at the same
    // position, which holds no mode and fails with the usual message.
    m_nEngineKind = kEngineKind4;
    // The catalogue index is used directly as the mode position, since kind-4 entries fill the
    // first positions.
    return m_sapi4.Select(index, toFile);
}

ProsodyState CSpeechEngine::ReadProsodyRanges()
{
    if (m_nEngineKind == kEngineKind4)
        return sapi4Ranges();
    const Sapi5Ranges r = m_sapi5.GetRanges();
    ProsodyState s;
    // Kind 5 has no pitch. Speed shows -10..10 and volume 0..100, each at the voice's current
    // value.
    s.pitch.enabled = false;
    s.speed = {true, -10, 10, r.rate, QString::number(r.rate), QStringLiteral("-10"),
               QStringLiteral("10")};
    s.volume = {true, 0, 100, r.volume, QString::number(r.volume), QStringLiteral("0"),
                QStringLiteral("100")};
    return s;
}

ProsodyState CSpeechEngine::sapi4Ranges()
{
    CSapi4Voice& v = m_sapi4;
    ProsodyState s;
    const auto setPitch = [&](quint32 x) { v.SetPitch(static_cast<int>(x)); };
    const auto getPitch = [&] { return v.GetPitch(); };
    // Capped before the int cast, so probing with 0xFFFFFFFF asks for INT_MAX.
    const auto setSpeed = [&](quint32 x) { v.SetSpeed(static_cast<int>(std::min<quint32>(x, INT_MAX))); };
    const auto getSpeed = [&] { return v.GetSpeed(); };

    const auto fillRange = [](SliderState& slider, std::optional<int> lo, std::optional<int> hi) {
        if (!lo || !hi) {
            slider = {false, 0, 0, 0, kUnknownValue, kUnknownValue, kUnknownValue};
            return;
        }
        slider = {true, *lo, *hi, *lo, {}, QString::number(*lo), QString::number(*hi)};
    };
    // The minimum is probed first, and the maximum only when the minimum could be read back;
    // probing changes the engine's settings, which ResetEngine below undoes.
    const std::optional<int> pitchMin = clampedLimit(setPitch, getPitch, 0);
    fillRange(s.pitch, pitchMin, pitchMin ? clampedLimit(setPitch, getPitch, 0xFFFF) : std::nullopt);
    const std::optional<int> speedMin = clampedLimit(setSpeed, getSpeed, 0);
    fillRange(s.speed, speedMin,
              speedMin ? clampedLimit(setSpeed, getSpeed, 0xFFFFFFFFu) : std::nullopt);
    // Volume is not probed: it is fixed at 1..100 and shown at 100.
    s.volume = {true, 1, 100, 100, QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("100")};

    // Back to the voice's own defaults, then show them.
    v.ResetEngine();
    return RefreshProsody(s);
}

ProsodyState CSpeechEngine::RefreshProsody(const ProsodyState& shown) const
{
    ProsodyState s = shown;
    const auto show = [](SliderState& slider, std::optional<int> value) {
        if (value) {
            slider.position = *value;
            slider.valueText = QString::number(*value);
        } else {
            slider.valueText = kUnknownValue;
        }
    };
    show(s.pitch, m_sapi4.GetPitch());
    show(s.speed, m_sapi4.GetSpeed());
    if (const std::optional<quint32> volume = m_sapi4.GetVolume())
        show(s.volume, static_cast<int>((*volume & 0xFFFF) / 655));
    return s;
}

void CSpeechEngine::ApplyProsody(int pitch, int speed, int volume)
{
    if (m_nEngineKind == kEngineKind4)
        SetPitch(pitch);
    SetSpeed(speed);
    SetVolume(volume);
}

void CSpeechEngine::SetPitch(int value)
{
    if (m_nEngineKind == kEngineKind4)
        m_sapi4.SetPitch(value);
}

void CSpeechEngine::SetSpeed(int value)
{
    if (m_nEngineKind == kEngineKind4)
        m_sapi4.SetSpeed(value);
    else
        m_sapi5.SetSpeed(value);
}

void CSpeechEngine::SetVolume(int value)
{
    if (m_nEngineKind == kEngineKind4) {
        // One 16-bit level for each channel: left low, right high.
        const quint32 level = static_cast<quint32>(std::clamp(value, 0, 100)) * 65535u / 100u;
        m_sapi4.SetVolume(level | (level << 16));
    } else {
        m_sapi5.SetVolume(value);
    }
}

bool CSpeechEngine::Speak(const QString& text)
{
    return m_nEngineKind == kEngineKind4 ? m_sapi4.Speak(text) : m_sapi5.Speak(text);
}

void CSpeechEngine::Pause()
{
    m_nEngineKind == kEngineKind4 ? m_sapi4.Pause() : m_sapi5.Pause();
}

void CSpeechEngine::Resume()
{
    m_nEngineKind == kEngineKind4 ? m_sapi4.Resume() : m_sapi5.Resume();
}

bool CSpeechEngine::Purge()
{
    if (m_nEngineKind == kEngineKind4) {
        // Kind 4 reports no result, so its purge always counts as successful.
        m_sapi4.Purge();
        return true;
    }
    return m_sapi5.Purge();
}

void CSpeechEngine::ReleaseSapi4Engine()
{
    m_sapi4.ReleaseEngine();
}

void CSpeechEngine::FlushFile()
{
    m_sapi4.FlushFile();
}

void CSpeechEngine::Shutdown()
{
    m_sapi4.Release();
    m_sapi5.Release();
}

} // namespace tw
