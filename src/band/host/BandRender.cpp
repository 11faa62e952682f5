/*
 * Fits the band to the speak-to-file conversion's host interface. The engine comes from the shared
 * BandSpeech, progress goes to a callback with repeated percentages dropped, and cancel stops the
 * session and purges the engine while marking the run cancelled.
 */
#include "band/host/BandRender.h"

#include "band/host/BandSpeech.h"

namespace tw::band {

BandRenderHost::BandRenderHost(BandSpeech& speech, std::function<void(int)> progress)
    : m_speech(speech), m_progress(std::move(progress))
{
}

CSpeechEngine& BandRenderHost::engine()
{
    return m_speech.engine();
}

bool BandRenderHost::selectEngineForFile()
{
    return m_speech.engine().sapi4().hasEngine();
}

// The band hands over the text as it is: it prepares nothing.
tofile::SpeakOutcome BandRenderHost::speakIntoFile(const QString& text)
{
    if (m_speech.engine().Speak(text)) {
        setProgress(10);
        return tofile::SpeakOutcome::Accepted;
    }
    return tofile::SpeakOutcome::Refused;
}

void BandRenderHost::setProgress(int percent)
{
    // A percentage equal to the last one is not passed on, so the callback sees only changes.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    if (m_progress)
        m_progress(percent);
}

void BandRenderHost::cancel()
{
    m_cancelled = true;
    m_session.stop();
    m_speech.engine().Purge();
}

} // namespace tw::band
