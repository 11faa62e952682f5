/*
 * Drives one speech engine for the band. It keeps the selected catalogue index, sets its speaking
 * and paused flags from the engine's events, and emits stateChanged after each change. A voice is
 * chosen by one of the select methods and bound to the sound device by selectEngineForDevice
 * before speech. For kind-4 engines the engine is released when speech ends unpaused or is
 * stopped.
 */
#include "band/host/BandSpeech.h"

#include "reading/core/TextPreparation.h"

namespace tw::band {

bool labelEndsWithSapi4(const QString& label)
{
    // For a label shorter than seven characters, right(7) returns the whole label, which cannot
    // equal the suffix.
    return label.right(7).compare(QLatin1String("(SAPI4)"), Qt::CaseInsensitive) == 0;
}

BandSpeech::BandSpeech(QObject* parent) : QObject(parent)
{
    connect(&m_engine, &SpeechEvents::speechStarted, this, [this] {
        m_speaking = true;
        Q_EMIT stateChanged();
    });
    connect(&m_engine, &SpeechEvents::speechFinished, this, [this] {
        m_speaking = false;
        // A finished kind-4 speech releases its engine unless paused; speak binds an engine again
        // each time.
        if (m_engineKind == kEngineKind4 && !m_paused)
            m_engine.ReleaseSapi4Engine();
        Q_EMIT stateChanged();
    });
    connect(&m_engine, &SpeechEvents::wordReached, this, [this](int offset, int length) {
        if (length < 0) // Flite gives the start only
            length = FindWordEnd(m_text, offset) - offset;
        Q_EMIT wordReached(offset, qMax(0, length));
    });
}

QString BandSpeech::Initialise()
{
    const CSpeechEngine::InitResult init = m_engine.Initialise();
    QString problems = init.fatal;
    for (const QString& warning : init.warnings)
        problems += (problems.isEmpty() ? QString() : QStringLiteral("\n")) + warning;
    // With a non-empty catalogue the first entry is selected; otherwise the index stays -1.
    if (!catalogue().isEmpty())
        m_selected = 0;
    return problems;
}

QString BandSpeech::selectedLabel() const
{
    return m_selected >= 0 && m_selected < catalogue().size() ? catalogue().at(m_selected).label
                                                              : QString();
}

void BandSpeech::selectStored(const QString& label)
{
    if (catalogue().isEmpty())
        return;
    if (label.isEmpty()) {
        m_selected = 0;
        return;
    }
    for (int i = 0; i < catalogue().size(); ++i) {
        if (catalogue().at(i).label.compare(label, Qt::CaseInsensitive) == 0) {
            m_selected = i;
            return;
        }
    }
}

void BandSpeech::selectFromReply(const QString& text)
{
    if (!catalogue().isEmpty()) {
        if (text.isEmpty()) {
            m_selected = 0;
        } else {
            for (int i = 0; i < catalogue().size(); ++i) {
                // The reply may hold more than a label, so containment is tested. The first entry
                // found wins, which means an earlier label contained in a later one takes
                // precedence.
                if (text.contains(catalogue().at(i).label, Qt::CaseSensitive)) {
                    m_selected = i;
                    break;
                }
            }
        }
    }
    // The engine kind follows the reply's suffix even when nothing in the catalogue matched.
    m_engineKind = labelEndsWithSapi4(text) ? kEngineKind4 : kEngineKind5;
}

bool BandSpeech::selectLabel(const QString& label)
{
    for (int i = 0; i < catalogue().size(); ++i) {
        if (catalogue().at(i).label == label) {
            m_selected = i;
            return true;
        }
    }
    return false;
}

bool BandSpeech::selectEngineForDevice(QString* error)
{
    // false binds the engine for the sound device; renders pass true. The kind is copied whether
    // or not the selection succeeded.
    const Sapi4SelectResult result = m_engine.SelectEngine(m_selected, false);
    m_engineKind = m_engine.engineKind();
    if (!result.ok && error)
        *error = result.message;
    return result.ok;
}

bool BandSpeech::speak(const QString& text, QString* error)
{
    QString selectError;
    if (!selectEngineForDevice(&selectError)) {
        *error = selectError.isEmpty() ? kEngineErrorText : selectError;
        return false;
    }
    m_text = text;
    if (!m_engine.Speak(text)) {
        *error = kEngineErrorText;
        return false;
    }
    // Kind 4 counts as speaking at once; other kinds wait for speechStarted.
    if (m_engineKind == kEngineKind4)
        m_speaking = true;
    Q_EMIT stateChanged();
    return true;
}

void BandSpeech::togglePause()
{
    m_paused = !m_paused;
    m_paused ? m_engine.Pause() : m_engine.Resume();
    Q_EMIT stateChanged();
}

bool BandSpeech::stop(QString* error)
{
    m_paused = false;
    bool ok = true;
    // For kind 4 the purge result is ignored and the engine released, so only other kinds can
    // report "Stop error".
    if (m_engineKind == kEngineKind4) {
        m_engine.Purge();
        m_engine.ReleaseSapi4Engine();
    } else if (!m_engine.Purge()) {
        *error = kStopErrorText;
        ok = false;
    }
    m_speaking = false;
    Q_EMIT stateChanged();
    return ok;
}

bool BandSpeech::stopCommand(QString* error)
{
    const bool ok = stop(error);
    // Release here depends on the selected label's suffix, not on m_engineKind.
    if (labelEndsWithSapi4(selectedLabel()))
        m_engine.ReleaseSapi4Engine();
    return ok;
}

} // namespace tw::band
